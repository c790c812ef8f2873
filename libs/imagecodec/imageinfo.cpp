/*
 * Implements the image description. BasicImageInfo keeps size, resolution and format, and holds a
 * palette only while the format is paletted; SetFormat keeps that rule by rebuilding the palette
 * on every format change. ImageInfo adds an optional ICC profile, resource block and metadata,
 * each owned separately. Copies go through Assign: it clears the extras, copies the basic part,
 * then deep-copies each extra. Byte blocks go through CopyBytes, which turns an allocation failure
 * into false and an empty vector.
 */
#include "imagecodec/imageinfo.h"

#include <cstring>
#include <new>

#include "imagecodec/sizecheck.h"

namespace {

// Replaces target with the bytes; bad_alloc is caught, so callers see false and an empty vector
// rather than an exception.
bool CopyBytes(std::vector<uint8_t>& target, const void* bytes, size_t size)
{
    try {
        target.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + size);
    } catch (const std::bad_alloc&) {
        target.clear();
        return false;
    }
    return true;
}

}  // namespace

// ---- BasicImageInfo ----

BasicImageInfo::BasicImageInfo(const BasicImageInfo& other)
    : width_(other.width_), height_(other.height_), xResolution_(other.xResolution_),
      yResolution_(other.yResolution_), format_(other.format_)
{
    // The format came through the initialisers; the palette is taken only for a paletted format,
    // so a non-paletted copy has none.
    if (other.palette_ && IsPaletted())
        palette_ = std::make_unique<Palette>(*other.palette_);
}

BasicImageInfo& BasicImageInfo::operator=(const BasicImageInfo& other)
{
    if (this != &other) {
        // Set goes through SetFormat, which discards this palette and, for a paletted format,
        // makes a fresh zero-filled one; the source entries are copied over it next.
        Set(other.width_, other.height_, other.format_, other.xResolution_, other.yResolution_);
        if (palette_ && other.palette_)
            *palette_ = *other.palette_;
    }
    return *this;
}

BasicImageInfo::~BasicImageInfo() = default;

bool BasicImageInfo::IsPaletted() const
{
    return format_.IsValid() && format_.IsPaletted();
}

uint32_t BasicImageInfo::GetBitsPerPixel() const
{
    return format_.GetBitsPerPixel();
}

uint64_t BasicImageInfo::GetBytesPerLine() const
{
    // Example: width 10 at 4 bits gives (40 + 7) / 8 = 5 bytes; no value from RowBytes becomes 0.
    return RowBytes(width_, GetBitsPerPixel()).value_or(0);
}

void BasicImageInfo::SetFormat(vex::PixelFormat format)
{
    format_ = format;
    // Dropped first, so a non-paletted format never keeps the previous palette.
    palette_.reset();
    if (IsPaletted()) {
        palette_ = std::make_unique<Palette>();
        // An 8-bit format gets 1 << 8 = 256 entries, a 1-bit one 2.
        palette_->Init(1u << GetBitsPerPixel(), 4);
    }
}

void BasicImageInfo::Set(int32_t width, int32_t height, vex::PixelFormat format, double xResolution,
                         double yResolution)
{
    width_ = width;
    height_ = height;
    // Format before resolution; palette entries set before calling Set are lost here.
    SetFormat(format);
    SetResolution(xResolution, yResolution);
}

void BasicImageInfo::SetResolution(double xResolution, double yResolution)
{
    xResolution_ = xResolution;
    yResolution_ = yResolution;
}

// ---- IccProfile and ImageResourceBlock ----

bool IccProfile::Set(const void* bytes, size_t size, const char* profileName)
{
    // Emptied first, so a refused size leaves no earlier bytes behind.
    data.clear();
    // Sizes are 32-bit wherever a profile is stored or embedded.
    if (size > UINT32_MAX || !CopyBytes(data, bytes, size))
        return false;
    // Reached only after the copy succeeds; on failure the earlier name stays.
    name = (profileName != nullptr && profileName[0] != '\0') ? profileName : "ICC Color Profile";
    return true;
}

void IccProfile::Clear()
{
    data.clear();
    // clear alone keeps the capacity; this releases it.
    data.shrink_to_fit();
    name.clear();
}

bool ImageResourceBlock::Set(const void* bytes, size_t size)
{
    data.clear();
    // The same 32-bit limit as profiles, so the uint32_t cast in GetSize cannot truncate.
    return size <= UINT32_MAX && CopyBytes(data, bytes, size);
}

// ---- ImageInfo ----

ImageInfo::ImageInfo(const ImageInfo& other) : BasicImageInfo()
{
    Assign(other);
}

ImageInfo& ImageInfo::operator=(const ImageInfo& other)
{
    Assign(other);
    return *this;
}

ImageInfo::~ImageInfo() = default;

void ImageInfo::Assign(const ImageInfo& source)
{
    // Without this guard, ClearExtras would destroy the source's extras before they were copied.
    if (this == &source)
        return;
    ClearExtras();
    BasicImageInfo::operator=(source);
    CopyExtras(source);
}

void ImageInfo::CopyExtras(const ImageInfo& source)
{
    alphaKind_ = source.alphaKind_;
    if (source.iccProfile_)
        SetIccProfile(source.iccProfile_->data.data(), source.iccProfile_->data.size(), "ICC Profile");
    if (source.resources_)
        SetImageResources(source.resources_->data.data(), source.resources_->data.size());
    // Reset first, so a source without metadata leaves none here.
    metadata_.reset();
    if (source.metadata_)
        metadata_ = CloneMetadata(*source.metadata_);
}

void ImageInfo::ClearExtras()
{
    iccProfile_.reset();
    resources_.reset();
    metadata_.reset();
}

void ImageInfo::ClearIcc()
{
    iccProfile_.reset();
}

bool ImageInfo::SetIccProfile(const void* data, size_t size, const char* name)
{
    // An existing profile is kept in this case.
    if (data == nullptr || size == 0)
        return true;
    iccProfile_ = std::make_unique<IccProfile>();
    return iccProfile_->Set(data, size, name);
}

const uint8_t* ImageInfo::GetIccData() const
{
    return iccProfile_ ? iccProfile_->data.data() : nullptr;
}

uint32_t ImageInfo::GetIccSize() const
{
    return iccProfile_ ? iccProfile_->GetSize() : 0;
}

std::string ImageInfo::GetIccName() const
{
    return iccProfile_ ? iccProfile_->name : std::string();
}

bool ImageInfo::SetImageResources(const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return true;
    resources_ = std::make_unique<ImageResourceBlock>();
    resources_->Set(data, size);
    return true;
}

void ImageInfo::SetMetadata(const dmMetadata* metadata)
{
    if (metadata == nullptr)
        return;
    // Replaces any metadata stored earlier.
    metadata_ = CloneMetadata(*metadata);
}

bool ImageInfo::HasMetadata() const
{
    // A metadata object with none of the three kinds counts as absent.
    return metadata_ && (metadata_->HasExif() || metadata_->HasIptc() || metadata_->HasXmp());
}
