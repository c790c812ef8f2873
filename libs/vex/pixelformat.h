#pragma once
// The layout of one pixel, as used by images, scan lines, codecs and caches.
//
// A format is either one of the built-in layouts (ids 2..28, see
// PixelFormatId) or a Little CMS pixel-type word that describes the layout by
// itself (id kPixelLcmsOnly). Six built-in ids also carry the Little CMS word
// of the same layout so that conversions can hand them to Little CMS.
#include <cstdint>

namespace vex {

// Colour model of a format. Plain ints travel through the codecs, so this is
// an unscoped enum that compares with int.
enum ColorModel : int {
    kModelNone = 0,
    kModelPalette = 1,
    kModelGrey = 2,
    kModelGreyAlpha = 3,
    kModelRGB = 4,  // colour samples stored B, G, R in memory
    kModelBGR = 5,  // colour samples stored R, G, B in memory
    kModelARGB = 6,
    kModelCMYK = 7,
    kModelLab = 8,
};

// Ids of the built-in layouts. The names give the bytes (or 16-bit words) in
// memory order; sub-byte pixels are packed least significant bits first.
enum PixelFormatId : int {
    kPixelInvalid = 0,
    kPixelPalette1 = 2,
    kPixelPalette2 = 3,
    kPixelPalette4 = 4,
    kPixelPalette8 = 5,
    kPixelGrey1 = 7,
    kPixelGrey2 = 8,
    kPixelGrey4 = 9,
    kPixelGrey8 = 10,
    kPixelGrey16 = 11,
    kPixelGreyAlpha8 = 12,   // bytes grey, alpha
    kPixelGreyAlpha16 = 13,  // words grey, alpha
    kPixelRgb444 = 14,       // 16-bit word: B 0-3, G 4-7, R 8-11
    kPixelArgb4444 = 15,     // as 444, A in 12-15
    kPixelRgb555 = 16,       // B 0-4, G 5-9, R 10-14
    kPixelArgb1555 = 17,     // as 555, A in bit 15
    kPixelRgb565 = 18,       // B 0-4, G 5-10, R 11-15
    kPixelRGB8 = 19,         // bytes R, G, B
    kPixelBGR8 = 20,         // bytes B, G, R
    kPixelBGRX8 = 21,        // bytes B, G, R, ignored
    kPixelBGRA8 = 22,        // bytes B, G, R, A: the word 0xAARRGGBB
    kPixelCMYK8 = 23,        // bytes C, M, Y, K
    kPixelRGB16 = 24,        // words R, G, B
    kPixelBGR16 = 25,        // words B, G, R
    kPixelBGRX16 = 26,       // words B, G, R, ignored
    kPixelBGRA16 = 27,       // words B, G, R, A
    kPixelCMYK16 = 28,       // words C, M, Y, K
    kPixelLcmsOnly = 29,     // the Little CMS word alone describes the layout
};

// One row of the built-in table.
struct PixelFormatInfo {
    int bitsPerPixel;
    int bitsPerChannel;
    int samplesPerPixel;
    int colorChannels;
    int hasAlpha;
    ColorModel model;
    const char* longName;
    const char* shortName;  // null where the row has none
};

// Fields of a Little CMS pixel-type word (the same bits in versions 1 and 2).
namespace lcmsword {
constexpr uint32_t Bytes(uint32_t w)
{
    return w & 7u;
}
constexpr uint32_t Channels(uint32_t w)
{
    return (w >> 3) & 15u;
}
constexpr uint32_t Extra(uint32_t w)
{
    return (w >> 7) & 7u;
}
constexpr uint32_t ColorSpace(uint32_t w)
{
    return (w >> 16) & 31u;
}
constexpr uint32_t kDoSwap = 0x400;
constexpr uint32_t kEndian16 = 0x800;
constexpr uint32_t kFlavor = 0x2000;  // minimum is white
constexpr uint32_t kSwapFirst = 0x4000;
constexpr uint32_t kBytesMask = 7u;
constexpr uint32_t kColorSpaceMask = 31u << 16;
// Colour-space numbers.
constexpr uint32_t kSpaceGrey = 3, kSpaceRGB = 4, kSpaceCMY = 5, kSpaceCMYK = 6, kSpaceLab = 10;
}  // namespace lcmsword

class PixelFormat {
public:
    // The invalid format.
    constexpr PixelFormat() = default;
    // A code below 30 is a built-in id, anything larger a Little CMS word.
    // Codes that name no layout (29, negatives) give the invalid format.
    // Implicit on purpose: formats are passed around as their codes.
    PixelFormat(int code);  // NOLINT(google-explicit-constructor)

    static PixelFormat FromLcmsType(uint32_t word);
    // 1, 2, 4, 8, 16, 24, 32, 48 or 64 bits; any other depth is invalid.
    static PixelFormat ForBitsPerPixel(int bits, bool alpha);

    // The same colour model at 16 bits per channel when bits is 16, else 8.
    PixelFormat WithBitsPerChannel(int bits) const;
    // The same depth in another colour model.
    PixelFormat WithColorModel(int model) const;

    // The id, or the Little CMS word for word-only formats; PixelFormat(code)
    // gives the format back.
    int GetCode() const;
    int GetId() const { return id_; }
    uint32_t GetKind() const { return kind_; }
    uint32_t GetLcmsType() const { return lcmsType_; }
    // Kind 0: the Little CMS word decides the layout.
    bool UsesLcmsType() const { return kind_ == 0; }
    bool IsLcmsOnly() const { return kind_ == 0 && id_ == kPixelLcmsOnly; }

    bool IsEqual(const PixelFormat& other) const;
    bool IsNotEqual(const PixelFormat& other) const { return !IsEqual(other); }
    bool operator==(const PixelFormat& other) const { return IsEqual(other); }
    bool IsId(int id) const { return id_ == id && !IsLcmsOnly(); }
    bool IsNotId(int id) const { return !IsId(id); }

    bool IsValid() const;
    bool IsPaletted() const { return kind_ == 1 && id_ >= kPixelPalette1 && id_ <= kPixelPalette8; }
    bool HasAlpha() const;
    int GetSamplesPerPixel() const;
    int GetColorChannels() const;
    int GetBitsPerPixel() const;
    int GetBytesPerPixel() const { return (GetBitsPerPixel() + 7) / 8; }
    int GetBitsPerChannel() const;
    ColorModel GetColorModel(bool withAlpha = false) const;
    ColorModel GetColorModelWithAlpha() const { return GetColorModel(true); }

    // True when rows of the two formats can be copied byte for byte, the
    // alpha channel aside: equal formats, or one of the pairs 21/22, 26/27,
    // 14/15 and 16/17.
    bool MatchesIgnoringAlpha(const PixelFormat& other) const;

    // The built-in row for this format's id; an empty row for ids outside
    // the table.
    const PixelFormatInfo& GetInfo() const;
    static const PixelFormatInfo& InfoForId(int id);

private:
    constexpr PixelFormat(uint32_t kind, uint32_t word, int id) : kind_(kind), lcmsType_(word), id_(id) {}

    uint32_t kind_ = 1;
    uint32_t lcmsType_ = 0;
    int32_t id_ = kPixelInvalid;
};

// Colour model <-> Little CMS colour space.
ColorModel ColorModelForSpace(uint32_t space, bool withExtraChannels);
uint32_t ColorSpaceForModel(int model);

// Silences Little CMS error reports; called once at start-up.
void IgnoreLcmsErrors();

}  // namespace vex
