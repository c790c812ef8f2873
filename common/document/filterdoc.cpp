#include "common/document/filterdoc.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <wx/filefn.h>

#include "common/method/filter.h"
#include "common/document/filtercommandprocessor.h"
#include "common/document/filterdocviews.h"
#include "vex/filesystemname.h"
#include "vex/vexstring.h"

wxIMPLEMENT_DYNAMIC_CLASS(FilterDoc, wxDocument);

namespace {

// The modification time to the millisecond: a file rewritten within the same
// second must still count as changed.
wxDateTime ModificationTime(const wxString& path)
{
    std::error_code error;
    const auto fileTime = std::filesystem::last_write_time(vex::FileSystemPath(path), error);
    if (error)
        return wxDateTime();
    const auto systemTime = std::chrono::file_clock::to_sys(fileTime);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(systemTime.time_since_epoch()).count();
    return wxDateTime(wxLongLong(static_cast<wxLongLong_t>(ms)));
}

}  // namespace

FilterDoc::FilterDoc()
{
    // Outside a document template nothing asks for the processor, so the
    // document makes its own.
    SetCommandProcessor(OnCreateCommandProcessor());
    Reset();
}

FilterDoc::~FilterDoc()
{
    // The commands point at this document: they go while it is still whole.
    delete GetCommandProcessor();
    SetCommandProcessor(nullptr);
    // A view that outlives the document must not reach back into it.
    DetachAllViews(*this);
}

void FilterDoc::Reset()
{
    m_linkedDoc = nullptr;
    m_loaded = false;
    SetFilename(wxString(), false);
    m_formatName.clear();
    m_outputFormat.clear();
    m_existsPolicy = kExistsFail;
    m_outputPath.Clear();
    m_aspectMode = kAspectFree;
    ClearSizes();
    m_method.reset();
}

bool FilterDoc::OnCreate(const wxString& /*path*/, long /*flags*/)
{
    return true;
}

wxCommandProcessor* FilterDoc::OnCreateCommandProcessor()
{
    return new dmCommandProcessor(-1);
}

dmCommandProcessor* FilterDoc::GetFilterCommandProcessor() const
{
    return static_cast<dmCommandProcessor*>(GetCommandProcessor());
}

void FilterDoc::Modify(bool modified)
{
    wxDocument::Modify(modified);
    // The toolkit's own Modify, not an override: two documents linked to
    // each other must not mark each other back and forth for ever.
    if (modified && m_linkedDoc)
        m_linkedDoc->wxDocument::Modify(true);
}

bool FilterDoc::DeleteAllViews()
{
    DetachAllViews(*this);
    return wxDocument::DeleteAllViews();
}

// ---- Source

bool FilterDoc::OpenImage(const wxString& path, const wxString& formatName)
{
    SetFilename(path, false);
    m_formatName = formatName;
    m_outputPath = wxFileName(path);
    m_loaded = false;
    // A record without a file name is built again from the new name, even
    // when the name is the same as before.
    m_source = SourceImage::Empty();
    return Reopen();
}

bool FilterDoc::Reopen()
{
    SourceImage& record = GetSourceImage();
    // A record that could not be built has said why already.
    bool opened = false;
    if (record.HasFile()) {
        record.SetOpened(false);
        record.SetComplete(false);
        wxString failure;
        opened = record.Open(true, &failure);
        if (!opened)
            record.LogOpenFailure(failure);
    }
    // The record now shows the file as it is at this time; the time also
    // goes into the preview key, so a file read again after a change is
    // never shown from a preview of its old content.
    m_sourceTime = GetFileTime();
    if (!opened)
        m_loaded = true;  // not to be tried again until the file changes
    return opened;
}

SourceImage& FilterDoc::GetSourceImage()
{
    if (m_source.HasFile() || IsSourceUnchanged())
        return m_source;
    // Without a name there is nothing to open (and nothing to complain about).
    if (GetFilename().empty())
        return m_source;
    m_source = SourceImage(GetFilename(), m_formatName);
    if (m_source.HasFile()) {
        m_loaded = true;
        m_sourceTime = GetFileTime();
    }
    return m_source;
}

bool FilterDoc::IsSourceUnchanged() const
{
    if (!m_loaded)
        return false;
    // Another file renamed over the source is a change, even with the same
    // time (sync tools keep the times of the files they copy).
    if (m_source.HasFile() && HasFileSource() && ReadFileStamp(GetFilename()) != m_source.GetFileStamp())
        return false;
    const wxDateTime now = GetFileTime();
    // No time known then: unchanged as long as there is still none, so a
    // file that was missing is tried again once it appears.
    if (!m_sourceTime.IsValid())
        return !now.IsValid();
    return now.IsValid() && now == m_sourceTime;
}

wxDateTime FilterDoc::GetFileTime() const
{
    if (!HasFileSource())
        return wxDateTime();
    return ModificationTime(GetFilename());
}

vex::PixelFormat FilterDoc::GetSourceFormat()
{
    return GetSourceImage().GetSourceFormat();
}

// ---- Method and output

void FilterDoc::SetMethod(const Filter& method)
{
    DeleteMethod(&m_method);
    m_method = method.Duplicate();
}

void FilterDoc::SetOutputFormat(const wxString& format)
{
    m_outputFormat = format;
    if (m_outputFormat.StartsWith(L"."))
        m_outputFormat.erase(0, 1);
}

bool FilterDoc::IsFileOutput() const
{
    return m_outputFormat != L"plugin";
}

bool FilterDoc::OutputExists() const
{
    if (!IsFileOutput())
        return false;
    const wxString path = GetOutputFullPath();
    return !path.empty() && wxFileExists(path);
}

uint32_t FilterDoc::GetPreviewKey(const vex::FloatRect& source, const vex::IntRect& target) const
{
    uint32_t h = m_method ? m_method->GetMethodCode() : 0;

    const float sourceWords[4] = {source.x, source.y, source.width, source.height};
    h = vex::CombineHash(h, sourceWords, sizeof sourceWords);
    const int32_t targetWords[4] = {target.x, target.y, target.width, target.height};
    h = vex::CombineHash(h, targetWords, sizeof targetWords);

    const ImageTransform& transform = m_source.GetTransform();
    const uint32_t orientation = transform.Hash();
    h = vex::CombineHash(h, &orientation, sizeof orientation);

    const wxString& name = GetFilename();
    if (!name.empty()) {
        const wxScopedCharBuffer utf8 = name.utf8_str();
        h = vex::CombineHash(h, utf8.data(), utf8.length());
    }

    const uint32_t settings = m_method ? m_method->Hash() : 0;
    h = vex::CombineHash(h, &settings, sizeof settings);

    // The orientation hash leaves the crop out, and the name stays the same
    // when the file is rewritten: both must give other keys, or a cropped or
    // changed picture would be shown from a stale preview.
    const vex::IntRect& crop = transform.GetPixelCrop();
    const int32_t cropWords[4] = {crop.x, crop.y, crop.width, crop.height};
    h = vex::CombineHash(h, cropWords, sizeof cropWords);
    const int64_t fileTime = m_sourceTime.IsValid() ? m_sourceTime.GetValue().GetValue() : 0;
    h = vex::CombineHash(h, &fileTime, sizeof fileTime);
    return h;
}
