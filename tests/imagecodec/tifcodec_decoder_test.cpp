// Reading TIFF files: layouts, resolution, extras and hostile headers.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <random>
#include <string>

#include "codec_test_support.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "tif_test_files.h"
#include "vex/vexfile.h"

namespace {

using codectest::Bytes;
using codectest::BytesFile;
using codectest::MakeTiff;
using codectest::TestSample;
using codectest::TiffSpec;

// How the pixels of a decoded row relate to the samples the file holds.
enum class Expect {
    Samples,     // native sample k is file sample map[k], maybe inverted or offset
    FloatGrey,   // 32-bit float grey scaled to 16 bits
    RgbFromRgb,  // the RGBA reader: bytes R, G, B from an RGB file
    RgbFromPalette,
    RgbApproximately,  // the RGBA reader over lossy data: each channel's mean is kept
};

// One row of kLayouts: the file to build, the native format the decoder must report, and how to
// recompute each decoded sample from TestSample.
struct LayoutCase {
    const char* name;
    TiffSpec spec;
    int format;  // the native format's code (built-in id or Little CMS word); 0: refused
    Expect expect = Expect::Samples;
    // map[k] is the file sample expected at native sample k. For example, {2, 1, 0, 3} reads a
    // file's RGBA in BGRA order.
    std::vector<int> map = {};
    // Inverts only native sample 0, within the sample depth.
    bool invert = false;
    uint32_t abOffset = 0;  // added to samples 1 and 2 (CIELab)
};

// Format codes expected as native for 8- and 16-bit CIELab files.
constexpr int kLab8 = 0xa0019;
constexpr int kLab16 = 0xa001a;

// Each case is a TiffSpec over its defaults (5x3, two rows per strip, 8-bit grey, uncompressed). A
// format of 0 means Open must fail.
const LayoutCase kLayouts[] = {
    {"grey1", {.bitsPerSample = 1}, vex::kPixelGrey1, Expect::Samples, {0}},
    {"grey1 min-is-white",
     {.photometric = PHOTOMETRIC_MINISWHITE, .bitsPerSample = 1},
     vex::kPixelGrey1,
     Expect::Samples,
     {0},
     true},
    {"grey4", {.bitsPerSample = 4}, vex::kPixelGrey4, Expect::Samples, {0}},
    {"grey8", {}, vex::kPixelGrey8, Expect::Samples, {0}},
    {"grey8 min-is-white",
     {.photometric = PHOTOMETRIC_MINISWHITE},
     vex::kPixelGrey8,
     Expect::Samples,
     {0},
     true},
    {"grey8 alpha",
     {.samplesPerPixel = 2, .extraSamples = {EXTRASAMPLE_ASSOCALPHA}},
     vex::kPixelGreyAlpha8,
     Expect::Samples,
     {0, 1}},
    {"grey8 two extras dropped",
     {.samplesPerPixel = 3, .extraSamples = {0, 0}},
     vex::kPixelGrey8,
     Expect::Samples,
     {0}},
    {"grey8 LZW strips",
     {.compression = COMPRESSION_LZW, .rowsPerStrip = 1},
     vex::kPixelGrey8,
     Expect::Samples,
     {0}},
    {"grey16", {.bitsPerSample = 16}, vex::kPixelGrey16, Expect::Samples, {0}},
    {"grey16 min-is-white",
     {.photometric = PHOTOMETRIC_MINISWHITE, .bitsPerSample = 16},
     vex::kPixelGrey16,
     Expect::Samples,
     {0},
     true},
    {"grey16 alpha in planes",
     {.samplesPerPixel = 2, .bitsPerSample = 16, .planar = PLANARCONFIG_SEPARATE, .extraSamples = {2}},
     vex::kPixelGreyAlpha16,
     Expect::Samples,
     {0, 1}},
    {"grey16 tiled",
     {.width = 20, .height = 19, .bitsPerSample = 16, .tiled = true},
     vex::kPixelGrey16,
     Expect::Samples,
     {0}},
    {"grey32", {.bitsPerSample = 32}, 0x3000c, Expect::Samples, {0}},
    {"grey32 float",
     {.width = 8, .bitsPerSample = 32, .sampleFormat = SAMPLEFORMAT_IEEEFP},
     vex::kPixelGrey16,
     Expect::FloatGrey},
    {"rgb8",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 3},
     vex::kPixelRGB8,
     Expect::Samples,
     {0, 1, 2}},
    {"rgb8 tiled deflate",
     {.width = 33,
      .height = 17,
      .photometric = PHOTOMETRIC_RGB,
      .samplesPerPixel = 3,
      .compression = COMPRESSION_ADOBE_DEFLATE,
      .tiled = true},
     vex::kPixelRGB8,
     Expect::Samples,
     {0, 1, 2}},
    {"rgba8",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 4, .extraSamples = {EXTRASAMPLE_UNASSALPHA}},
     vex::kPixelBGRA8,
     Expect::Samples,
     {2, 1, 0, 3}},
    {"rgb8 four samples without extra tag",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 4},
     vex::kPixelBGRA8,
     Expect::Samples,
     {2, 1, 0, 3}},
    {"rgb8 two extras dropped",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 5, .extraSamples = {2, 0}},
     vex::kPixelRGB8,
     Expect::Samples,
     {0, 1, 2}},
    {"rgb16",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 3, .bitsPerSample = 16},
     vex::kPixelRGB16,
     Expect::Samples,
     {0, 1, 2}},
    {"rgba16",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 4, .bitsPerSample = 16, .extraSamples = {1}},
     vex::kPixelBGRA16,
     Expect::Samples,
     {2, 1, 0, 3}},
    {"rgb24",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 3, .bitsPerSample = 24},
     0x4001b,
     Expect::Samples,
     {0, 1, 2}},
    {"rgb32",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 3, .bitsPerSample = 32},
     0x4001c,
     Expect::Samples,
     {0, 1, 2}},
    {"rgb24 in planes",
     {.photometric = PHOTOMETRIC_RGB,
      .samplesPerPixel = 3,
      .bitsPerSample = 24,
      .planar = PLANARCONFIG_SEPARATE},
     0x4001b,
     Expect::Samples,
     {0, 1, 2}},
    {"cmyk8",
     {.photometric = PHOTOMETRIC_SEPARATED, .samplesPerPixel = 4},
     vex::kPixelCMYK8,
     Expect::Samples,
     {0, 1, 2, 3}},
    {"cmyk16 in planes LZW",
     {.photometric = PHOTOMETRIC_SEPARATED,
      .samplesPerPixel = 4,
      .bitsPerSample = 16,
      .planar = PLANARCONFIG_SEPARATE,
      .compression = COMPRESSION_LZW},
     vex::kPixelCMYK16,
     Expect::Samples,
     {0, 1, 2, 3}},
    {"cmyk16 in tiled planes",
     {.width = 18,
      .height = 17,
      .photometric = PHOTOMETRIC_SEPARATED,
      .samplesPerPixel = 4,
      .bitsPerSample = 16,
      .planar = PLANARCONFIG_SEPARATE,
      .tiled = true},
     vex::kPixelCMYK16,
     Expect::Samples,
     {0, 1, 2, 3}},
    {"lab8",
     {.photometric = PHOTOMETRIC_CIELAB, .samplesPerPixel = 3},
     kLab8,
     Expect::Samples,
     {0, 1, 2},
     false,
     128},
    {"lab16",
     {.photometric = PHOTOMETRIC_CIELAB, .samplesPerPixel = 3, .bitsPerSample = 16},
     kLab16,
     Expect::Samples,
     {0, 1, 2},
     false,
     32768},
    // Separate planes of a layout with a format of ours are interleaved: the
    // alpha and the 16-bit depth survive.
    {"rgb8 in planes",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 3, .planar = PLANARCONFIG_SEPARATE},
     vex::kPixelRGB8,
     Expect::Samples,
     {0, 1, 2}},
    {"rgba8 in planes",
     {.photometric = PHOTOMETRIC_RGB,
      .samplesPerPixel = 4,
      .planar = PLANARCONFIG_SEPARATE,
      .extraSamples = {EXTRASAMPLE_UNASSALPHA}},
     vex::kPixelBGRA8,
     Expect::Samples,
     {2, 1, 0, 3}},
    {"rgba16 in planes",
     {.photometric = PHOTOMETRIC_RGB,
      .samplesPerPixel = 4,
      .bitsPerSample = 16,
      .planar = PLANARCONFIG_SEPARATE,
      .extraSamples = {EXTRASAMPLE_UNASSALPHA}},
     vex::kPixelBGRA16,
     Expect::Samples,
     {2, 1, 0, 3}},
    {"rgb8 tiled in planes",
     {.width = 17,
      .height = 18,
      .photometric = PHOTOMETRIC_RGB,
      .samplesPerPixel = 3,
      .planar = PLANARCONFIG_SEPARATE,
      .compression = COMPRESSION_LZW,
      .tiled = true},
     vex::kPixelRGB8,
     Expect::Samples,
     {0, 1, 2}},
    {"rgb8 tiled in planes uncompressed",
     {.width = 17,
      .height = 18,
      .photometric = PHOTOMETRIC_RGB,
      .samplesPerPixel = 3,
      .planar = PLANARCONFIG_SEPARATE,
      .tiled = true},
     vex::kPixelRGB8,
     Expect::Samples,
     {0, 1, 2}},
    // libtiff's RGBA reader.
    {"palette8", {.photometric = PHOTOMETRIC_PALETTE}, vex::kPixelRGB8, Expect::RgbFromPalette},
    {"ycbcr jpeg",
     {.width = 16,
      .height = 16,
      .photometric = PHOTOMETRIC_YCBCR,
      .samplesPerPixel = 3,
      .compression = COMPRESSION_JPEG,
      .rowsPerStrip = 16,
      .moreTags = [](TIFF* tif) { TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB); }},
     vex::kPixelRGB8,
     Expect::RgbApproximately},
    // Refused: "Unknown image type".
    {"palette4", {.photometric = PHOTOMETRIC_PALETTE, .bitsPerSample = 4}, 0},
    {"rgb32 float",
     {.photometric = PHOTOMETRIC_RGB,
      .samplesPerPixel = 3,
      .bitsPerSample = 32,
      .sampleFormat = SAMPLEFORMAT_IEEEFP},
     0},
    // libtiff counts the fourth sample as one more extra sample: it is dropped.
    {"rgb8 with more samples than colours and extras",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 5, .extraSamples = {2}},
     vex::kPixelRGB8,
     Expect::Samples,
     {0, 1, 2}},
    {"grey1 with an extra sample", {.samplesPerPixel = 2, .bitsPerSample = 1, .extraSamples = {2}}, 0},
    {"grey32 with an extra sample", {.samplesPerPixel = 2, .bitsPerSample = 32, .extraSamples = {2}}, 0},
    {"rgb32 with alpha",
     {.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 4, .bitsPerSample = 32, .extraSamples = {2}},
     0},
};

// Reads native sample k of pixel x, with samples values interleaved per pixel at the given depth.
// At 1 bit, pixel 10 of a grey row is bit 2 of byte 1.
uint32_t NativeSample(const uint8_t* row, uint32_t x, int k, int samples, int bits)
{
    const uint64_t index = uint64_t{x} * static_cast<uint64_t>(samples) + static_cast<uint64_t>(k);
    switch (bits) {
    case 1:
    case 4:
        // Our sub-byte layouts hold the first pixel in the low bits.
        return (row[index * bits / 8] >> ((index * bits) % 8)) & ((1u << bits) - 1);
    case 8:
        return row[index];
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * index, 2);
        return v;
    }
    case 24:
        // 24-bit values are assembled low byte first.
        return row[3 * index] | (row[3 * index + 1] << 8) | (uint32_t(row[3 * index + 2]) << 16);
    // Any other depth, 32 in practice, is read as a 4-byte value in host order.
    default: {
        uint32_t v;
        std::memcpy(&v, row + 4 * index, 4);
        return v;
    }
    }
}

uint16_t ExpectedFloatGrey(float value)
{
    // NaN, negative values and 0 all fail value > 0 and map to 0.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 65535;
    // Rounds to the nearest step: 0.25 gives 16383.75 + 0.5, which truncates to 16384, and 0.75
    // gives 49151.
    return static_cast<uint16_t>(value * 65535.0f + 0.5f);
}

// Checks every pixel of every row the decoder delivers in its native format.
void CheckNativePixels(const LayoutCase& c, FormatDecoder& decoder)
{
    const TiffSpec& spec = c.spec;
    // Prefers the decoder's native format when it reports a valid one, and otherwise uses the
    // frame info's format.
    const vex::PixelFormat native =
        decoder.GetNativeFormat().IsValid() ? decoder.GetNativeFormat() : decoder.GetInfo()->GetFormat();
    LineBuffer line(static_cast<int32_t>(spec.width), native);
    const int samples = native.GetSamplesPerPixel();
    const int bits = native.GetBitsPerChannel();
    // These sums are used only for the lossy case, where pixels are compared as per-channel means.
    double decodedSum[3] = {};
    double sourceSum[3] = {};
    for (uint32_t y = 0; y < spec.height; ++y) {
        // Rows are fetched by index, with one line buffer reused for every row.
        ASSERT_TRUE(decoder.ReadRow(static_cast<int32_t>(y), line)) << c.name << " row " << y;
        const uint8_t* row = line.GetData();
        for (uint32_t x = 0; x < spec.width; ++x) {
            switch (c.expect) {
            case Expect::Samples:
                for (int k = 0; k < samples; ++k) {
                    // For inverted grey, 8 bits turns 60 into 195 and 1 bit turns 1 into 0.
                    const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : (uint64_t{1} << bits) - 1;
                    uint64_t expected =
                        TestSample(x, y, static_cast<uint32_t>(c.map[static_cast<size_t>(k)]), bits);
                    if (c.invert && k == 0)
                        expected = mask - expected;
                    // Samples 1 and 2 get abOffset, so for 8-bit Lab a file value 200 becomes (200
                    // + 128) & 255 = 72. Cases with abOffset 0 are unaffected.
                    if (k == 1 || k == 2)
                        expected = (expected + c.abOffset) & mask;
                    ASSERT_EQ(NativeSample(row, x, k, samples, bits), expected)
                        << c.name << " at " << x << "," << y << " sample " << k;
                }
                break;
            case Expect::FloatGrey:
                // Float grey decodes to one 16-bit sample per pixel.
                ASSERT_EQ(NativeSample(row, x, 0, 1, 16), ExpectedFloatGrey(codectest::TestFloatSample(x, y)))
                    << c.name << " at " << x << "," << y;
                break;
            case Expect::RgbFromRgb:
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(row[3 * x + static_cast<uint32_t>(k)],
                              TestSample(x, y, static_cast<uint32_t>(k), 8))
                        << c.name << " at " << x << "," << y;
                break;
            case Expect::RgbApproximately:
                for (uint32_t k = 0; k < 3; ++k) {
                    decodedSum[k] += row[3 * x + k];
                    sourceSum[k] += TestSample(x, y, k, 8);
                }
                break;
            case Expect::RgbFromPalette: {
                // The palette index is the file's 8-bit sample 0, and the expected colours follow
                // the colour map MakeTiff writes.
                const uint32_t index = TestSample(x, y, 0, 8);
                ASSERT_EQ(row[3 * x], index) << c.name;
                ASSERT_EQ(row[3 * x + 1], 255 - index) << c.name;
                ASSERT_EQ(row[3 * x + 2], (index * 7) % 256) << c.name;
                break;
            }
            }
        }
    }
    const double pixels = double(spec.width) * spec.height;
    // Lossy JPEG data passes when every channel's mean is within 6 levels of the source mean.
    for (int k = 0; k < 3 && c.expect == Expect::RgbApproximately; ++k)
        EXPECT_NEAR(decodedSum[k] / pixels, sourceSum[k] / pixels, 6.0) << c.name << " channel " << k;
}

TEST(TifDecoderLayouts, EachLayoutGivesItsFormatAndPixelsInBothByteOrders)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    for (const LayoutCase& layout : kLayouts) {
        // Every case runs once as a little-endian file and once as a big-endian file.
        for (const bool bigEndian : {false, true}) {
            LayoutCase c = layout;
            c.spec.bigEndian = bigEndian;
            const std::string label = std::string(c.name) + (bigEndian ? " (MM)" : " (II)");
            Bytes file = MakeTiff(c.spec);
            // An empty result means libtiff refused to write the spec, which is a fault of the
            // case itself.
            ASSERT_FALSE(file.empty()) << label;

            vex::VexFilePtr handle(BytesFile::Create(file));
            std::unique_ptr<FormatDecoder> decoder = codec->CreateDecoderFor(handle.get());
            ClearLastReportMessage();
            const bool opened = decoder->Open();
            // Refused layouts must fail Open with exactly this message; nothing else is checked
            // for them.
            if (c.format == 0) {
                EXPECT_FALSE(opened) << label;
                EXPECT_EQ(GetLastReportMessage(), "Unknown image type") << label;
                continue;
            }
            ASSERT_TRUE(opened) << label << ": " << GetLastReportMessage();
            const vex::PixelFormat native = decoder->GetNativeFormat().IsValid()
                                                ? decoder->GetNativeFormat()
                                                : decoder->GetInfo()->GetFormat();
            EXPECT_EQ(native.GetCode(), c.format) << label;
            // The RGB, palette and approximate expectations are exactly the cases that must go
            // through libtiff's RGBA raster.
            const bool rgbaRoute = c.expect == Expect::RgbFromRgb || c.expect == Expect::RgbFromPalette ||
                                   c.expect == Expect::RgbApproximately;
            // The cast relies on CreateTifCodec's decoders being TifDecoder objects.
            EXPECT_EQ(static_cast<TifDecoder&>(*decoder).ReadsThroughRgbaRaster(), rgbaRoute) << label;
            EXPECT_EQ(decoder->GetInfo()->GetWidth(), static_cast<int32_t>(c.spec.width)) << label;
            CheckNativePixels(c, *decoder);
            decoder->Close();

            // The frame's converted rows come out of the same file too.
            const codectest::Decoded converted = codectest::DecodeBytes(*codec, file, vex::kPixelBGRA8);
            EXPECT_TRUE(converted.ok) << label << ": " << converted.message;
        }
    }
}

TEST(TifDecoderLayouts, CmykAndLabAreReportedAsRgbOfTheSameDepth)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    struct Case {
        TiffSpec spec;
        int bitsPerChannel;
    } cases[] = {
        {{.photometric = PHOTOMETRIC_SEPARATED, .samplesPerPixel = 4}, 8},
        {{.photometric = PHOTOMETRIC_SEPARATED, .samplesPerPixel = 4, .bitsPerSample = 16}, 16},
        {{.photometric = PHOTOMETRIC_CIELAB, .samplesPerPixel = 3}, 8},
        {{.photometric = PHOTOMETRIC_CIELAB, .samplesPerPixel = 3, .bitsPerSample = 16}, 16},
    };
    // The native format stays CMYK or Lab, but the decoded frame info must report RGB at the
    // file's own depth.
    for (const Case& c : cases) {
        const codectest::Decoded decoded = codectest::DecodeBytes(*codec, MakeTiff(c.spec));
        ASSERT_TRUE(decoded.ok) << decoded.message;
        EXPECT_EQ(decoded.info.GetFormat().GetColorModel(), vex::kModelRGB);
        EXPECT_EQ(decoded.info.GetFormat().GetBitsPerChannel(), c.bitsPerChannel);
    }
}

TEST(TifDecoderLayouts, ExtraSamplesGiveTheAlphaKind)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    for (const uint16_t kind : {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_ASSOCALPHA, EXTRASAMPLE_UNASSALPHA}) {
        TiffSpec spec{.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 4, .extraSamples = {kind}};
        const codectest::Decoded decoded = codectest::DecodeBytes(*codec, MakeTiff(spec));
        ASSERT_TRUE(decoded.ok) << decoded.message;
        // The alpha kind must equal the extra-sample value in the file, for all three kinds.
        EXPECT_EQ(decoded.info.GetAlphaKind(), kind);
    }
}

TEST(TifDecoderLayouts, LayoutChoiceForTagsLibtiffDoesNotNormalise)
{
    const struct {
        const char* name;
        TiffLayoutTags tags;
        TiffRoute route;
        int format;
        // The number of planes the chosen layout reads.
        int planes;
    } cases[] = {
        {"rgb with a fourth colour sample and an extra",
         {PHOTOMETRIC_RGB, 5, 1, 8, 1, 1},
         TiffRoute::Refused,
         0,
         1},
        {"rgb16 the same", {PHOTOMETRIC_RGB, 5, 1, 16, 1, 1}, TiffRoute::Refused, 0, 1},
        {"half-float grey",
         {PHOTOMETRIC_MINISBLACK, 1, 0, 16, SAMPLEFORMAT_IEEEFP, 1},
         TiffRoute::Refused,
         0,
         1},
        {"void samples count as unsigned",
         {PHOTOMETRIC_MINISBLACK, 1, 0, 8, SAMPLEFORMAT_VOID, 1},
         TiffRoute::Direct,
         vex::kPixelGrey8,
         1},
        {"grey8 in planes is read directly",
         {PHOTOMETRIC_MINISBLACK, 1, 0, 8, 1, 2},
         TiffRoute::Direct,
         vex::kPixelGrey8,
         1},
        {"rgba8 in planes reads four planes",
         {PHOTOMETRIC_RGB, 4, 1, 8, 1, 2},
         TiffRoute::Direct,
         vex::kPixelBGRA8,
         4},
        {"ycbcr in planes goes through RGBA",
         {PHOTOMETRIC_YCBCR, 3, 0, 8, 1, 2},
         TiffRoute::Rgba,
         vex::kPixelRGB8,
         1},
        {"grey16 with extras in planes reads one plane",
         {PHOTOMETRIC_MINISBLACK, 3, 2, 16, 1, 2},
         TiffRoute::Direct,
         vex::kPixelGrey16,
         1},
        {"cmyk16 in planes reads four planes",
         {PHOTOMETRIC_SEPARATED, 4, 0, 16, 1, 2},
         TiffRoute::Direct,
         vex::kPixelCMYK16,
         4},
        {"more extras than samples", {PHOTOMETRIC_MINISBLACK, 1, 2, 8, 1, 1}, TiffRoute::Refused, 0, 1},
        {"ycbcr", {PHOTOMETRIC_YCBCR, 3, 0, 8, 1, 1}, TiffRoute::Rgba, vex::kPixelRGB8, 1},
        {"palette16", {PHOTOMETRIC_PALETTE, 1, 0, 16, 1, 1}, TiffRoute::Refused, 0, 1},
    };
    // Tag sets go straight to ChooseTiffLayout, with no file and no libtiff in between. Format and
    // planes are compared only when the route is not Refused.
    for (const auto& c : cases) {
        const TiffLayout layout = ChooseTiffLayout(c.tags);
        EXPECT_EQ(layout.route, c.route) << c.name;
        if (c.route == TiffRoute::Refused)
            continue;
        EXPECT_EQ(layout.format.GetCode(), c.format) << c.name;
        EXPECT_EQ(layout.planes, c.planes) << c.name;
    }
}

// ---- the header ----

TEST(TifDecoderHeader, SignaturesAndBigTiff)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    struct Case {
        Bytes bytes;
        bool identified;
        const char* message;
    } cases[] = {
        {{'I', 'I', 42, 0, 8, 0, 0, 0}, true, ""},
        {{'M', 'M', 0, 42, 0, 0, 0, 8}, true, ""},
        {{'I', 'I', 43, 0, 8, 0, 0, 0}, false, "Unknown header"},  // BigTIFF
        {{'M', 'M', 42, 0, 0, 0, 0, 8}, false, "Unknown header"},  // version in the wrong order
        {{'I', 'I', 42}, false, "The end of the file is missing."},
    };
    for (Case& c : cases) {
        vex::VexFilePtr handle(BytesFile::Create(c.bytes));
        std::unique_ptr<FormatDecoder> decoder = codec->CreateDecoderFor(handle.get());
        // Test and an identify-level ReadHeader must agree on every case.
        EXPECT_EQ(decoder->Test(), c.identified);
        // ResetInfo clears what Test filled in, so the header pass starts from empty info.
        decoder->ResetInfo();
        ClearLastReportMessage();
        EXPECT_EQ(decoder->ReadHeader(HeaderLevelIdentify), c.identified);
        // The message must match exactly, and stay empty when the file is identified.
        EXPECT_EQ(GetLastReportMessage(), c.message);
    }
}

TEST(TifDecoderHeader, ResolutionFromRationalsAndUnits)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    struct Case {
        const char* name;
        uint16_t unit;  // 0: no ResolutionUnit tag
        uint32_t xNumerator, xDenominator, yNumerator, yDenominator;
        // The centimetre case gives 118 * 2.54 = 299.72 dpi for x. For y, 100/0 keeps 100 per cm,
        // which is 254 dpi.
        double x, y;
    } cases[] = {
        {"plain inches", RESUNIT_INCH, 300, 1, 150, 1, 300, 150},
        {"zero denominator keeps the numerator", RESUNIT_INCH, 300, 0, 300, 1, 300, 300},
        {"1/0 borrows the other axis", RESUNIT_INCH, 1, 0, 200, 1, 200, 200},
        {"both unusable fall back", RESUNIT_INCH, 0, 0, 1, 0, 96, 96},
        {"centimetres", RESUNIT_CENTIMETER, 118, 1, 100, 0, 118 * 2.54, 254},
        {"no unit stays at the default", RESUNIT_NONE, 300, 1, 300, 1, 96, 96},
        {"a missing unit means inches", 0, 72, 1, 72, 1, 72, 72},
    };
    for (const Case& c : cases) {
        for (const bool bigEndian : {false, true}) {
            TiffSpec spec;
            spec.bigEndian = bigEndian;
            spec.moreTags = [&c](TIFF* tif) {
                // Placeholder rationals make sure both entries exist; PatchRational overwrites
                // both values afterwards.
                TIFFSetField(tif, TIFFTAG_XRESOLUTION, 7.0);
                TIFFSetField(tif, TIFFTAG_YRESOLUTION, 9.0);
                if (c.unit != 0)
                    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, c.unit);
            };
            Bytes file = MakeTiff(spec);
            // A false result means the tag is missing or not stored as RATIONAL, so the case
            // cannot run.
            ASSERT_TRUE(codectest::PatchRational(file, TIFFTAG_XRESOLUTION, c.xNumerator, c.xDenominator));
            ASSERT_TRUE(codectest::PatchRational(file, TIFFTAG_YRESOLUTION, c.yNumerator, c.yDenominator));
            const codectest::Decoded decoded = codectest::DecodeBytes(*codec, file);
            ASSERT_TRUE(decoded.ok) << c.name << ": " << decoded.message;
            EXPECT_NEAR(decoded.info.GetXResolution(), c.x, 1e-3) << c.name;
            EXPECT_NEAR(decoded.info.GetYResolution(), c.y, 1e-3) << c.name;
        }
    }
}

TEST(TifDecoderHeader, ProfileAndImageResourcesAreCarried)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsUInt32Number profileSize = 0;
    // The first call with a null buffer only reports the size; the second call fills the sized
    // buffer.
    cmsSaveProfileToMem(srgb, nullptr, &profileSize);
    Bytes profile(profileSize);
    cmsSaveProfileToMem(srgb, profile.data(), &profileSize);
    cmsCloseProfile(srgb);
    // A resource block that must come back byte for byte.
    const Bytes resources = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0, 0, 0, 0, 2, 0xAB, 0xCD};

    TiffSpec spec{.photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 3};
    spec.moreTags = [&](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()), profile.data());
        TIFFSetField(tif, TIFFTAG_PHOTOSHOP, static_cast<uint32_t>(resources.size()), resources.data());
    };
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    const codectest::Decoded decoded = codectest::DecodeBytes(*codec, MakeTiff(spec));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    ASSERT_TRUE(decoded.info.HasIccProfile());
    EXPECT_EQ(Bytes(decoded.info.GetIccData(), decoded.info.GetIccData() + decoded.info.GetIccSize()),
              profile);
    // The profile is reported under this fixed name.
    EXPECT_EQ(decoded.info.GetIccName(), "ICC Profile");
    ASSERT_NE(decoded.info.GetImageResources(), nullptr);
    EXPECT_EQ(decoded.info.GetImageResources()->data, resources);
}

// ---- hostile files ----

// A tiny file whose directory claims 100000 x 100000 pixels.
Bytes HugeClaim(const TiffSpec& base)
{
    Bytes file = MakeTiff(base);
    // PatchInteger turns a SHORT entry into a LONG, since 100000 exceeds 65535. The return values
    // are not checked.
    codectest::PatchInteger(file, TIFFTAG_IMAGEWIDTH, 100000);
    codectest::PatchInteger(file, TIFFTAG_IMAGELENGTH, 100000);
    // A single strip now claims every row, while its stored byte count still describes a 1x1
    // image.
    codectest::PatchInteger(file, TIFFTAG_ROWSPERSTRIP, 100000);
    return file;
}

TEST(TifDecoderHostile, HugeClaimsAreReadButNotAllocated)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    // A generous budget: refusals must come from the file, not from the limit.
    ScopedDecoderMemoryBudget budget(uint64_t{1} << 40);
    const struct {
        const char* name;
        TiffSpec spec;
    } cases[] = {
        {"uncompressed rgb",
         {.width = 1, .height = 1, .photometric = PHOTOMETRIC_RGB, .samplesPerPixel = 3, .rowsPerStrip = 1}},
        {"uncompressed palette",
         {.width = 1, .height = 1, .photometric = PHOTOMETRIC_PALETTE, .rowsPerStrip = 1}},
        {"deflate grey",
         {.width = 1, .height = 1, .compression = COMPRESSION_ADOBE_DEFLATE, .rowsPerStrip = 1}},
        {"lzw rgb",
         {.width = 1,
          .height = 1,
          .photometric = PHOTOMETRIC_RGB,
          .samplesPerPixel = 3,
          .compression = COMPRESSION_LZW,
          .rowsPerStrip = 1}},
    };
    for (const auto& c : cases) {
        Bytes file = HugeClaim(c.spec);
        // Small files all (the palette alone takes 1.5 KB).
        ASSERT_LT(file.size(), 2048u) << c.name;
        vex::VexFilePtr handle(BytesFile::Create(file));
        std::unique_ptr<FormatDecoder> decoder = codec->CreateDecoderFor(handle.get());
        decoder->ResetInfo();
        // An info-level header read must still succeed and report the claimed width without
        // touching pixel data.
        ASSERT_TRUE(decoder->ReadHeader(HeaderLevelInfo)) << c.name << ": " << GetLastReportMessage();
        EXPECT_EQ(decoder->GetInfo()->GetWidth(), 100000) << c.name;
        decoder->Close();

        // The second decoder shares the handle, so the handle is rewound to the start first.
        handle->Seek(0, vex::VexFile::kFromStart);
        decoder = codec->CreateDecoderFor(handle.get());
        ClearLastReportMessage();
        // Failure may come either at Open or at the first row, but it must come with a report.
        bool ok = decoder->Open();
        if (ok) {
            LineBuffer line(*decoder->GetInfo());
            ok = decoder->ReadLine(line);
        }
        EXPECT_FALSE(ok) << c.name;
        EXPECT_FALSE(GetLastReportMessage().empty()) << c.name;
        decoder->Close();
    }
}

TEST(TifDecoderHostile, RgbaRasterMustFitTheBudget)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    TiffSpec spec{
        .width = 64, .height = 64, .photometric = PHOTOMETRIC_PALETTE, .compression = COMPRESSION_LZW};
    const Bytes file = MakeTiff(spec);
    {
        // An RGBA raster for 64x64 pixels takes 64 * 64 * 4 = 16384 bytes, and this budget is one
        // byte short.
        ScopedDecoderMemoryBudget budget(64 * 64 * 4 - 1);
        const codectest::Decoded decoded = codectest::DecodeBytes(*codec, file);
        EXPECT_FALSE(decoded.ok);
        EXPECT_EQ(decoded.message, "Not enough memory");
    }
    // The first budget's scope has ended, and 1 MiB is enough for the same file.
    ScopedDecoderMemoryBudget budget(1 << 20);
    EXPECT_TRUE(codectest::DecodeBytes(*codec, file).ok);
}

TEST(TifDecoderHostile, TruncatedFilesFailWithAReport)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    TiffSpec spec{.width = 40,
                  .height = 40,
                  .photometric = PHOTOMETRIC_RGB,
                  .samplesPerPixel = 3,
                  .compression = COMPRESSION_LZW};
    const Bytes file = MakeTiff(spec);
    // libtiff writes the strips first and the directory last.
    for (const size_t keep : {size_t{3}, size_t{8}, file.size() / 2}) {
        const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
        const codectest::Decoded decoded = codectest::DecodeBytes(*codec, cut);
        EXPECT_FALSE(decoded.ok) << keep;
        EXPECT_FALSE(decoded.message.empty()) << keep;
    }
}

}  // namespace

namespace {

// The shared robustness test reads through a file that cannot be mapped.
// Files on disk can: then libtiff reads through the mapping and Exiv2 parses
// the metadata, so mutants go that way too.
TEST(TifDecoderHostile, MutantsThroughAMappedFileDecodeOrFailCleanly)
{
    const std::unique_ptr<FormatCodec> codec = CreateTifCodec();
    // A 16 MiB budget caps what any mutant can make the decoder allocate.
    ScopedDecoderMemoryBudget budget(16u << 20);
    // Called before any metadata object is created below.
    InitMetadataSupport();
    std::vector<Bytes> fixtures = codectest::TifRobustnessFixtures();
    // One with Exif, GPS, IPTC and XMP written by our own encoder.
    {
        std::unique_ptr<dmExiv> metadata = CloneExiv(*CreateMetadata());
        metadata->Exif()["Exif.Image.Make"] = "Maker";
        metadata->Exif()["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
        metadata->Exif()["Exif.Iop.InteroperabilityIndex"] = "R98";
        metadata->Exif()["Exif.GPSInfo.GPSLatitudeRef"] = "N";
        metadata->Iptc()["Iptc.Application2.City"] = "Oslo";
        metadata->Xmp()["Xmp.xmp.Rating"] = "5";
        ImageInfo info;
        // A 4x3 RGB8 image at 300 dpi, so each row holds 4 * 3 = 12 bytes.
        info.Set(4, 3, vex::kPixelRGB8, 300, 300);
        info.SetMetadata(metadata.get());
        Bytes file;
        ASSERT_TRUE(codectest::EncodeRows(*codec, info, std::vector<Bytes>(3, Bytes(12, 0x40)),
                                          vex::kPixelRGB8, file));
        fixtures.push_back(file);
    }
    int opened = 0;
    for (size_t f = 0; f < fixtures.size(); ++f) {
        // Each unmutated fixture must decode before its mutants are tried.
        ASSERT_TRUE(codectest::DecodeMapped(*codec, fixtures[f]).ok) << f;
        for (uint32_t m = 0; m < 60; ++m) {
            // Seeded from the fixture and mutant indexes, so a failing mutant reported by f and m
            // can be rebuilt.
            std::mt19937 random(static_cast<uint32_t>(f * 7919 + m));
            Bytes mutant = fixtures[f];
            for (int edit = 0; edit < 3; ++edit) {
                const size_t at = std::uniform_int_distribution<size_t>(0, mutant.size() - 1)(random);
                const uint8_t values[] = {0x00, 0xFF, 0x7F, 0x80, 0x01};
                // Each of the three edits either flips one random bit or sets the byte to one of
                // five values.
                mutant[at] = (random() % 2) != 0 ? static_cast<uint8_t>(mutant[at] ^ (1u << (random() % 8)))
                                                 : values[random() % 5];
            }
            const codectest::Decoded decoded = codectest::DecodeMapped(*codec, mutant);
            // A mutant that fails must still leave a report, and one that decodes is counted.
            if (decoded.ok)
                ++opened;
            else
                EXPECT_FALSE(decoded.message.empty()) << "fixture " << f << " mutant " << m;
        }
    }
    // Across all fixtures and mutants, at least one mutant must still decode.
    EXPECT_GT(opened, 0);
}

}  // namespace
