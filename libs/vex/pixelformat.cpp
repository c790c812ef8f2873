/*
 * Describes a pixel format in one of two ways: a built-in id that indexes a fixed table of depths,
 * sample counts and colour models, or a Little CMS format word whose bit fields are read directly.
 * `kind_` picks the source: 0 means the word decides (word-only formats and the few built-in ids
 * that have a word), 1 means the table row decides. The accessors all branch on `kind_`, while the
 * constructors and the `With...` helpers decide which form a new format takes. Static asserts tie
 * the local word constants and field masks to lcms2's macros, so words can be passed to Little CMS
 * unchanged.
 */
#include "vex/pixelformat.h"

#include <array>

#include <lcms2.h>

namespace vex {

namespace {

// Rows are indexed directly by id. Code 29 marks a word-only format and codes from 30 up are read
// as Little CMS words, so the table must stop at 28.
constexpr int kTableRows = 29;  // ids 0..28

// clang-format off
constexpr std::array<PixelFormatInfo, kTableRows> kFormatTable = {{
    {0, 0, 0, 0, 0, kModelNone, nullptr, nullptr},
    {0, 0, 0, 0, 0, kModelNone, nullptr, nullptr},
    {1, 1, 1, 1, 0, kModelPalette, "2 colors paletted", "2 colors"},
    {2, 2, 1, 1, 0, kModelPalette, "4 colors paletted", "4 colors"},
    {4, 4, 1, 1, 0, kModelPalette, "16 colors paletted", "16 colors"},
    {8, 8, 1, 1, 0, kModelPalette, "256 colors paletted", "256 colors"},
    {0, 0, 0, 1, 0, kModelNone, nullptr, nullptr},
    {1, 1, 1, 1, 0, kModelGrey, "1 bit grayscale", nullptr},
    {2, 2, 1, 1, 0, kModelGrey, "2 bit grayscale", nullptr},
    {4, 4, 1, 1, 0, kModelGrey, "4 bit grayscale", nullptr},
    {8, 8, 1, 1, 0, kModelGrey, "8 bit grayscale", nullptr},
    {16, 16, 1, 1, 0, kModelGrey, "16 bit grayscale", nullptr},
    {16, 8, 2, 1, 1, kModelGreyAlpha, "8 bit alpha-grayscale", nullptr},
    {32, 16, 2, 1, 1, kModelGreyAlpha, "16 bit alpha-grayscale", nullptr},
    {16, 4, 3, 3, 0, kModelRGB, "12 bit RGB (444)", nullptr},
    {16, 4, 4, 3, 1, kModelARGB, "16 bit ARGB (4444)", nullptr},
    {16, 5, 3, 3, 0, kModelRGB, "15 bit RGB (555)", nullptr},
    {16, 5, 4, 3, 1, kModelARGB, "16 bit ARGB (1555)", nullptr},
    {16, 5, 3, 3, 0, kModelRGB, "16 bit RGB (565)", nullptr},
    {24, 8, 3, 3, 0, kModelBGR, "24 bit BGR", "24 bit RGB"},
    {24, 8, 3, 3, 0, kModelRGB, "24 bit RGB", nullptr},
    {32, 8, 3, 3, 0, kModelRGB, "32 bit RGB", "24 bit RGB"},
    {32, 8, 4, 3, 1, kModelARGB, "32 bit ARGB", nullptr},
    {32, 8, 4, 4, 0, kModelCMYK, "32 bit CMYK", "CMYK"},
    {48, 16, 3, 3, 0, kModelBGR, "48 bit BGR", "48 bit RGB"},
    {48, 16, 3, 3, 0, kModelRGB, "48 bit RGB", nullptr},
    {64, 16, 3, 3, 0, kModelRGB, "64 bit RGB", "48 bit RGB"},
    {64, 16, 4, 3, 1, kModelARGB, "64 bit ARGB", nullptr},
    {64, 16, 4, 4, 0, kModelCMYK, "64 bit CMYK", nullptr},
}};
// clang-format on

constexpr PixelFormatInfo kEmptyRow = {0, 0, 0, 0, 0, kModelNone, nullptr, nullptr};

// Little CMS words of the built-in ids that have one; 0 for the others.
constexpr uint32_t kWordGrey8 = 0x30009;
constexpr uint32_t kWordRGB8 = 0x40019;
constexpr uint32_t kWordBGR8 = 0x40419;
constexpr uint32_t kWordBGRA8 = 0x44499;
constexpr uint32_t kWordRGB16 = 0x4001A;
constexpr uint32_t kWordBGR16 = 0x4041A;

// These words are handed to Little CMS 2 unchanged, so they must mean the
// same layouts there.
static_assert(kWordGrey8 == TYPE_GRAY_8);
static_assert(kWordRGB8 == TYPE_RGB_8);
static_assert(kWordBGR8 == TYPE_BGR_8);
static_assert(kWordBGRA8 == TYPE_BGRA_8);
static_assert(kWordRGB16 == TYPE_RGB_16);
static_assert(kWordBGR16 == TYPE_BGR_16);
// ColorModelForSpace indexes kSpaceToModel by the word's colour-space field, so these constants
// must match lcms2's PT_ numbering. The YCbCr, YUV and XYZ checks pin rows 7 to 9, which map to no
// model.
static_assert(lcmsword::kSpaceGrey == PT_GRAY && lcmsword::kSpaceRGB == PT_RGB &&
              lcmsword::kSpaceCMY == PT_CMY && lcmsword::kSpaceCMYK == PT_CMYK && PT_YCbCr == 7 &&
              PT_YUV == 8 && PT_XYZ == 9 && lcmsword::kSpaceLab == PT_Lab);
// Words built or edited here by these shifted flags must lay out the same bits as lcms2 reads
// them.
static_assert(lcmsword::kDoSwap == DOSWAP_SH(1) && lcmsword::kEndian16 == ENDIAN16_SH(1) &&
              lcmsword::kFlavor == FLAVOR_SH(1) && lcmsword::kSwapFirst == SWAPFIRST_SH(1));

// Only these six ids carry a word. The constructor takes a 0 result to mean the format stays
// table-backed (kind 1).
constexpr uint32_t WordForId(int id)
{
    switch (id) {
    case kPixelGrey8:
        return kWordGrey8;
    case kPixelRGB8:
        return kWordRGB8;
    case kPixelBGR8:
        return kWordBGR8;
    case kPixelBGRA8:
        return kWordBGRA8;
    case kPixelRGB16:
        return kWordRGB16;
    case kPixelBGR16:
        return kWordBGR16;
    default:
        return 0;
    }
}

// `withExtra` applies only when the caller asks for alpha and the word has extra channels. CMY,
// CMYK and Lab give the same model either way.
struct SpaceModels {
    ColorModel plain;
    ColorModel withExtra;
};

constexpr std::array<SpaceModels, 11> kSpaceToModel = {{
    {kModelNone, kModelNone},       // 0
    {kModelNone, kModelNone},       // 1
    {kModelNone, kModelNone},       // 2
    {kModelGrey, kModelGreyAlpha},  // 3 grey
    {kModelRGB, kModelARGB},        // 4 RGB
    {kModelCMYK, kModelCMYK},       // 5 CMY
    {kModelCMYK, kModelCMYK},       // 6 CMYK
    {kModelNone, kModelNone},       // 7 YCbCr
    {kModelNone, kModelNone},       // 8 YUV
    {kModelNone, kModelNone},       // 9 XYZ
    {kModelLab, kModelLab},         // 10 Lab
}};

// True for every table row, including the empty rows 0, 1 and 6. Whether the row describes a pixel
// is checked separately through its bitsPerChannel.
bool IsBuiltInId(int id)
{
    return id >= 0 && id < kTableRows;
}

// Built-in id of a colour model at 8 or 16 bits per channel, by the model and
// the sample count of the format it replaces; 0 when there is none.
int BuiltInIdForModel(int model, int samples, bool sixteen)
{
    // RGB and BGR both map to B, G, R order, and four RGB samples map to the padded BGRX row. For
    // example, the 32-bit RGB row (model RGB, 4 samples) asked for 16 bits gives kPixelBGRX16.
    switch (model) {
    case kModelGrey:
        return samples == 1 ? (sixteen ? kPixelGrey16 : kPixelGrey8) : kPixelInvalid;
    case kModelGreyAlpha:
        return samples == 2 ? (sixteen ? kPixelGreyAlpha16 : kPixelGreyAlpha8) : kPixelInvalid;
    case kModelRGB:
    case kModelBGR:
        if (samples == 3)
            return sixteen ? kPixelBGR16 : kPixelBGR8;
        if (samples == 4)
            return sixteen ? kPixelBGRX16 : kPixelBGRX8;
        return kPixelInvalid;
    case kModelARGB:
        return samples == 4 ? (sixteen ? kPixelBGRA16 : kPixelBGRA8) : kPixelInvalid;
    case kModelCMYK:
        return samples == 4 ? (sixteen ? kPixelCMYK16 : kPixelCMYK8) : kPixelInvalid;
    default:
        return kPixelInvalid;
    }
}

// Ids whose rows differ from another id's only by an alpha channel, mapped
// onto the id without alpha.
int IdWithoutAlpha(int id)
{
    // Used by MatchesIgnoringAlpha, so BGRA8 and BGRX8, or ARGB 1555 and RGB 555, compare as the
    // same layout.
    switch (id) {
    case kPixelBGRA8:
        return kPixelBGRX8;
    case kPixelBGRA16:
        return kPixelBGRX16;
    case kPixelArgb4444:
        return kPixelRgb444;
    case kPixelArgb1555:
        return kPixelRgb555;
    default:
        return id;
    }
}

// Discards every Little CMS error message.
void SilentLcmsErrorHandler(cmsContext, cmsUInt32Number, const char*) {}

}  // namespace

ColorModel ColorModelForSpace(uint32_t space, bool withExtraChannels)
{
    // Spaces past the table, such as those above Lab, have no model.
    if (space >= kSpaceToModel.size())
        return kModelNone;
    return withExtraChannels ? kSpaceToModel[space].withExtra : kSpaceToModel[space].plain;
}

uint32_t ColorSpaceForModel(int model)
{
    switch (model) {
    case kModelGrey:
    case kModelGreyAlpha:
        return lcmsword::kSpaceGrey;
    case kModelRGB:
    case kModelBGR:
    case kModelARGB:
        return lcmsword::kSpaceRGB;
    case kModelCMYK:
        return lcmsword::kSpaceCMYK;
    case kModelLab:
        return lcmsword::kSpaceLab;
    default:
        return 0;
    }
}

PixelFormat::PixelFormat(int code)
{
    // Codes from 30 up are taken whole as a Little CMS word, with no table row behind them.
    if (code >= 30) {
        kind_ = 0;
        lcmsType_ = static_cast<uint32_t>(code);
        id_ = kPixelLcmsOnly;
        return;
    }
    // 29 without a word and negative codes describe nothing: keep them
    // invalid instead of letting them index the tables.
    if (code < 0 || code == kPixelLcmsOnly)
        return;
    // A built-in id keeps its id either way; only ids without a word fall back to table-backed
    // kind 1.
    lcmsType_ = WordForId(code);
    kind_ = lcmsType_ != 0 ? 0 : 1;
    id_ = code;
}

PixelFormat PixelFormat::FromLcmsType(uint32_t word)
{
    // The resulting format is always word-backed (kind 0), whatever id the word might match.
    return PixelFormat(0, word, kPixelLcmsOnly);
}

// Depths of 8 bits or less give grey, not paletted, formats, and 16 bits gives 555 or 1555. Any
// other depth gives a default-constructed format.
PixelFormat PixelFormat::ForBitsPerPixel(int bits, bool alpha)
{
    switch (bits) {
    case 1:
        return PixelFormat(kPixelGrey1);
    case 2:
        return PixelFormat(kPixelGrey2);
    case 4:
        return PixelFormat(kPixelGrey4);
    case 8:
        return PixelFormat(kPixelGrey8);
    case 16:
        return PixelFormat(alpha ? kPixelArgb1555 : kPixelRgb555);
    case 24:
        return PixelFormat(kPixelBGR8);
    case 32:
        return PixelFormat(alpha ? kPixelBGRA8 : kPixelBGRX8);
    case 48:
        return PixelFormat(kPixelBGR16);
    case 64:
        return PixelFormat(alpha ? kPixelBGRA16 : kPixelBGRX16);
    default:
        return PixelFormat();
    }
}

PixelFormat PixelFormat::WithBitsPerChannel(int bits) const
{
    const bool sixteen = bits == 16;
    if (IsLcmsOnly()) {
        // Only the bytes-per-sample field is replaced. For example, 16 bits gives (16 + 7) / 8 =
        // 2, and so does 12 bits. Colour space, channels and flags are kept.
        const uint32_t bytes = static_cast<uint32_t>((bits + 7) / 8) & lcmsword::kBytesMask;
        return FromLcmsType((lcmsType_ & ~lcmsword::kBytesMask) | bytes);
    }
    // Built-in ids go by their table row, also those that carry a Little CMS
    // word: 24-bit R, G, B asked for 16 bits gives the 48-bit B, G, R row.
    const PixelFormatInfo& row = GetInfo();
    return PixelFormat(BuiltInIdForModel(row.model, row.samplesPerPixel, sixteen));
}

PixelFormat PixelFormat::WithColorModel(int model) const
{
    // This branch also takes built-in ids that carry a word. The result is word-only, so it loses
    // the built-in id, and models without a space put 0 in the space field.
    if (kind_ == 0) {
        const uint32_t word = (lcmsType_ & ~lcmsword::kColorSpaceMask) | (ColorSpaceForModel(model) << 16);
        return FromLcmsType(word);
    }
    // Models with no case, Lab among them, fall back to 24-bit BGR.
    const bool sixteen = GetBitsPerChannel() == 16;
    switch (model) {
    case kModelGrey:
        return PixelFormat(sixteen ? kPixelGrey16 : kPixelGrey8);
    case kModelGreyAlpha:
        return PixelFormat(sixteen ? kPixelGreyAlpha16 : kPixelGreyAlpha8);
    case kModelRGB:
    case kModelBGR:
        return PixelFormat(sixteen ? kPixelBGR16 : kPixelBGR8);
    case kModelARGB:
        return PixelFormat(sixteen ? kPixelBGRA16 : kPixelBGRA8);
    case kModelCMYK:
        return PixelFormat(sixteen ? kPixelCMYK16 : kPixelCMYK8);
    default:
        return PixelFormat(kPixelBGR8);
    }
}

int PixelFormat::GetCode() const
{
    // The reverse of the int constructor: a word-only format gives back its word, so
    // PixelFormat(GetCode()) rebuilds it.
    return id_ == kPixelLcmsOnly ? static_cast<int>(lcmsType_) : id_;
}

bool PixelFormat::IsEqual(const PixelFormat& other) const
{
    // Word-backed formats compare by word alone, so PixelFormat(kPixelRGB8) equals
    // FromLcmsType(TYPE_RGB_8). A table-backed format never equals a word-backed one.
    if (kind_ == 1)
        return other.kind_ == 1 && id_ == other.id_;
    return other.kind_ == 0 && lcmsType_ == other.lcmsType_;
}

bool PixelFormat::IsValid() const
{
    // Table rows with zero bits per channel (ids 0, 1 and 6, and kEmptyRow for ids out of range)
    // are invalid.
    if (kind_ == 1)
        return GetInfo().bitsPerChannel != 0;
    // A word without samples describes no pixel.
    return GetBitsPerChannel() != 0 && GetSamplesPerPixel() != 0;
}

bool PixelFormat::HasAlpha() const
{
    // Any extra channel in the word counts as alpha.
    if (kind_ == 0)
        return lcmsword::Extra(lcmsType_) != 0;
    return GetInfo().hasAlpha != 0;
}

int PixelFormat::GetSamplesPerPixel() const
{
    if (kind_ == 0)
        return static_cast<int>(lcmsword::Channels(lcmsType_) + lcmsword::Extra(lcmsType_));
    return GetInfo().samplesPerPixel;
}

int PixelFormat::GetColorChannels() const
{
    if (kind_ == 0)
        return static_cast<int>(lcmsword::Channels(lcmsType_));
    return GetInfo().colorChannels;
}

int PixelFormat::GetBitsPerPixel() const
{
    // Bytes per sample times all samples, extras included, times 8. For example, 1 byte and 4
    // samples gives 32.
    if (kind_ == 0)
        return static_cast<int>(lcmsword::Bytes(lcmsType_)) * GetSamplesPerPixel() * 8;
    return GetInfo().bitsPerPixel;
}

int PixelFormat::GetBitsPerChannel() const
{
    if (kind_ == 0)
        return static_cast<int>(lcmsword::Bytes(lcmsType_)) * 8;
    return GetInfo().bitsPerChannel;
}

ColorModel PixelFormat::GetColorModel(bool withAlpha) const
{
    // Only word-only formats read the word here. Built-in ids use their table model even when they
    // carry a word, and `withAlpha` has no effect on them.
    if (IsLcmsOnly()) {
        return ColorModelForSpace(lcmsword::ColorSpace(lcmsType_),
                                  withAlpha && lcmsword::Extra(lcmsType_) != 0);
    }
    return GetInfo().model;
}

bool PixelFormat::MatchesIgnoringAlpha(const PixelFormat& other) const
{
    // A word-only format matches only the identical word. Alpha is not stripped here.
    if (IsLcmsOnly())
        return other.kind_ == 0 && lcmsType_ == other.lcmsType_;
    // Two built-ins that carry the same word match before their ids are compared.
    if (kind_ == 0 && other.kind_ == 0 && lcmsType_ == other.lcmsType_)
        return true;
    // A built-in id never matches a word-only format unless the word test above already matched
    // it.
    if (other.IsLcmsOnly())
        return false;
    return IdWithoutAlpha(id_) == IdWithoutAlpha(other.id_);
}

const PixelFormatInfo& PixelFormat::GetInfo() const
{
    return InfoForId(id_);
}

const PixelFormatInfo& PixelFormat::InfoForId(int id)
{
    // Ids out of range, kPixelLcmsOnly among them, read the all-zero row, so table fields of
    // word-only formats come out as 0.
    return IsBuiltInId(id) ? kFormatTable[static_cast<size_t>(id)] : kEmptyRow;
}

void IgnoreLcmsErrors()
{
    // The handler is installed process-wide for Little CMS, so every later Little CMS error
    // anywhere is silently dropped.
    cmsSetLogErrorHandler(SilentLcmsErrorHandler);
}

}  // namespace vex
