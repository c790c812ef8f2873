#pragma once
// common/source: the image being resized: its record, loading, decoded-image and pixel caches, and orientation transform.
//
// SourceImage: the resize document's record of the image it resizes: which
// file, what its header says, how it is cropped, mirrored and turned, and
// which image cache holds its decoded pixels. The record never owns pixels.
//
// Everything downstream sees the "oriented image": the crop in the file's own
// pixels, then the mirror, then the quarter turns. Rows of it come through the
// process-wide line cache (GetPixelAddress), which fills itself through
// ReadTransformedLine from the record's image cache.
//
// The record is a value: copied freely; the navigator keeps a pointer to the
// document's. It has no lock: the preview and the save job take turns.
#include <cstdint>

#include <wx/string.h>

#include "common/source/imagetransform.h"
#include "common/source/linecache.h"
#include "common/source/sourceloader.h"
#include "imagecodec/imageinfo.h"
#include "vex/drawscaled.h"
#include "vex/geometry.h"
#include "vex/pixelformat.h"
#include "vex/veximage.h"

class ImageCache;

class SourceImage {
public:
    // The empty record: no file, nothing opened.
    SourceImage();
    // Opens the file's header. On failure the record is empty and the toolkit's
    // error log says why. A format name chooses the codec by extension
    // ("plugin": an image handed over in memory).
    SourceImage(const wxString& path, const wxString& formatName);
    SourceImage(const SourceImage& other);
    // Does nothing when both records name the same file.
    SourceImage& operator=(const SourceImage& other);
    ~SourceImage();

    // The record of no image, shared by everyone who needs one.
    static const SourceImage& Empty();

    bool HasFile() const { return !fileName_.empty(); }
    const wxString& GetFileName() const { return fileName_; }
    const wxString& GetFormatName() const { return formatName_; }

    // Reads the header (headerOnly) or the complete description with
    // metadata and colour profile. The complete read refuses a file that is
    // no longer the version the header was read from (another file renamed
    // over it, or it was written again, also while it was being read): the
    // record's pixels come from that version, and so must its metadata. A
    // complete read of that version that fails keeps what the header said
    // and is not tried again.
    // `failure`, when given, receives why the file could not be read.
    bool Open(bool headerOnly, wxString* failure = nullptr);
    // Says in the toolkit's error log that the record's file could not be
    // opened, and why (the failure from Open).
    void LogOpenFailure(const wxString& failure) const;
    bool IsOpened() const { return opened_; }
    bool IsComplete() const { return complete_; }
    // The document clears both before it reads a changed file again.
    void SetOpened(bool opened) { opened_ = opened; }
    void SetComplete(bool complete) { complete_ = complete; }

    // The description as read (a paletted file is described as 24-bit
    // B, G, R), and the format the file stores.
    const ImageInfo& GetImageInfo() const { return info_; }
    vex::PixelFormat GetSourceFormat() const { return info_.GetFormat(); }
    vex::PixelFormat GetFileFormat() const { return sourceFormat_; }
    uint32_t GetSourceWidth() const;
    uint32_t GetSourceHeight() const;
    // Byte size and stamp of the file when its header was last read: the
    // version of the file everything the record delivers comes from.
    uint64_t GetFileSize() const { return fileSize_; }
    const FileStamp& GetFileStamp() const { return stamp_; }

    const ImageTransform& GetTransform() const { return transform_; }
    ImageTransform& GetTransform() { return transform_; }

    // The oriented size; 0 x 0 without a file.
    OrientedSize GetSize() const;
    // The description with the oriented size.
    BasicImageInfo GetInfo() const;
    // The complete description (read now if it was not yet) with the
    // oriented size, for carrying metadata into the output file. False when
    // the file can no longer be read or is no longer the version the record
    // was opened from; the toolkit's error log then says why.
    bool GetFullInfo(ImageInfo& info);

    ImageCache* GetImageCache() const { return imageCache_; }
    void SetImageCache(ImageCache* cache) { imageCache_ = cache; }

    // ---- Pixels

    // ARGB (32-bit B, G, R, A) for a source with alpha, else the wanted format.
    vex::PixelFormat GetDisplayFormat(const vex::PixelFormat& wanted) const;
    const vex::PixelFormat& GetCurrentDisplayFormat() const { return displayFormat_; }
    // Sets the format rows are delivered in (invalid: the description's).
    // Formats of less than a byte per pixel are delivered widened to whole
    // bytes. True when it changed (the line cache is then set up again).
    bool SetDisplayFormat(vex::PixelFormat format);
    // Makes the pixels available in the display format: decodes them unless
    // the image cache holds them. False without a file or when decoding fails.
    bool Load(vex::PixelFormat format);
    // Load for a reader that goes through the rows top to bottom: once the
    // file has been opened, its rows may be decoded on a thread of their own
    // and are read as they arrive. FinishLoad (stopping the decode first
    // when `stop`) must follow; it is false when the rows could not all be
    // decoded, which has then been reported.
    bool StartLoad(vex::PixelFormat format);
    bool FinishLoad(bool stop);
    // Decodes again (a line image) or takes the image from the decoded-image
    // cache while the file is unchanged.
    bool Reload();
    // Sets the line cache up for this record's oriented width and format.
    void ConfigureLineCache();

    // count pixels of oriented row y from column x, in the display format,
    // through the line cache, which must be set up for this record (Load
    // does that). Null when the span lies outside the line or the cache has
    // no lines.
    const uint8_t* GetPixelAddress(int32_t x, int32_t y, int32_t count);
    // Writes count pixels of oriented row y from column x in the display
    // format. Without this record's decoded pixels in its image cache, or
    // outside the image, the pixels are 0. Rows still being decoded are
    // waited for; false (and 0s) when they will never come.
    bool ReadTransformedLine(int32_t x, int32_t y, int32_t count, uint8_t* destination);

    // ---- Single pixels (clamped, or wrapped with kDrawWrap)

    void WrapCoords(int32_t& x, int32_t& y, vex::DrawFlags flags) const;
    uint32_t GetPixelValue(int32_t x, int32_t y, vex::DrawFlags flags);
    uint64_t GetPixelValue64(int32_t x, int32_t y, vex::DrawFlags flags);
    uint32_t GetPixelARGB(int32_t x, int32_t y, vex::DrawFlags flags);
    // Bicubic sample at a 16.16 position with the kernel of the flags.
    uint32_t SampleBicubic(int64_t x, int64_t y, vex::DrawFlags flags);

    // ---- Drawing the oriented image into another image

    // 1:1 copy of a region to (x, y) of the target, converted to its format.
    void Draw(const vex::IntRect& source, vex::VexImage& target, int32_t x, int32_t y, vex::DrawFlags flags);
    // A region scaled into the target rectangle (x, y, w, h).
    void DrawScaled(const vex::FloatRect& source, vex::VexImage& target, int32_t x, int32_t y, int32_t w,
                    int32_t h, vex::DrawFlags flags);

    // Whether the line cache is set up for this record's picture, width and
    // display format.
    bool OwnsLineCache() const;

private:
    void CopyFrom(const SourceImage& other);
    bool LoadPixels(vex::PixelFormat format, bool inBackground);
    LineCacheOwner MakeLineCacheOwner() const;

    wxString fileName_;
    ImageTransform transform_;
    ImageCache* imageCache_ = nullptr;  // one of the process-wide caches
    ImageInfo info_;
    vex::PixelFormat sourceFormat_;
    vex::PixelFormat displayFormat_;
    uint64_t fileSize_ = UINT64_MAX;
    FileStamp stamp_;
    bool opened_ = false;
    bool complete_ = false;
    wxString formatName_;
};
