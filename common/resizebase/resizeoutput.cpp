// Opening and closing a resize job's output, and running the document's
// method between the two.
#include <cerrno>
#include <string>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include "common/method/filter.h"
#include "common/document/filterdoc.h"
#include "common/method/imageaccessordest.h"
#include "common/method/imageaccessorsource.h"
#include "common/resizebase/resizebase.h"
#include "common/source/sourceimage.h"
#include "common/trellis/trellisthreads.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/formatencoder.h"
#include "imagecodec/formatutil.h"
#include "imagecodec/linebuffer.h"
#include "vex/memfile.h"
#include "vex/platform/filecodes.h"
#include "vex/systemerror.h"
#include "vex/translate.h"
#include "vex/veximage.h"

namespace {

// Resolution given to an image rendered into memory; nothing reads it.
constexpr double kInMemoryResolution = 99.0;
// Shown when a job is started without a document.
constexpr int kNoDocumentError = 1;
// Why a job cannot start when every name of its ".part" file is taken.
constexpr const char* kNoFreeTemporaryName = "Too many temporary files of that name are in the folder";

void ShowNoDocumentError()
{
    const wxString text = wxString::Format(wxString::FromUTF8("Unknown error: %d"), kNoDocumentError);
    // A message box needs a GUI; tools and tests only get the log line.
    const wxAppConsole* app = wxAppConsole::GetInstance();
    if (app != nullptr && app->IsGUI())
        wxMessageBox(text, wxString::FromUTF8("Message"), wxOK);
    else
        wxLogError(L"%s", text);
}

}  // namespace

vex::PixelFormat ResizeBase::GetOutputFormat()
{
    if (!m_encoder || m_doc == nullptr)
        return vex::PixelFormat();
    return ChooseNearestFormat(m_encoder->SupportedFormats(), m_encoder->SupportedFormatCount(),
                               m_doc->GetSourceImage().GetSourceFormat());
}

wxString ResizeBase::GetOutputPath() const
{
    return m_doc ? m_doc->GetOutputFullPath() : wxString();
}

wxString ResizeBase::GetPartPath() const
{
    if (!m_part.Path().empty())
        return m_part.Path();
    return GetOutputPath() + L".part";
}

vex::VexFilePtr ResizeBase::CreatePartFile(uint32_t fileType, int* error)
{
    return m_part.Create(GetOutputPath(), vex::platform::FourCharCode('8', 'B', 'I', 'M'), fileType, error);
}

void ResizeBase::LogOutputError(const char* key, int systemError, const std::string& codecMessage) const
{
    if (m_targetImage != nullptr) {
        // An image in memory has no name the user knows.
        wxLogError(L"%s", vex::TranslateWx("File write error"));
        return;
    }
    wxString text = wxString::Format(vex::TranslateWx(key), GetOutputPath());
    wxString reason = vex::DescribeSystemError(systemError);
    if (reason.empty() && !codecMessage.empty())
        reason = vex::TranslateWx(wxString::FromUTF8(codecMessage.c_str()));
    if (!reason.empty())
        text << L"\n" << reason;
    wxLogError(L"%s", text);
}

bool ResizeBase::OpenOutput()
{
    if (m_doc == nullptr) {
        ShowNoDocumentError();
        return false;
    }
    m_bWriteFailed = false;
    const wxString outputFormat = m_doc->GetOutputFormat();
    const bool inMemory = m_targetImage != nullptr;
    int width = 0;
    int height = 0;
    double resolution = kInMemoryResolution;
    if (inMemory) {
        m_encoder = CreateEncoderForExtension("veximage");
        width = m_targetImage->GetWidth();
        height = m_targetImage->GetHeight();
    } else {
        const OutputPixelSize size = m_doc->GetPixelSize();
        width = int(size.width);
        height = int(size.height);
        m_doc->GetResolution(&resolution, vex::kUnitDpi);
        // The internal codec only fills images in memory: as a file format
        // its encoder would write nothing and the job would report a
        // 0-byte file as its result.
        const FormatCodec* codec = FindCodecByExtension(outputFormat.utf8_str());
        if (codec != nullptr && codec->IsInternal()) {
            wxLogError(L"Unable to find a suitable codec for format '%s'", outputFormat);
            return false;
        }
        m_encoder = CreateEncoderForExtension(outputFormat.utf8_str());
    }
    if (!m_encoder)
        return false;

    // The source is delivered in the output's layout, so rows need no
    // conversion beyond the depth on their way through the pipeline. For a
    // file its rows are decoded beside everything up to the run's first
    // window (output file, encoder, the run's set-up), and the run reads
    // them as they come; FinishSourceLoad waits for the last of them.
    // A preview decodes first, as before: while rows are still arriving the
    // source counts as loading, and the window that paints from it would
    // find it so for the whole render instead of only for the decode.
    const vex::PixelFormat format = GetOutputFormat();
    SourceImage& source = m_doc->GetSourceImage();

    ImageInfo description;
    description.Set(width, height, format, resolution, resolution);
    // An image in memory gets no metadata (its encoder writes none), and
    // reading the full description would rewrite the shared source record
    // on the preview's thread while the GUI reads it. The metadata is read
    // before the pixels are opened: both reads check that the file is still
    // the one the header came from, and a file cut while its rows are
    // decoded then fails on its rows alone.
    if (source.HasFile() && !inMemory) {
        ImageInfo full;
        if (!source.GetFullInfo(full))
            return false;  // the source has reported why
        description.CopyExtras(full);
    }
    if (!(inMemory ? source.Load(format) : source.StartLoad(format)))
        return false;  // the image cache has reported why

    vex::VexFile* file = nullptr;
    if (!inMemory) {
        const OrientedSize sourceSize = source.GetSize();
        m_srcRect = vex::FloatRect{0.0f, 0.0f, float(sourceSize.width), float(sourceSize.height)};
        m_dstRect = vex::IntRect{0, 0, width, height};

        FormatCodec* codec = FindCodecByExtension(outputFormat.utf8_str());
        if (codec == nullptr) {
            wxLogError(L"Unable to find a suitable codec for format '%s'", outputFormat);
            return false;
        }
        if (m_doc->IsFileOutput()) {
            int error = 0;
            vex::VexFilePtr created = CreatePartFile(codec->GetFileType(), &error);
            if (!created) {
                // Every name was taken: the leftovers of jobs that never
                // ended, not the output, stand in the way.
                if (error == EEXIST)
                    LogOutputError("Unable to create the file '%s'.", 0, kNoFreeTemporaryName);
                else
                    LogOutputError("Unable to create the file '%s'.", error);
                return false;
            }
            file = created.release();
        } else {
            // Output that is no file goes to memory; the host takes it from there.
            file = vex::NewEmptyMemFile();
        }
    } else {
        file = vex::NewMemFile(m_targetImage->GetFirstRow(),
                               std::int64_t(m_targetImage->GetBytesPerLine()) * m_targetImage->GetHeight());
    }
    // The encoder may spread its coding over as many threads as the run
    // resamples with; the bytes it writes are the same for any count.
    m_encoder->SetEncodeThreads(trellis::RunThreads());
    // The encoder owns the file from here on, also when opening fails.
    if (!m_encoder->Open(file, description)) {
        if (!inMemory)
            LogOutputError("Unable to write the file '%s'.", m_encoder->GetSystemError(),
                           m_encoder->GetFailureMessage());
        return false;
    }

    m_line = std::make_unique<LineBuffer>();
    if (!m_line->Init(width, format, inMemory ? m_targetImage->GetFirstRow() : nullptr))
        return false;

    m_source = std::make_unique<ImageAccessorSourceImage>(this, m_encoder.get(), &source);
    const vex::PixelFormat working = m_source->GetWorkingFormat();
    if (inMemory)
        m_dest = std::make_unique<ImageAccessorDestEncoder>(this, m_encoder.get(), working, m_targetImage);
    else
        m_dest = std::make_unique<ImageAccessorDestSave>(this, m_encoder.get(), working);
    return true;
}

bool ResizeBase::FinishSourceLoad(bool stop)
{
    return m_doc == nullptr || m_doc->GetSourceImage().FinishLoad(stop);
}

void ResizeBase::CloseOutput()
{
    if (m_encoder) {
        // Checked before the close: an aborted or failed job's encoder
        // cannot finish its file either, and that is no write error.
        const bool wasGood = GetResult() && !IsAborted();
        const bool closed = m_encoder->Close();
        if (!closed)
            MarkFailed();
        // A refused row closed the encoder already; its reason is told here once.
        if ((!closed && wasGood) || m_bWriteFailed)
            LogOutputError("Unable to write the file '%s'.", m_encoder->GetSystemError(),
                           m_encoder->GetFailureMessage());
        DeleteEncoder(m_encoder);
    }
    m_line.reset();
    Finish();
    m_source.reset();
    m_dest.reset();
}

bool ResizeBase::CloneMethod()
{
    const Filter* method = m_doc ? m_doc->GetMethod() : nullptr;
    if (method == nullptr)
        return false;
    std::unique_ptr<Filter> clone = method->Duplicate();
    vex::VexLockGuard guard(m_lock);
    m_clone = std::move(clone);
    return m_clone != nullptr;
}

void ResizeBase::RunMethod()
{
    // The clone stays until Shutdown, and only Shutdown (on the thread that
    // drives the job) replaces it, so it is used here without the lock.
    const bool usePreviewCache = UsesPreviewCache();
    const uint32_t key = usePreviewCache ? m_doc->GetPreviewKey(m_srcRect, m_dstRect) : 0;
    m_clone->Run(m_source.get(), m_srcRect, m_dest.get(), m_dstRect, this, usePreviewCache, key);
}
