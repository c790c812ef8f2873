#include "common/source/sourceloader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <new>
#include <optional>

#include <wx/log.h>

#include "common/source/stoppablefile.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/memorybudget.h"
#include "vex/measureunit.h"
#include "vex/memfile.h"
#include "vex/systemerror.h"
#include "vex/translate.h"

namespace {

vex::string ToVexString(const wxString& text)
{
    return vex::string(text.utf8_str().data());
}

// Pixel bytes of a whole image, or nothing when the size cannot be held.
std::optional<uint64_t> WholeImageBytes(int32_t width, int32_t height, const vex::PixelFormat& format)
{
    const int64_t bytes = vex::ImageByteSize(width, height, format);
    if (bytes <= 0)
        return std::nullopt;
    return static_cast<uint64_t>(bytes);
}

wxString OutOfMemory(int32_t width, int32_t height, const vex::PixelFormat& format, bool contiguous)
{
    const int64_t bytes = vex::ImageByteSize(width, height, format);
    return wxString::Format(L"Out of memory (allocating %s%s, %u x %u pixels)",
                            vex::FormatFileSize(bytes > 0 ? static_cast<uint64_t>(bytes) : 0),
                            contiguous ? L"" : L" of lines", static_cast<unsigned>(width),
                            static_cast<unsigned>(height));
}

std::unique_ptr<FormatDecoder> ChooseDecoder(vex::VexFile* file, const wxString& formatName)
{
    if (formatName.empty())
        return CreateDecoderForFile(file);
    const FormatCodec* codec = FindCodecByExtension(formatName.utf8_str().data());
    return codec ? codec->CreateDecoderFor(file) : nullptr;
}

// Ends the progress display however the decode leaves.
struct LoadProgressScope {
    LoadProgressScope() { BeginLoadProgress(vex::TranslateWx("Opening image..."), true); }
    ~LoadProgressScope() { EndLoadProgress(); }
    LoadProgressScope(const LoadProgressScope&) = delete;
    LoadProgressScope& operator=(const LoadProgressScope&) = delete;
};

}  // namespace

FileStamp ReadFileStamp(const wxString& fileName)
{
    if (fileName.empty())
        return FileStamp();
    return vex::ReadFileStamp(static_cast<const char*>(fileName.fn_str()));
}

vex::VexFilePtr OpenSourceFile(const wxString& fileName, const wxString& formatName)
{
    if (formatName == kPluginFormatName)
        return vex::VexFilePtr(vex::NewEmptyMemFile());
    if (fileName.empty())
        return nullptr;
    return vex::NewFileSys()->OpenRead(ToVexString(fileName));
}

// ---- LineImage

LineImage::LineImage(int32_t width, int32_t height, vex::PixelFormat format)
{
    Set(width, height, format, 0.0, 0.0);
}

LineImage::~LineImage()
{
    FreeRows();
}

bool LineImage::AllocateRows()
{
    FreeRows();
    const uint64_t rowBytes = GetBytesPerLine();
    if (GetHeight() <= 0 || rowBytes == 0 || rowBytes > SIZE_MAX)
        return false;
    try {
        rows_.reserve(static_cast<size_t>(GetHeight()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t y = 0; y < GetHeight(); ++y) {
        void* row = std::malloc(static_cast<size_t>(rowBytes));
        if (row == nullptr) {
            FreeRows();
            return false;
        }
        rows_.push_back(static_cast<uint8_t*>(row));
    }
    return true;
}

void LineImage::FreeRows()
{
    for (uint8_t* row : rows_)
        std::free(row);
    rows_.clear();
}

std::unique_ptr<LineImage> NewLineImage(int32_t width, int32_t height, vex::PixelFormat format)
{
    std::unique_ptr<LineImage> image(new (std::nothrow) LineImage(width, height, format));
    if (!image || !image->AllocateRows())
        return nullptr;
    return image;
}

// ---- Decoding

ImageLoader::~ImageLoader()
{
    Clear();
}

void ImageLoader::Clear()
{
    CloseAndDeleteDecoder(decoder);
    image.reset();
    lineImage.reset();
    scanLine.reset();
}

wxString DecoderFailure(const FormatDecoder& decoder)
{
    const std::string& message = decoder.GetFailureMessage();
    if (message.empty())
        return vex::TranslateWx("The file is damaged");
    // Codec messages are English; those the user may meet are translated.
    return vex::TranslateWx(wxString::FromUTF8(message.c_str()));
}

wxString ReasonFileCannotBeRead(const wxString& fileName)
{
    // Only regular files are read: a named pipe would keep the program
    // waiting for a writer.
    struct stat status {};
    if (::stat(static_cast<const char*>(fileName.fn_str()), &status) == 0 && !S_ISREG(status.st_mode))
        return vex::TranslateWx("This is not a regular file");
    if (::access(static_cast<const char*>(fileName.fn_str()), R_OK) == 0)
        return wxString();
    const int code = errno;
    return code == EACCES ? vex::DescribeSystemError(code) : vex::SystemErrorText(code);
}

wxString ReasonFileChanged()
{
    return vex::TranslateWx("The file has changed since it was opened");
}

void LogCouldNotOpen(const wxString& fileName, const wxString& reason)
{
    wxString text = wxString::Format(vex::TranslateWx("Could not open file '%s'."), fileName);
    if (!reason.empty())
        text << L"\n" << reason;
    wxLogError(L"%s", text);
}

bool BeginImageLoad(ImageLoader& loader, vex::VexFile* file, bool contiguous)
{
    loader.Clear();
    loader.failure.clear();
    if (file != nullptr)
        loader.decoder = ChooseDecoder(file, loader.formatName);
    if (!loader.decoder) {
        const bool empty = file != nullptr && loader.formatName.empty() && file->GetSize() == 0;
        loader.failure = vex::TranslateWx(empty ? "The file is empty" : "Unrecognized file format");
        return false;
    }
    if (!loader.decoder->Open()) {
        loader.failure = DecoderFailure(*loader.decoder);
        return false;
    }

    const ImageInfo& info = *loader.decoder->GetInfo();
    const int32_t width = info.GetWidth();
    const int32_t height = info.GetHeight();
    vex::PixelFormat format = info.GetFormat();
    // Palette indices are expanded by the decoder's row conversion.
    if (format.IsPaletted())
        format = vex::PixelFormat(vex::kPixelBGR8);
    if (width <= 0 || height <= 0 || !format.IsValid()) {
        loader.failure = vex::TranslateWx("Unknown image type");
        return false;
    }

    // The size comes from the file: a header that lies must not make us
    // claim more memory than the machine could ever hold for an image. Our
    // copy counts together with what the decoder holds for the same image (a
    // whole image decoded in one piece, tiles, a raster).
    const std::optional<uint64_t> bytes = WholeImageBytes(width, height, format);
    if (!bytes || !loader.decoder->GetMemoryAccount().Charge(*bytes)) {
        loader.failure = OutOfMemory(width, height, format, contiguous);
        return false;
    }

    if (contiguous) {
        const uint64_t stride = (static_cast<uint64_t>(format.GetBitsPerPixel()) * width + 7) / 8;
        if (stride <= INT32_MAX)
            loader.image = vex::VexImage::New(width, height, format, static_cast<int>(stride));
    } else {
        loader.lineImage = NewLineImage(width, height, format);
    }
    if (!loader.image && !loader.lineImage) {
        loader.failure = OutOfMemory(width, height, format, contiguous);
        return false;
    }

    loader.scanLine = std::make_unique<LineBuffer>();
    uint8_t* firstRow = loader.image ? loader.image->GetFirstRow() : loader.lineImage->GetRow(0);
    if (!loader.scanLine->Init(width, format, firstRow)) {
        loader.failure = vex::TranslateWx("Not enough memory");
        loader.image.reset();
        loader.lineImage.reset();
        return false;
    }
    return true;
}

bool DecodeImageRows(ImageLoader& loader, const std::function<bool(int32_t)>& beforeRow)
{
    const int32_t height = loader.image ? loader.image->GetHeight() : loader.lineImage->GetHeight();
    for (int32_t y = 0; y < height; ++y) {
        loader.scanLine->SetData(loader.image ? loader.image->GetRow(y) : loader.lineImage->GetRow(y));
        if (!beforeRow(y))
            return false;  // cancelled: nothing to explain
        if (!loader.decoder->ReadLine(*loader.scanLine)) {
            loader.failure = DecoderFailure(*loader.decoder);
            return false;
        }
    }
    return true;
}

namespace {

// What comes before the rows of a decode: opening the decoder on the given
// file (see BeginImageLoad). Empty when the decoder is open already.
using OpenDecoder = std::function<bool(vex::VexFile* file)>;

// The rows, each announced to `report` before it is decoded; a stop asked
// for ends the decode between two rows.
bool DecodeRowsReporting(ImageLoader& loader, LoadReport& report)
{
    const int32_t height = loader.image ? loader.image->GetHeight() : loader.lineImage->GetHeight();
    return DecodeImageRows(loader, [&report, height](int32_t y) {
        report.SetFraction(static_cast<float>(y) / static_cast<float>(height));
        return !report.StopRequested();
    });
}

// Opens (when `open` is given) and decodes, showing the progress on the GUI
// thread. There the codec reads through a file that Cancel stops, so that a
// long step of the codec ends at its next read.
bool LoadShowingProgress(ImageLoader& loader, vex::VexFile* file, const OpenDecoder& open)
{
    loader.cancelled = false;
    bool ok = false;
    if (!CanShowLoadProgress()) {
        LoadReport report;  // never stopped: nobody could ask
        ok = (!open || open(file)) && DecodeRowsReporting(loader, report);
    } else {
        LoadProgressScope progress;
        StoppableFile* stoppable = nullptr;
        if (open && file != nullptr) {
            stoppable = new StoppableFile(*file);
            loader.cancellableFile.reset(stoppable);
        }
        ok = RunLoadShowingProgress(
            [&loader, &open, stoppable, file](LoadReport& report) {
                if (open && !open(stoppable != nullptr ? stoppable : file))
                    return false;
                return DecodeRowsReporting(loader, report);
            },
            [stoppable] {
                if (stoppable != nullptr)
                    stoppable->Stop();
            },
            &loader.cancelled);
    }
    if (!ok) {
        // Nothing partly decoded is kept, and a cancel is no failure to tell:
        // the codec may have complained about the reads that Cancel stopped.
        loader.image.reset();
        loader.lineImage.reset();
        if (loader.cancelled)
            loader.failure.clear();
    }
    return ok;
}

}  // namespace

bool LoadImageFile(ImageLoader& loader, vex::VexFile* file, bool contiguous)
{
    return LoadShowingProgress(loader, file, [&loader, contiguous](vex::VexFile* readFrom) {
        return BeginImageLoad(loader, readFrom, contiguous);
    });
}

bool DecodeImageRowsShowingProgress(ImageLoader& loader)
{
    return LoadShowingProgress(loader, nullptr, OpenDecoder());
}

namespace {

template <typename Result>
Result FinishLoad(ImageLoader& loader, Result ImageLoader::*member, bool ok, wxString* failure,
                  bool* cancelled)
{
    loader.scanLine.reset();
    CloseAndDeleteDecoder(loader.decoder);
    if (cancelled != nullptr)
        *cancelled = loader.cancelled;
    if (ok)
        return std::move(loader.*member);
    if (failure != nullptr)
        *failure = loader.failure;
    else if (!loader.failure.empty())
        wxLogError(L"%s", loader.failure);
    return nullptr;
}

}  // namespace

std::unique_ptr<vex::VexImage> LoadVexImage(vex::VexFile* file, const wxString& formatName, wxString* failure,
                                            bool* cancelled)
{
    ImageLoader loader;
    loader.formatName = formatName;
    const bool ok = LoadImageFile(loader, file, true);
    return FinishLoad(loader, &ImageLoader::image, ok, failure, cancelled);
}

std::unique_ptr<LineImage> LoadLineImage(vex::VexFile* file, const wxString& formatName, wxString* failure,
                                         bool* cancelled)
{
    ImageLoader loader;
    loader.formatName = formatName;
    const bool ok = LoadImageFile(loader, file, false);
    return FinishLoad(loader, &ImageLoader::lineImage, ok, failure, cancelled);
}
