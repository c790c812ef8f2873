/*
 * Keeps a raster image either in a block it allocated or as a view of pixels that belong to
 * someone else, and reads and writes single pixels by bit depth. Create sizes the owned block as
 * |stride| x height and points firstRow_ at row 0: the block start, or for a negative stride its
 * last |stride| bytes, so rows run upward. Attach, View and ViewRect drop any owned block and
 * point at foreign rows. MakeOwned, CreateCopyOf and Copy allocate through Create and then copy
 * rows in. owned_, ownedBytes_ and firstRow_ change together, and a view has no owned_ and zero
 * ownedBytes_; ARGB access goes through the pixel conversion helpers.
 */
#include "vex/veximage.h"

#include <climits>
#include <cstring>

#include "vex/memory.h"
#include "vex/pixelconvert.h"

namespace vex {

namespace {

// The largest block an image may own; anything above is refused instead of
// being handed to the allocator.
constexpr uint64_t kMaxImageBytes = uint64_t{1} << 40;

// Widens before negating, so a stride of INT_MIN gives 2147483648 instead of overflowing an int.
int64_t AbsStride(int stride)
{
    return stride < 0 ? -static_cast<int64_t>(stride) : stride;
}

}  // namespace

// ---- Row copies and fills ----

void CopyRows(void* destination, const void* source, size_t rowBytes, int rows, ptrdiff_t destinationStride,
              ptrdiff_t sourceStride)
{
    // Zero or negative row counts and empty rows copy nothing.
    if (rows <= 0 || rowBytes == 0)
        return;
    auto* dst = static_cast<uint8_t*>(destination);
    const auto* src = static_cast<const uint8_t*>(source);
    // When both images are packed with no padding and run downward, all rows form one contiguous
    // range, so a single memmove copies them; memmove also tolerates overlapping source and
    // destination.
    if (destinationStride == sourceStride && sourceStride > 0 &&
        static_cast<size_t>(sourceStride) == rowBytes) {
        std::memmove(dst, src, rowBytes * static_cast<size_t>(rows));
        return;
    }
    // Otherwise each row is moved on its own, stepping each pointer by its own signed stride, so
    // an upward-running image can be copied into a downward one.
    for (int r = 0; r < rows; ++r, dst += destinationStride, src += sourceStride)
        std::memmove(dst, src, rowBytes);
}

// memcpy writes each value in host order one byte at a time, so the destination needs no 2-byte
// alignment; Fill32 and Fill64 work the same way.
void Fill16(void* p, uint16_t value, size_t count)
{
    auto* d = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(d + 2 * i, &value, 2);
}

// Splits the value once into its three low bytes and writes them low byte first; bits above 23 are
// ignored, so 0x11223344 fills 44 33 22.
void Fill24(void* p, uint32_t value, size_t count)
{
    auto* d = static_cast<uint8_t*>(p);
    const uint8_t b0 = static_cast<uint8_t>(value), b1 = static_cast<uint8_t>(value >> 8),
                  b2 = static_cast<uint8_t>(value >> 16);
    for (size_t i = 0; i < count; ++i, d += 3) {
        d[0] = b0;
        d[1] = b1;
        d[2] = b2;
    }
}

void Fill32(void* p, uint32_t value, size_t count)
{
    auto* d = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(d + 4 * i, &value, 4);
}

// Each 6-byte value is the four bytes of low32 followed by the two of high16, both in host order,
// and needs no alignment.
void Fill48(void* p, uint32_t low32, uint16_t high16, size_t count)
{
    auto* d = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < count; ++i, d += 6) {
        std::memcpy(d, &low32, 4);
        std::memcpy(d + 4, &high16, 2);
    }
}

void Fill64(void* p, uint32_t low32, uint32_t high32, size_t count)
{
    // Joins the halves so that high32 forms the upper 32 bits of each 64-bit value written in host
    // order.
    const uint64_t value = (uint64_t{high32} << 32) | low32;
    auto* d = static_cast<uint8_t*>(p);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(d + 8 * i, &value, 8);
}

// ---- Construction ----

VexImage::VexImage() = default;

VexImage::VexImage(const PixelFormat& format) : format_(format) {}

VexImage::VexImage(int width, int height, PixelFormat format, int stride)
{
    Create(width, height, format, stride);
}

VexImage::VexImage(void* firstRow, int width, int height, PixelFormat format, int stride)
{
    Attach(firstRow, width, height, format, stride);
}

VexImage::VexImage(const VexImage& other, bool copy)
{
    if (copy)
        Copy(other);
    else
        View(other);
}

VexImage::VexImage(VexImage&& other) noexcept
{
    *this = std::move(other);
}

// A self-move does nothing; otherwise every field is taken over, including the foreign pointer of
// a view.
VexImage& VexImage::operator=(VexImage&& other) noexcept
{
    if (&other == this)
        return *this;
    width_ = other.width_;
    height_ = other.height_;
    stride_ = other.stride_;
    firstRow_ = other.firstRow_;
    format_ = other.format_;
    // The block is moved out first, so the Reset below leaves other with nothing to free and only
    // clears its fields; the block this image held before is freed by this assignment.
    owned_ = std::move(other.owned_);
    ownedBytes_ = other.ownedBytes_;
    other.ownedBytes_ = 0;
    // other keeps its format, because Reset leaves the format alone.
    other.Reset();
    return *this;
}

VexImage::~VexImage() = default;

// When Create fails, the image is destroyed here and the caller gets null rather than an empty
// image.
std::unique_ptr<VexImage> VexImage::New(int width, int height, PixelFormat format, int stride)
{
    auto image = std::make_unique<VexImage>(format);
    if (!image->Create(width, height, format, stride))
        return nullptr;
    return image;
}

// Example: 10 pixels at 24 bits are 240 bits, rounded up to 32-bit units, which gives 32 bytes; 10
// pixels at 1 bit need (10 + 7) / 8 = 2 bytes. The product is formed in 64 bits, so a large width
// cannot overflow before the INT_MAX check.
int VexImage::DefaultStride(int width, const PixelFormat& format)
{
    const int64_t bits = format.GetBitsPerPixel();
    if (width <= 0 || bits <= 0)
        return 0;
    const int64_t rowBits = bits * width;
    const int64_t stride = bits < 8 ? (rowBits + 7) / 8 : (rowBits + 31) / 32 * 4;
    return stride <= INT_MAX ? static_cast<int>(stride) : 0;
}

// Rounds the bits of a row up to whole bytes: 10 pixels give 30 bytes at 24 bits and 5 at 4 bits.
// The stride is ignored, so this is the count CopyRows copies per row.
int VexImage::GetBytesPerLine() const
{
    const int64_t bytes = (static_cast<int64_t>(width_) * format_.GetBitsPerPixel() + 7) / 8;
    return bytes <= INT_MAX ? static_cast<int>(bytes) : 0;
}

// The format is stored before any check, and Reset keeps it, so a failed Create leaves the image
// empty in the new format.
bool VexImage::Create(int width, int height, PixelFormat format, int stride)
{
    format_ = format;
    if (width < 0 || height < 0) {
        Reset();
        return false;
    }
    if (stride == 0)
        stride = DefaultStride(width, format);
    // The row size without padding, in 64 bits, used only to check that the stride can hold a row.
    const int64_t rowBytes = (static_cast<int64_t>(width) * format.GetBitsPerPixel() + 7) / 8;
    const bool hasArea = width > 0 && height > 0;
    // A row must fit its stride, or rows would overlap and run off the block.
    if (hasArea && (stride == 0 || AbsStride(stride) < rowBytes)) {
        Reset();
        return false;
    }
    // An image with zero width or height needs no bytes; it succeeds with no block and a null
    // first row.
    const uint64_t bytes = static_cast<uint64_t>(AbsStride(stride)) * static_cast<uint64_t>(height);
    if (bytes > kMaxImageBytes) {
        Reset();
        return false;
    }
    // The current block is reused only when it already has exactly this byte count; a view (no
    // owned_) asked for zero bytes also counts as kept.
    const bool keep = bytes == ownedBytes_ && ((bytes != 0 && owned_) || (bytes == 0 && !owned_));
    if (!keep) {
        // The old block is freed before the new one is allocated, so its contents are lost even
        // when the allocation then fails.
        owned_.reset();
        ownedBytes_ = 0;
        firstRow_ = nullptr;
        if (bytes != 0) {
            owned_.reset(static_cast<uint8_t*>(MemAlloc(static_cast<size_t>(bytes))));
            if (!owned_) {
                Reset();
                return false;
            }
            ownedBytes_ = static_cast<size_t>(bytes);
            // For a negative stride, row 0 is the last |stride| bytes of the block: stride -32 and
            // height 4 give a 128-byte block with row 0 at offset 96 and row 3 at offset 0.
            firstRow_ = owned_.get() + (stride < 0 ? static_cast<size_t>(bytes - AbsStride(stride)) : 0);
        }
    } else if (owned_) {
        // Same block: the first row still follows the stride's direction.
        firstRow_ = owned_.get() + (stride < 0 ? static_cast<size_t>(bytes - AbsStride(stride)) : 0);
    } else {
        firstRow_ = nullptr;
    }
    width_ = width;
    height_ = height;
    stride_ = stride;
    return true;
}

// Any owned block is freed before the pointer is adopted, so the image never owns the foreign
// rows; negative sizes become 0, and a stride of 0 becomes the default for the clamped width.
void VexImage::Attach(void* firstRow, int width, int height, PixelFormat format, int stride)
{
    owned_.reset();
    ownedBytes_ = 0;
    format_ = format;
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
    stride_ = stride != 0 ? stride : DefaultStride(width_, format);
    firstRow_ = static_cast<uint8_t*>(firstRow);
}

void VexImage::View(const VexImage& other)
{
    // Without this guard, Attach would free this image's own block and then point into it.
    if (&other == this)
        return;
    Attach(other.firstRow_, other.width_, other.height_, other.format_, other.stride_);
}

void VexImage::ViewRect(const VexImage& other, int x, int y, int width, int height)
{
    if (&other == this && owned_)
        return;  // would free the pixels it is about to show
    // x becomes a byte offset through its bits: x = 2 at 24 bits gives 6 bytes. Below 8 bits the
    // division drops the remainder. A source with no pixels yields a view of null rows.
    uint8_t* first = nullptr;
    if (other.firstRow_) {
        first = other.firstRow_ + static_cast<int64_t>(x) * other.format_.GetBitsPerPixel() / 8 +
                static_cast<ptrdiff_t>(y) * other.stride_;
    }
    // The view keeps the source's stride, so each of its rows steps over a full source row.
    Attach(first, width, height, other.format_, other.stride_);
}

// An image with no rows, or one that already owns its block, is left as it is and counts as
// success; the stride argument then has no effect.
bool VexImage::MakeOwned(int stride)
{
    if (!firstRow_ || owned_)
        return true;
    // CreateCopyOf allocates first, so the viewed pixels stay readable.
    VexImage copy(format_);
    // The copy is made from this image's current rows in the requested stride, where 0 means the
    // default.
    if (!copy.CreateCopyOf(firstRow_, width_, height_, format_, stride_, stride))
        return false;
    // Taking over the copy's block replaces nothing owned, since this image was a view; width,
    // height and format stay as they were.
    owned_ = std::move(copy.owned_);
    ownedBytes_ = copy.ownedBytes_;
    firstRow_ = copy.firstRow_;
    stride_ = copy.stride_;
    // Clearing the copy's fields lets it go out of scope without touching the block now held here.
    copy.firstRow_ = nullptr;
    copy.ownedBytes_ = 0;
    return true;
}

bool VexImage::CreateCopyOf(const void* pixels, int width, int height, PixelFormat format, int pixelStride,
                            int newStride)
{
    // Copying an image's own rows into itself goes to MakeOwned, because Create could otherwise
    // free or reuse the block being read; an image that already owns them is left unchanged and
    // newStride is not applied.
    if (pixels == firstRow_ && pixels != nullptr)
        return MakeOwned(newStride);
    if (!Create(width, height, format, newStride))
        return false;
    // A source stride of 0 means the default packing for the source's width and format.
    if (pixelStride == 0)
        pixelStride = DefaultStride(width, format);
    // Only the pixel bytes of each row are copied, never the padding; with null pixels the new
    // block keeps undefined contents.
    if (pixels && firstRow_)
        CopyRows(firstRow_, pixels, static_cast<size_t>(GetBytesPerLine()), height, stride_, pixelStride);
    return true;
}

bool VexImage::Copy(const VexImage& other)
{
    // Copying itself turns a view into an owner of its pixels with the default stride.
    if (&other == this)
        return MakeOwned(0);
    // A source without pixels leaves this image empty in the source's format; the format is set
    // before Reset because Reset keeps it.
    if (!other.HasPixels()) {
        owned_.reset();
        ownedBytes_ = 0;
        format_ = other.format_;
        Reset();
        return true;
    }
    return CreateCopyOf(other.firstRow_, other.width_, other.height_, other.format_, other.stride_, 0);
}

// Frees an owned block; the pixels of a view are only forgotten.
void VexImage::Reset()
{
    owned_.reset();
    ownedBytes_ = 0;
    firstRow_ = nullptr;
    width_ = 0;
    height_ = 0;
    stride_ = 0;
}

// ---- Single pixels ----

namespace {

// Brings one coordinate outside 0 .. size - 1 back inside: to the nearest
// edge, or around the other side when wrapping. A size of 0 leaves it.
void ClampOrWrapCoordinate(int& v, int size, bool wrap)
{
    // The unsigned casts make a negative v compare as huge, so one test covers both sides.
    // Wrapping v = -3 with size 10 gives -3 % 10 = -3, then 7; clamping sends -3 to 0 and 12 to 9.
    if (size <= 0 || static_cast<unsigned>(v) < static_cast<unsigned>(size))
        return;
    if (wrap) {
        v %= size;
        if (v < 0)
            v += size;
    } else {
        v = v < 0 ? 0 : size - 1;
    }
}

}  // namespace

void VexImage::ClampOrWrap(int& x, int& y, DrawFlags flags) const
{
    const bool wrap = (flags & kDrawWrap) != 0;
    ClampOrWrapCoordinate(x, width_, wrap);
    ClampOrWrapCoordinate(y, height_, wrap);
}

// True when (x, y) can be written: either it is inside as given, or kDrawWrap is set and the image
// is not empty, so the point is wrapped. Without wrap, an outside point returns false and keeps
// its coordinates.
bool VexImage::MapInside(int& x, int& y, DrawFlags flags) const
{
    if (static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(height_)) {
        return true;
    }
    if (!(flags & kDrawWrap) || width_ <= 0 || height_ <= 0)
        return false;
    ClampOrWrap(x, y, flags);
    return true;
}

namespace {

// Where a pixel of a 1-, 2- or 4-bit row lives: its byte and its bits in
// that byte, the first pixel in the lowest bits.
struct SubBytePlace {
    size_t byte;
    unsigned shift;
    uint32_t mask;
};

// Example at 2 bits: 4 pixels fit a byte, so x = 5 lies in byte 1 with shift 2 and mask 0x0C.
SubBytePlace PlaceOfSubBytePixel(size_t x, int bits)
{
    const size_t perByte = 8 / static_cast<size_t>(bits);
    const unsigned shift = static_cast<unsigned>(bits * (x % perByte));
    return {x / perByte, shift, ((1u << bits) - 1) << shift};
}

}  // namespace

uint32_t VexImage::GetPixel(int x, int y, DrawFlags flags) const
{
    if (!HasPixels())
        return 0;
    // Reads never fail: coordinates outside the image are clamped to the nearest edge pixel, or
    // wrapped when kDrawWrap is set.
    ClampOrWrap(x, y, flags);
    const uint8_t* row = GetRow(y);
    const int bits = format_.GetBitsPerPixel();
    const size_t ux = static_cast<size_t>(x);
    switch (bits) {
    case 1:
    case 2:
    case 4: {
        const SubBytePlace place = PlaceOfSubBytePixel(ux, bits);
        return (row[place.byte] & place.mask) >> place.shift;
    }
    case 8:
        return row[ux];
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * ux, 2);
        return v;
    }
    // 24-bit pixels are built low byte first whatever the host order, matching Fill24; 16 and 32
    // bits use memcpy and so read in host order with no alignment needed.
    case 24: {
        const uint8_t* p = row + 3 * ux;
        return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
    }
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + 4 * ux, 4);
        return v;
    }
    // Other depths, those above 32 bits included, read as 0 here; GetPixel64 handles 6- and 8-byte
    // pixels.
    default:
        return 0;
    }
}

void VexImage::SetPixel(int x, int y, uint32_t value, DrawFlags flags)
{
    // Writes outside the image are dropped unless kDrawWrap maps them back inside.
    if (!HasPixels() || !MapInside(x, y, flags))
        return;
    uint8_t* row = GetRow(y);
    const int bits = format_.GetBitsPerPixel();
    const size_t ux = static_cast<size_t>(x);
    switch (bits) {
    case 1:
    case 2:
    case 4: {
        const SubBytePlace place = PlaceOfSubBytePixel(ux, bits);
        uint8_t& b = row[place.byte];
        // Only this pixel's bits change; the value is shifted and masked, so higher bits of it
        // cannot reach the neighbouring pixels.
        b = static_cast<uint8_t>((b & ~place.mask) | ((value << place.shift) & place.mask));
        break;
    }
    case 8:
        row[ux] = static_cast<uint8_t>(value);
        break;
    case 16: {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(row + 2 * ux, &v, 2);
        break;
    }
    case 24: {
        uint8_t* p = row + 3 * ux;
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
        break;
    }
    case 32:
        std::memcpy(row + 4 * ux, &value, 4);
        break;
    default:
        break;
    }
}

uint64_t VexImage::GetPixel64(int x, int y, DrawFlags flags) const
{
    // Formats of 4 bytes or less go through GetPixel, so a 24-bit pixel comes back in the low 24
    // bits.
    const int bytes = format_.GetBytesPerPixel();
    if (bytes <= 4)
        return GetPixel(x, y, flags);
    if (!HasPixels())
        return 0;
    ClampOrWrap(x, y, flags);
    const uint8_t* p = GetRow(y) + static_cast<size_t>(x) * static_cast<size_t>(bytes);
    if (bytes == 6) {
        // A 6-byte pixel is three 16-bit words in host order, returned as bits 0 to 47.
        uint16_t w[3];
        std::memcpy(w, p, 6);
        return uint64_t{w[0]} | (uint64_t{w[1]} << 16) | (uint64_t{w[2]} << 32);
    }
    if (bytes == 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
        return v;
    }
    // Other sizes above 4 bytes read as 0.
    return 0;
}

void VexImage::SetPixel64(int x, int y, uint64_t value, DrawFlags flags)
{
    if (!HasPixels() || !MapInside(x, y, flags))
        return;
    const int bytes = format_.GetBytesPerPixel();
    // Wide formats take the value as raw bytes, with no conversion.
    if (bytes > 4) {
        uint8_t* p = GetRow(y) + static_cast<size_t>(x) * static_cast<size_t>(bytes);
        if (bytes == 6) {
            const uint16_t w[3] = {static_cast<uint16_t>(value), static_cast<uint16_t>(value >> 16),
                                   static_cast<uint16_t>(value >> 32)};
            std::memcpy(p, w, 6);
        } else if (bytes == 8) {
            std::memcpy(p, &value, 8);
        }
        return;
    }
    // For smaller formats the value is read as four 16-bit channels, alpha in bits 48 to 63 down
    // to blue in bits 0 to 15.
    const ColorModel model = format_.GetColorModelWithAlpha();
    if (model == kModelRGB || model == kModelARGB) {
        // RGB models keep the high byte of each channel, so a channel of 0xABCD becomes 0xAB, and
        // the four bytes form 8-bit ARGB. MapInside has already run, so x and y pass the bounds
        // check of SetPixelARGB.
        const uint32_t argb =
            static_cast<uint32_t>(((value >> 56) & 0xFF) << 24 | ((value >> 40) & 0xFF) << 16 |
                                  ((value >> 24) & 0xFF) << 8 | ((value >> 8) & 0xFF));
        SetPixelARGB(x, y, argb);
        return;
    }
    // Any other color model converts the value from 16-bit BGRA to this format's raw value.
    SetPixel(x, y, static_cast<uint32_t>(ConvertPixelValue(value, PixelFormat(kPixelBGRA16), format_)));
}

uint32_t VexImage::GetPixelARGB(int x, int y, DrawFlags flags) const
{
    // Formats above 32 bits read their 64-bit value and convert it to 8-bit BGRA.
    if (format_.GetBitsPerPixel() > 32) {
        return static_cast<uint32_t>(
            ConvertPixelValue(GetPixel64(x, y, flags), format_, PixelFormat(kPixelBGRA8)));
    }
    return ConvertPackedToARGB(GetPixel(x, y, flags), format_);
}

void VexImage::SetPixelARGB(int x, int y, uint32_t argb)
{
    // Takes no flags: coordinates outside the image are ignored, never clamped or wrapped.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(height_)) {
        return;
    }
    if (format_.GetBitsPerPixel() > 32) {
        // Each 8-bit channel c becomes c x 256.
        const uint64_t wide = (uint64_t{(argb >> 24) & 0xFF} << 56) | (uint64_t{(argb >> 16) & 0xFF} << 40) |
                              (uint64_t{(argb >> 8) & 0xFF} << 24) | (uint64_t{argb & 0xFF} << 8);
        // A channel of 0xFF becomes 0xFF00; the 16-bit-channel value is then converted to this
        // format's wide raw value.
        SetPixel64(x, y, ConvertPixelValue(wide, PixelFormat(kPixelBGRA16), format_));
        return;
    }
    // Formats up to 32 bits convert ARGB straight to their packed value.
    SetPixel(x, y, ConvertARGBToPacked(argb, format_));
}

}  // namespace vex
