#pragma once
// Decoding a source file into memory, either as one contiguous VexImage or as
// a LineImage of separately allocated rows, and the identity of a file on
// disk (FileStamp) by which decoded pixels are matched to it later.
//
// Callers: the image caches (common/source/pixelcaches.h) decode through here the
// first time a source's pixels are needed. Decoded contiguous images are kept
// in the decoded-image cache (common/source/decodedimagecache.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "common/source/decodedimagecache.h"
#include "common/source/loadprogress.h"
#include "imagecodec/formatdecoder.h"
#include "imagecodec/imageinfo.h"
#include "imagecodec/linebuffer.h"
#include "vex/filestamp.h"
#include "vex/filesys.h"
#include "vex/vexfile.h"
#include "vex/veximage.h"

// The format name that stands for an image handed over in memory rather than
// a file.
inline constexpr const wchar_t* kPluginFormatName = L"plugin";

// Which file, and which version of it (vex/filestamp.h). Everything a
// source record delivers, its header, pixels and metadata, comes from the
// one version that its header was read from.
using FileStamp = vex::FileStamp;

// The stamp of the file that the name leads to now.
FileStamp ReadFileStamp(const wxString& fileName);

// The byte stream of a source: an empty memory file for the "plugin" format
// name, else the file opened for reading. Null when it cannot be opened.
vex::VexFilePtr OpenSourceFile(const wxString& fileName, const wxString& formatName);

// An image held as separately allocated rows, for images too large to keep in
// one block. The rows are owned and freed with the image.
class LineImage : public BasicImageInfo {
public:
    LineImage(int32_t width, int32_t height, vex::PixelFormat format);
    ~LineImage() override;
    LineImage(const LineImage&) = delete;
    LineImage& operator=(const LineImage&) = delete;

    // Allocates every row; false (and no rows) when memory runs out.
    bool AllocateRows();
    void FreeRows();

    uint8_t* GetRow(int32_t y) const { return rows_[static_cast<size_t>(y)]; }
    uint8_t* GetPixelAddress(int32_t x, int32_t y) const
    {
        return GetRow(y) + static_cast<size_t>(x) * GetBitsPerPixel() / 8;
    }
    // One pointer per row, for loops that walk down a column.
    uint8_t* const* GetRows() const { return rows_.data(); }
    size_t GetRowCount() const { return rows_.size(); }

private:
    std::vector<uint8_t*> rows_;  // each from malloc, owned
};

// A new line image with all its rows, or null when memory runs out.
std::unique_ptr<LineImage> NewLineImage(int32_t width, int32_t height, vex::PixelFormat format);

// The state of one decode.
struct ImageLoader {
    wxString formatName;  // empty: recognise the codec from the file
    // What the decoder reads through when the load can be cancelled: the
    // file, until Cancel stops it. Goes after the decoder.
    vex::VexFilePtr cancellableFile;
    std::unique_ptr<FormatDecoder> decoder;
    std::unique_ptr<vex::VexImage> image;
    std::unique_ptr<LineImage> lineImage;
    std::unique_ptr<LineBuffer> scanLine;
    // Why the load failed, for the user ("" when it was cancelled).
    wxString failure;
    // The user cancelled the load in its progress dialog.
    bool cancelled = false;

    ImageLoader() = default;
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Closes the decoder and frees everything.
    void Clear();
};

// Decodes the open file row by row straight into a new image (contiguous or
// line image), showing progress on the GUI thread (where the decode runs on
// a thread of its own meanwhile, see RunLoadShowingProgress). Paletted files
// are delivered as 24-bit B, G, R. False on any failure or cancellation, with
// the reason in loader.failure ("Unrecognized file format", "The file is
// empty", the memory it would take, the codec's message) or
// loader.cancelled set; nothing partly decoded is kept.
bool LoadImageFile(ImageLoader& loader, vex::VexFile* file, bool contiguous);
// LoadImageFile in two steps, for a caller that decodes the rows elsewhere
// or later: everything before the first row (the decoder opened, the memory
// charged, the empty image in loader.image or loader.lineImage and the scan
// line on its first row), with the same failures.
bool BeginImageLoad(ImageLoader& loader, vex::VexFile* file, bool contiguous);
// Then the rows, top to bottom, into the loader's image. beforeRow(y) is
// called before row y and stops the decode when it returns false (a
// cancellation: no failure text). On failure the image holds the rows
// decoded so far; the caller drops it.
bool DecodeImageRows(ImageLoader& loader, const std::function<bool(int32_t)>& beforeRow);
// DecodeImageRows as LoadImageFile does it: with its progress shown on the
// GUI thread, and nothing partly decoded kept.
bool DecodeImageRowsShowingProgress(ImageLoader& loader);

// LoadImageFile, then the decoder is closed. The caller closes the file. The
// reason of a failure goes to *failure when that is given, else to the
// toolkit's error log; a cancelled load has none, and sets *cancelled.
std::unique_ptr<vex::VexImage> LoadVexImage(vex::VexFile* file, const wxString& formatName,
                                            wxString* failure = nullptr, bool* cancelled = nullptr);
std::unique_ptr<LineImage> LoadLineImage(vex::VexFile* file, const wxString& formatName,
                                         wxString* failure = nullptr, bool* cancelled = nullptr);

// Why a decoder could not read its file, for the second line of a message:
// the codec's own message, or that the file is damaged when it gave none.
wxString DecoderFailure(const FormatDecoder& decoder);
// Why a file cannot be opened for reading, in the system's words (a missing
// file is no missing folder); "" when nothing seems to be in the way.
wxString ReasonFileCannotBeRead(const wxString& fileName);
// Why a source is no longer read: its name leads to another file, or to
// another version of it, than the one the source was opened from.
wxString ReasonFileChanged();
// Says in the toolkit's error log that a file could not be opened: "Could
// not open file '%s'." and, on a line of its own, why (when known).
void LogCouldNotOpen(const wxString& fileName, const wxString& reason);
