/*
 * Connects the generic navigator to the resize document. UpdateFromDocument reads each update hint
 * and either stops the render, wraps the document's SourceImage in a gxNavSourceImage as the new
 * source, takes a new output size, or just marks the view changed. Renders run through a
 * PreviewResizer that is built on the GUI thread with the document captured, and RenderRegion maps
 * each target region back to source coordinates for it. The crop rectangle goes both ways:
 * ShowCropRect copies the document's crop into the selection, and UpdateToolWindow writes the
 * selection back. The edit commands forward to the document only while a single one is selected.
 */
#include "guicontrols/imgnav/gximagenavigator.h"

#include <wx/panel.h>

#include "common/document/filterdoc.h"
#include "common/document/filterdocselection.h"
#include "common/document/filterdocviews.h"
#include "common/document/filterviewhint.h"
#include "common/source/sourceimage.h"
#include "guicontrols/appbusyhook.h"
#include "guicontrols/imgnav/gxnavsourceimage.h"
#include "guicontrols/imgnav/navigatorwindows.h"
#include "guicontrols/imgnav/previewresizer.h"
#include "guicontrols/imgnav/previewzoomchoice.h"
#include "vex/translate.h"

namespace {

// The record shown when there is no document: no file, no picture.
SourceImage& NoSourceRecord()
{
    // One default-constructed record shared by every navigator; it names no file.
    static SourceImage empty;
    return empty;
}

}  // namespace

void gxImageNavigator::ResizerDeleter::operator()(PreviewResizer* resizer) const
{
    // The resizer is released through its Destroy, not by delete.
    resizer->Destroy();
}

gxImageNavigator::gxImageNavigator(wxWindow* parent, int boxWidth, int boxHeight, wxWindow* boxParent,
                                   int flags, const wxString& statusText)
    : wxImageNavigator(parent, boxWidth, boxHeight, boxParent, flags, statusText)
{}

gxImageNavigator::~gxImageNavigator()
{
    // Here, while every override and member still exists: the render thread
    // calls RenderRegion, and the resizer and its timer go with the thread.
    VexImageNavigator::StopRender();
    // Run only after the render has stopped, so no running render still uses the document being
    // left.
    AttachViewToDocument(this, nullptr);
}

FilterDoc* gxImageNavigator::GetFilterDoc() const
{
    const auto* selection = wxDynamicCast(GetDocument(), gxFilterDocSelection);
    // The result is null when the view's document is not a gxFilterDocSelection, or when the
    // selection holds no single document.
    return selection ? selection->GetSingleDoc() : nullptr;
}

void gxImageNavigator::StopRender()
{
    // Overriding this sends every stop made by the base class through the busy scope as well.
    StopRenderBusy();
}

void gxImageNavigator::StopRenderBusy()
{
    // The busy level is raised for the wait and lowered when busy goes out of scope.
    app_busy::BusyScope busy;
    VexImageNavigator::StopRender();
}

void gxImageNavigator::ReloadSource()
{
    const gxNavSourceImage none(&NoSourceRecord());
    SetSource(&none, 0, 0, true, true);
}

void gxImageNavigator::UpdateFromDocument(wxView* /*sender*/, wxObject* hint)
{
    const int flags = gxUpdateViewHint::FlagsOf(hint);
    // A stop hint is handled alone; the source, size and selection are left as they are.
    if (flags & kHintStopRender) {
        StopRenderBusy();
        return;
    }
    FilterDoc* doc = GetFilterDoc();
    const bool single = doc != nullptr;
    // The panel is enabled only while exactly one document is shown, and is switched only when its
    // state differs.
    if (GetPanel() && GetPanel()->IsEnabled() != single)
        GetPanel()->Enable(single);
    if (!single) {
        if (GetPreviewWindow())
            GetPreviewWindow()->ClearSelection();
        ReloadSource();
        return;
    }

    // The render is stopped before the record or the output size is read and changed.
    StopRenderBusy();
    SourceImage& record = doc->GetSourceImage();
    if (!record.HasFile()) {
        ReloadSource();
        return;
    }
    const auto* current = dynamic_cast<const gxNavSourceImage*>(GetSource());
    // A source is new when the current one is not a gxNavSourceImage, wraps another record, or the
    // hint says the source changed.
    const bool newSource =
        current == nullptr || current->GetRecord() != &record || (flags & kHintSourceChanged);
    bool newGeometry = false;
    if (newSource) {
        if (GetPreviewWindow())
            GetPreviewWindow()->ClearSelection();
        const OutputPixelSize size = doc->GetPixelSize();
        // The work format is set before SetSource, so the new source is taken in the record's
        // display format.
        SetWorkFormat(record.GetDisplayFormat(NavigatorFormat()));
        const gxNavSourceImage wrapper(&record);
        SetSource(&wrapper, int(size.width), int(size.height), false, true);
        newGeometry = true;
    } else if (flags & kHintOutputSizeChanged) {
        if (GetPreviewWindow())
            GetPreviewWindow()->ClearSelection();
        const OutputPixelSize size = doc->GetPixelSize();
        SetOutputSize(size.width, size.height);
        newGeometry = true;
    }
    // After a command the render is stopped once more before the change is marked.
    if (flags & kHintCommandApplied) {
        StopRenderBusy();
        MarkChanged();
    } else if (!newGeometry) {
        // Settings changed: the same view, rendered anew after the delay.
        MarkChanged();
    }
    // The crop is shown only after a geometry change, which is also the only case where the
    // selection was cleared above.
    if (newGeometry)
        ShowCropRect(*doc);
    UpdateToolWindow();
}

void gxImageNavigator::ShowCropRect(const FilterDoc& doc)
{
    PreviewWindow* window = GetPreviewWindow();
    const vex::SelectionRect& crop = doc.GetCropRect();
    if (!window || !crop.valid)
        return;
    // A relative rectangle is taken against the picture as shown.
    vex::FloatRect rect = crop.Rect();
    if (crop.IsRelative()) {
        uint32_t width = 0, height = 0;
        // Example: a relative rectangle at x 0.25 with width 0.5 on a 4000-pixel-wide source
        // becomes x 1000 with width 2000.
        GetSourceSize(width, height);
        rect = vex::FloatRect(rect.x * float(width), rect.y * float(height), rect.width * float(width),
                              rect.height * float(height));
    }
    window->SetSelection(rect);
}

void gxImageNavigator::UpdateToolWindow()
{
    if (FilterDoc* doc = GetFilterDoc()) {
        // The selection is written into the document before the base class updates the tool
        // window.
        if (const PreviewWindow* window = GetPreviewWindow())
            doc->SetCropRect(window->GetSelection());
    }
    wxImageNavigator::UpdateToolWindow();
}

void gxImageNavigator::Crop()
{
    FilterDoc* doc = GetFilterDoc();
    const PreviewWindow* window = GetPreviewWindow();
    if (!doc || !window || !window->HasSelection())
        return;
    // The selection, held in source pixels, becomes fractions of the source as FromRelative
    // expects.
    const vex::FloatRect relative = ConvertRect(window->GetSelection().Rect(), kSpaceSource, kSpaceRelative);
    // When the document refuses the crop, nothing is sent to the views.
    if (!doc->Crop(vex::SelectionRect::FromRelative(relative)))
        return;
    // The picture has a new size: the views must take the source anew (a
    // bare update would only schedule a render of the old geometry). The
    // command has told them already when the document is linked to them.
    wxDocument* shown = GetDocument();
    // Views are updated here only when the shown document is not the one the command already
    // informed.
    if (shown && doc->GetLinkedDocument() != shown) {
        gxUpdateViewHint cropped(kHintSourceChanged | kHintOutputSizeChanged);
        shown->UpdateAllViews(nullptr, &cropped);
    }
}

void gxImageNavigator::CreatePreviewResizer()
{
    // The document is taken here, on the GUI thread: the render thread never
    // reads the view's binding, which the GUI may change after this render.
    m_previewResizer.reset(new PreviewResizer(*this, GetFilterDoc()));
    m_previewResizer->Restart();  // arms the progress timer
}

void gxImageNavigator::DeletePreviewResizer()
{
    m_previewResizer.reset();
}

void gxImageNavigator::RenderRegion(dmNavSourceImage* source, vex::VexImage& target,
                                    const vex::IntPoint& origin)
{
    PreviewResizer* job = m_previewResizer.get();
    // With no resizer there is no document, so the render is skipped.
    FilterDoc* doc = job ? job->GetDocumentToRender() : nullptr;
    // Without a document the job would report an error from this thread.
    if (doc == nullptr || source == nullptr || IsAbortRequested())
        return;
    // A source of another type gives a null record to Setup.
    const auto* wrapper = dynamic_cast<gxNavSourceImage*>(source);
    const vex::FloatRect output(float(origin.x), float(origin.y), float(target.GetWidth()),
                                float(target.GetHeight()));
    // Example: with output 1000 and source 4000 pixels wide, a target at origin x 100 and 200 wide
    // becomes source x 400 and 800 wide.
    const vex::FloatRect sourceRect = ConvertRect(output, kSpaceOutput, kSpaceSource);
    // The row count is the target's height, and the destination is the whole target.
    job->Setup(uint32_t(target.GetHeight()), wrapper ? wrapper->GetRecord() : nullptr, &target, sourceRect,
               vex::IntRect(0, 0, target.GetWidth(), target.GetHeight()));
    job->Start(doc, nullptr);
}

void gxImageNavigator::FlipHorizontal()
{
    if (FilterDoc* doc = GetFilterDoc())
        doc->FlipHorizontal(this);
}

void gxImageNavigator::FlipVertical()
{
    if (FilterDoc* doc = GetFilterDoc())
        doc->FlipVertical(this);
}

void gxImageNavigator::RotateLeft()
{
    if (FilterDoc* doc = GetFilterDoc())
        doc->RotateLeft(this);
}

void gxImageNavigator::RotateRight()
{
    if (FilterDoc* doc = GetFilterDoc())
        doc->RotateRight(this);
}

void gxImageNavigator::ResetImage()
{
    if (FilterDoc* doc = GetFilterDoc())
        doc->ResetImage();
}

std::unique_ptr<gxImageNavigator> CreateImageNavigator(wxWindow* parent, int boxWidth, int boxHeight,
                                                       wxWindow* boxParent, int flags)
{
    auto navigator =
        std::make_unique<gxImageNavigator>(parent, boxWidth, boxHeight, boxParent, flags, wxString());
    navigator->SetFullRender(false);
    // Tooltips are set only on the windows the creation flags produced.
    if (wxWindow* box = navigator->GetNavigationWindow())
        box->SetToolTip(vex::TranslateWx("Use the navigation box to preview different parts of the image"));
    if (wxWindow* zoom = navigator->GetZoomChoice())
        zoom->SetToolTip(vex::TranslateWx("Sets preview zooming level"));
    return navigator;
}
