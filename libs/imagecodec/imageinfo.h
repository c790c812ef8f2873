#pragma once
// The description of an image entering or leaving the system: size,
// resolution, pixel layout, palette, and the extras a file may carry (alpha
// kind, ICC profile, Photoshop image resources, Exif/IPTC/XMP metadata).
//
// Decoders fill one while reading a header; encoders keep their own copy of the
// description they were opened with. Copies are deep: a copy shares nothing
// with its source.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imagecodec/metadata.h"
#include "imagecodec/palette.h"
#include "vex/pixelformat.h"

// Meaning of the alpha channel, with the values TIFF's ExtraSamples tag uses.
enum AlphaKind : int32_t {
    AlphaKindUnspecified = 0,   // extra data of unknown meaning
    AlphaKindAssociated = 1,    // premultiplied
    AlphaKindUnassociated = 2,  // straight alpha
    AlphaKindNotStated = 255,   // the source said nothing
};

class BasicImageInfo {
public:
    BasicImageInfo() = default;
    // Copies size, resolution and format; the palette is copied when the
    // format is paletted.
    BasicImageInfo(const BasicImageInfo& other);
    BasicImageInfo& operator=(const BasicImageInfo& other);
    virtual ~BasicImageInfo();

    int32_t GetWidth() const { return width_; }
    int32_t GetHeight() const { return height_; }
    double GetXResolution() const { return xResolution_; }
    double GetYResolution() const { return yResolution_; }
    vex::PixelFormat GetFormat() const { return format_; }
    // Null unless the format is paletted.
    Palette* GetPalette() { return palette_.get(); }
    const Palette* GetPalette() const { return palette_.get(); }
    bool IsPaletted() const;
    uint32_t GetBitsPerPixel() const;
    // (width x bits per pixel + 7) / 8 in 64-bit arithmetic; 0 for a negative width.
    uint64_t GetBytesPerLine() const;

    // Stores the format and replaces the palette: a paletted format gets a
    // zero-filled palette of 2^(bits per pixel) four-byte entries for the
    // caller to fill, any other format none.
    void SetFormat(vex::PixelFormat format);
    void Set(int32_t width, int32_t height, vex::PixelFormat format, double xResolution, double yResolution);
    void SetResolution(double xResolution, double yResolution);

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    double xResolution_ = 0.0;
    double yResolution_ = 0.0;
    vex::PixelFormat format_;
    std::unique_ptr<Palette> palette_;
};

struct IccProfile {
    std::vector<uint8_t> data;
    std::string name;

    // Copies the bytes and the name (an empty or null name becomes
    // "ICC Color Profile"). False when the bytes cannot be allocated, leaving
    // the profile empty.
    bool Set(const void* bytes, size_t size, const char* profileName);
    void Clear();
    uint32_t GetSize() const { return static_cast<uint32_t>(data.size()); }
};

// A copied Photoshop image-resource block (the contents of TIFF tag 34377).
struct ImageResourceBlock {
    std::vector<uint8_t> data;

    bool Set(const void* bytes, size_t size);
    uint32_t GetSize() const { return static_cast<uint32_t>(data.size()); }
};

class ImageInfo : public BasicImageInfo {
public:
    ImageInfo() = default;
    ImageInfo(const ImageInfo& other);
    ImageInfo& operator=(const ImageInfo& other);
    ~ImageInfo() override;

    // Clears this description's extras, copies the basic fields and the
    // palette entries, then copies the source's extras.
    void Assign(const ImageInfo& source);
    // Copies the alpha kind, the ICC profile (renamed "ICC Profile") and the
    // resource block when the source has them, and replaces the metadata by a
    // clone of the source's (or none).
    void CopyExtras(const ImageInfo& source);
    // Drops profile, resources and metadata; basic fields and alpha kind stay.
    void ClearExtras();
    void ClearIcc();

    int32_t GetAlphaKind() const { return alphaKind_; }
    void SetAlphaKind(int32_t kind) { alphaKind_ = kind; }

    // Null data or size 0 changes nothing and answers true. Otherwise replaces
    // the profile; false only when the bytes cannot be allocated.
    bool SetIccProfile(const void* data, size_t size, const char* name);
    bool HasIccProfile() const { return iccProfile_ != nullptr; }
    const IccProfile* GetIccProfile() const { return iccProfile_.get(); }
    const uint8_t* GetIccData() const;
    uint32_t GetIccSize() const;
    std::string GetIccName() const;

    // Null data or size 0 changes nothing. Always true.
    bool SetImageResources(const void* data, size_t size);
    const ImageResourceBlock* GetImageResources() const { return resources_.get(); }

    // Stores a clone of `metadata`; null changes nothing. The caller keeps its object.
    void SetMetadata(const dmMetadata* metadata);
    const dmMetadata* GetMetadata() const { return metadata_.get(); }
    dmMetadata* GetMetadata() { return metadata_.get(); }
    // True when there is metadata with Exif, IPTC or XMP in it.
    bool HasMetadata() const;

private:
    int32_t alphaKind_ = AlphaKindNotStated;
    std::unique_ptr<dmMetadata> metadata_;
    std::unique_ptr<IccProfile> iccProfile_;
    std::unique_ptr<ImageResourceBlock> resources_;
};
