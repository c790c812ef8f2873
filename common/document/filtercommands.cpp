#include "common/document/filtercommands.h"

#include "common/document/filterdoc.h"
#include "common/document/previewstopguard.h"
#include "common/source/sourceimage.h"

namespace {

// Tells every view of the document, and of its linked document, that the
// source is about to change, so that a running render stops before the
// record it reads changes under it.
void StopRenders(FilterDoc& doc)
{
    gxUpdateViewHint stop(kHintStopRender);
    if (wxDocument* linked = doc.GetLinkedDocument())
        linked->UpdateAllViews(nullptr, &stop);
    doc.UpdateAllViews(nullptr, &stop);
}

bool IsUsableSelection(const vex::SelectionRect& selection)
{
    return selection.valid && selection.width > 0.0f && selection.height > 0.0f;
}

// An undoable command that a view asked for. The processor deletes a
// command that did nothing instead of keeping it.
bool SubmitViewCommand(FilterDoc& doc, const wchar_t* name, FilterCommandCode code, wxView* view)
{
    return doc.GetCommandProcessor()->Submit(new gxFilterCommand(name, code, &doc, view, true));
}

bool IsAbsoluteSizeUnit(vex::MeasureUnit unit)
{
    return unit != vex::kUnitPercent && unit != vex::kUnitPrintPercent && unit != vex::kUnitResolutionPercent;
}

}  // namespace

gxFilterCommand::gxFilterCommand(const wxString& name, int code, FilterDoc* doc, wxView* view, bool canUndo)
    : wxCommand(canUndo, name), m_code(code), m_doc(doc), m_view(view)
{}

gxFilterCommand::gxFilterCommand(const wxString& name, int code, FilterDoc* doc,
                                 const vex::SelectionRect& selection)
    : wxCommand(true, name), m_code(code), m_doc(doc), m_selection(selection), m_view(nullptr)
{}

bool gxFilterCommand::ApplyCommand(bool backward)
{
    // The preview's render thread is being stopped and still reads the record.
    if (preview_guard::IsStopping() || !m_doc)
        return false;
    if (m_code < kCommandCrop || m_code > kCommandReloadImage)
        return false;
    if (backward && (m_code == kCommandResetImage || m_code == kCommandReloadImage))
        return false;
    // A crop to nothing would leave a single pixel: refuse it rather than
    // lose the picture (and before any render is stopped for it).
    vex::FloatRect crop;
    if (m_code == kCommandCrop && !backward && !CropInFileFrame(crop))
        return false;

    StopRenders(*m_doc);

    SourceImage& record = m_doc->GetSourceImage();
    ImageTransform& transform = record.GetTransform();
    const int turns = transform.GetQuarterTurns();
    gxUpdateViewHint hint(kHintCommandApplied);
    bool sizesChanged = false;
    bool succeeded = true;

    switch (m_code) {
    case kCommandCrop:
        ApplyCrop(backward, crop);
        break;
    case kCommandFlipHorizontal:
    case kCommandFlipVertical: {
        // A mirror of the stored picture is a left-right mirror of what is
        // shown only when the picture is not turned sideways; a half turn
        // makes up the difference (and makes the vertical flip).
        const bool horizontal = m_code == kCommandFlipHorizontal;
        m_doc->TransformCropSelection(horizontal ? 0 : 2, true);
        transform.SetMirrored(!transform.IsMirrored());
        const bool odd = (turns & 1) != 0;
        if (horizontal == odd)
            transform.Rotate(180.0f);
        break;
    }
    case kCommandRotateLeft:
    case kCommandRotateRight: {
        const bool left = (m_code == kCommandRotateLeft) != backward;
        m_doc->TransformCropSelection(left ? 3 : 1, false);
        m_doc->SwapSizeAxes();
        transform.Rotate(left ? -90.0f : 90.0f);
        sizesChanged = true;
        break;
    }
    case kCommandResetImage:
        m_doc->TransformCropSelection((4 - turns) & 3, transform.IsMirrored());
        transform.Reset();
        transform.Init(record.GetImageInfo());
        m_doc->ClearSizes();
        sizesChanged = true;
        break;
    case kCommandReloadImage: {
        vex::SelectionRect marked = m_doc->GetCropRect();
        marked.valid = false;
        m_doc->SetCropRect(marked);
        transform.Reset();
        m_doc->ClearSizes();
        if (m_doc->Reopen()) {
            m_doc->GetSourceImage().Reload();
        } else {
            // The file can no longer be read: keep showing the picture last
            // read, whole, rather than a record cropped to nothing, and say
            // that the reload failed.
            transform.Init(record.GetImageInfo());
            succeeded = false;
        }
        hint.AddFlags(kHintSourceReloaded);
        hint.SetObject(m_doc);
        sizesChanged = true;
        break;
    }
    }

    // The rows in the line cache depend on the orientation and the crop.
    m_doc->GetSourceImage().ConfigureLineCache();
    m_doc->Modify(true);

    if (sizesChanged || !m_view) {
        hint.AddFlags(kHintSourceChanged | kHintOutputSizeChanged);
        if (wxDocument* linked = m_doc->GetLinkedDocument())
            linked->UpdateAllViews(nullptr, &hint);
        m_doc->UpdateAllViews(nullptr, &hint);
    } else {
        hint.AddFlags(kHintSourceChanged);
        m_view->OnUpdate(m_view, &hint);
    }
    return succeeded;
}

bool gxFilterCommand::CropInFileFrame(vex::FloatRect& crop) const
{
    if (!IsUsableSelection(m_selection))
        return false;
    SourceImage& record = m_doc->GetSourceImage();
    const ImageTransform& transform = record.GetTransform();
    const OrientedSize size = record.GetSize();
    const vex::IntRect& pixelCrop = transform.GetPixelCrop();
    if (size.width == 0 || size.height == 0 || transform.GetSourceWidth() == 0 ||
        transform.GetSourceHeight() == 0)
        return false;

    // The selection is on the picture as shown; the crop is stored in the
    // file's own frame, before mirror and turns.
    const int turns = transform.GetQuarterTurns();
    const vex::SelectionRect unturned =
        vex::SelectionRect::Transform(m_selection, static_cast<int>(size.width),
                                      static_cast<int>(size.height), (4 - turns) & 3, transform.IsMirrored());
    // Not a number, or nothing of it on the picture.
    if (!unturned.valid)
        return false;
    vex::FloatRect r = unturned.Rect();
    if (!unturned.IsRelative()) {
        const auto cropWidth = static_cast<float>(pixelCrop.width);
        const auto cropHeight = static_cast<float>(pixelCrop.height);
        r = vex::FloatRect(r.x / cropWidth, r.y / cropHeight, r.width / cropWidth, r.height / cropHeight);
    }
    // Only what lies on the picture can be kept. Without this a selection
    // reaching past an edge would be stored as asked while the pixel crop
    // stops at the edge, and every later crop would land beside the region
    // the user marked.
    r.Intersect(vex::FloatRect(0.0f, 0.0f, 1.0f, 1.0f));
    if (!(r.width > 0.0f && r.height > 0.0f))
        return false;

    // Nested in the current crop as it is in pixels: its relative rectangle
    // may round to pixels a little off, and the user marked the pixels.
    const auto sourceWidth = static_cast<float>(transform.GetSourceWidth());
    const auto sourceHeight = static_cast<float>(transform.GetSourceHeight());
    crop = vex::FloatRect(
        (static_cast<float>(pixelCrop.x) + static_cast<float>(pixelCrop.width) * r.x) / sourceWidth,
        (static_cast<float>(pixelCrop.y) + static_cast<float>(pixelCrop.height) * r.y) / sourceHeight,
        static_cast<float>(pixelCrop.width) * r.width / sourceWidth,
        static_cast<float>(pixelCrop.height) * r.height / sourceHeight);
    return true;
}

void gxFilterCommand::ApplyCrop(bool backward, const vex::FloatRect& crop)
{
    SourceImage& record = m_doc->GetSourceImage();
    ImageTransform& transform = record.GetTransform();

    if (backward) {
        // A float rescale there and back may not land on the typed number
        // (2000 could come back as 2001): put the old numbers back when the
        // sizes are still what the crop made of them. A turn there and back
        // may leave an unset field another unit; that changes no size.
        const bool sizesUntouched = m_doc->GetSizeFields().SameSizes(m_sizesAfterCrop);
        m_doc->ApplyCrop(m_previousCrop.Rect());
        transform.SetCropSelection(m_previousCrop);
        if (sizesUntouched)
            m_doc->GetSizeFields() = m_sizesBeforeCrop;
        return;
    }

    m_previousCrop = transform.GetCropSelection();
    m_sizesBeforeCrop = m_doc->GetSizeFields();
    m_doc->ApplyCrop(crop);
    m_sizesAfterCrop = m_doc->GetSizeFields();
}

// ---- The document's side

void FilterDoc::ApplyCrop(const vex::FloatRect& relative)
{
    ImageTransform& transform = m_source.GetTransform();
    const OrientedSize before = m_source.GetSize();
    transform.SetCrop(relative);
    const OrientedSize after = m_source.GetSize();
    m_cropRect = vex::SelectionRect::EmptyInPixels();
    if (before.width == 0 || before.height == 0)
        return;

    // Keep the output's scale: a crop to half the width halves a set pixel
    // or print width. The resolution stays, or the pixels would shrink twice
    // (once through the length, once through the resolution).
    const float ratioX = static_cast<float>(after.width) / static_cast<float>(before.width);
    const float ratioY = static_cast<float>(after.height) / static_cast<float>(before.height);
    for (int field = kSizePixelWidth; field <= kSizePrintHeight; ++field) {
        if (!m_sizes.IsSet(field) || !IsAbsoluteSizeUnit(m_sizes.units[field]))
            continue;
        m_sizes.values[field] *= vex::IsHorizontalSizeField(field) ? ratioX : ratioY;
    }
}

void FilterDoc::TransformCropSelection(int quarterTurns, bool mirror)
{
    // Nothing marked: nothing to move (and no nonsense made of the empty
    // rectangle).
    if (!m_cropRect.valid)
        return;
    const OrientedSize size = m_source.GetSize();
    m_cropRect = vex::SelectionRect::Transform(m_cropRect, static_cast<int>(size.width),
                                               static_cast<int>(size.height), quarterTurns & 3, mirror);
}

bool FilterDoc::Crop(const vex::SelectionRect& relativeToOrientedImage)
{
    return GetCommandProcessor()->Submit(
        new gxFilterCommand(L"Crop", kCommandCrop, this, relativeToOrientedImage));
}

bool FilterDoc::FlipHorizontal(wxView* view)
{
    return SubmitViewCommand(*this, L"Flip Horizontal", kCommandFlipHorizontal, view);
}

bool FilterDoc::FlipVertical(wxView* view)
{
    return SubmitViewCommand(*this, L"Flip Vertical", kCommandFlipVertical, view);
}

bool FilterDoc::RotateLeft(wxView* view)
{
    return SubmitViewCommand(*this, L"Rotate Left", kCommandRotateLeft, view);
}

bool FilterDoc::RotateRight(wxView* view)
{
    return SubmitViewCommand(*this, L"Rotate Right", kCommandRotateRight, view);
}

bool FilterDoc::ResetImage()
{
    // Refused while the preview stops its render; checked here too, so that
    // a refused reset does not throw the history away.
    if (preview_guard::IsStopping())
        return false;
    dmCommandProcessor* processor = GetFilterCommandProcessor();
    processor->ClearCommands();
    processor->SetMenuStrings();
    return processor->Submit(new gxFilterCommand(L"Reset Image", kCommandResetImage, this, nullptr, false));
}
