// PNG reading and writing: files written by libpng directly for every
// colour type and depth, round trips through our encoder, the resolution
// and profile chunks, and files that are broken, huge or cut short.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "imagecodec/memorybudget.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "png_test_files.h"

namespace {

using namespace codectest;

// One codec object serves every test; it is const, so the tests reach it only through const
// members such as CreateDecoderFor and CreateEncoder.
const PngCodec codec;

// Restores the compression level a test changed.
class CompressionLevelGuard {
public:
    // Saving in the constructor and restoring in the destructor also covers a failing ASSERT,
    // which returns from the test early. Without that, later tests in the run would write with the
    // changed level.
    CompressionLevelGuard() : saved_(GetPngCompressionLevel()) {}
    ~CompressionLevelGuard() { SetPngCompressionLevel(saved_); }

private:
    int saved_;
};

// A seeded mt19937 gives the same bytes for the same seed on every run, so a failing case can be
// repeated. Each 32-bit draw keeps only its low 8 bits.
Bytes RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(count);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// Row y uses seed + y, so rows differ from each other. Neighbouring seeds overlap, though: row 1
// of seed 3 equals row 0 of seed 4.
std::vector<Bytes> RandomRows(uint32_t height, size_t rowBytes, uint32_t seed)
{
    std::vector<Bytes> rows;
    for (uint32_t y = 0; y < height; ++y)
        rows.push_back(RandomBytes(rowBytes, seed + y));
    return rows;
}

// The same dpi goes on both axes, and 72 is the default.
ImageInfo Description(int32_t width, int32_t height, vex::PixelFormat format, double dpi = 72.0)
{
    ImageInfo info;
    info.Set(width, height, format, dpi, dpi);
    return info;
}

TEST(PngCodec, DescribesAReadableAndWritableFormat)
{
    EXPECT_EQ(std::string(codec.GetDescription().c_str()), "PNG - Portable Network Graphics");
    EXPECT_EQ(std::string(codec.GetExtensions().c_str()), "png;ping");
    EXPECT_EQ(codec.GetFileType(), FourCharCode("PNGf"));
    EXPECT_TRUE(codec.CanDecode());
    EXPECT_TRUE(codec.CanEncode());
    EXPECT_NE(CreatePngCodec(), nullptr);
}

// `format` is the pixel format id the decoder must report for `spec`. `spec.rows` holds the single
// row in PNG's layout.
struct LayoutCase {
    const char* name;
    PngSpec spec;
    int format;
    Bytes row;  // the first row as decoded
};

std::vector<LayoutCase> LayoutCases()
{
    // Each spec is one row high, from PngSpec's default height of 1, so the decoder yields exactly
    // one row.
    auto spec = [](uint32_t width, int colorType, int bitDepth, Bytes row) {
        PngSpec s;
        s.width = width;
        s.colorType = colorType;
        s.bitDepth = bitDepth;
        s.rows = {row};
        return s;
    };
    const Bytes threeColours = {255, 0, 0, 0, 255, 0, 0, 0, 255};
    // The sub-byte cases show the reversed packing. For grey 1, PNG's 0b10110000 holds pixels
    // 1,0,1,1,0,0,0,0 from the high bit down. Decoded with the first pixel in bit 0, that is 1+4+8
    // = 0x0D. Grey 2's 0b11001000 is 3,0,2, which becomes 3 | 0<<2 | 2<<4 = 0x23. Grey 4's nibbles
    // 1,A,F become 0xA1, 0x0F.
    std::vector<LayoutCase> cases = {
        {"grey 1: pixels 1,0,1,1,0,0,0,0,0,1 with the first in the low bit",
         spec(10, PNG_COLOR_TYPE_GRAY, 1, {0b10110000, 0b01000000}),
         vex::kPixelGrey1,
         {0x0D, 0x02}},
        {"grey 2: pixels 3,0,2", spec(3, PNG_COLOR_TYPE_GRAY, 2, {0b11001000}), vex::kPixelGrey2, {0x23}},
        {"grey 4: pixels 1,A,F",
         spec(3, PNG_COLOR_TYPE_GRAY, 4, {0x1A, 0xF0}),
         vex::kPixelGrey4,
         {0xA1, 0x0F}},
        {"grey 8", spec(2, PNG_COLOR_TYPE_GRAY, 8, {7, 200}), vex::kPixelGrey8, {7, 200}},
        {"grey 16: little-endian samples",
         spec(2, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD}),
         vex::kPixelGrey16,
         {0x34, 0x12, 0xCD, 0xAB}},
        {"grey and alpha 8",
         spec(2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20, 30, 40}),
         vex::kPixelGreyAlpha8,
         {10, 20, 30, 40}},
        {"grey and alpha 16",
         spec(1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {1, 2, 3, 4}),
         vex::kPixelGreyAlpha16,
         {2, 1, 4, 3}},
        {"RGB 8 as B, G, R",
         spec(2, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}),
         vex::kPixelBGR8,
         {3, 2, 1, 6, 5, 4}},
        {"RGB 16 as little-endian B, G, R",
         spec(1, PNG_COLOR_TYPE_RGB, 16, {1, 2, 3, 4, 5, 6}),
         vex::kPixelBGR16,
         {6, 5, 4, 3, 2, 1}},
        {"RGBA 8 as B, G, R, A",
         spec(1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4}),
         vex::kPixelBGRA8,
         {3, 2, 1, 4}},
        {"RGBA 16 as little-endian B, G, R, A",
         spec(1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {1, 2, 3, 4, 5, 6, 7, 8}),
         vex::kPixelBGRA16,
         {6, 5, 4, 3, 2, 1, 8, 7}},
    };
    // The palette is red, green, blue, so indices 0,1,2 come out as B,G,R 0,0,255 / 0,255,0 /
    // 255,0,0. The tRNS entries leave no alpha in the decoded BGR8 row.
    LayoutCase palette8{"palette 8 with tRNS: opaque B, G, R",
                        spec(3, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2}),
                        vex::kPixelBGR8,
                        {0, 0, 255, 0, 255, 0, 255, 0, 0}};
    palette8.spec.palette = threeColours;
    palette8.spec.transparency = {0, 128};
    cases.push_back(palette8);
    // Indices 1,0,1 into (10,20,30) and (40,50,60) give B,G,R 60,50,40 then 30,20,10.
    LayoutCase palette1{"palette 1: pixels 1,0,1",
                        spec(3, PNG_COLOR_TYPE_PALETTE, 1, {0b10100000}),
                        vex::kPixelBGR8,
                        {60, 50, 40, 30, 20, 10, 60, 50, 40}};
    palette1.spec.palette = {10, 20, 30, 40, 50, 60};
    cases.push_back(palette1);
    // The byte 0x21 holds index 2 (blue) in its high nibble, then index 1 (green). The result is
    // B,G,R 255,0,0 then 0,255,0.
    LayoutCase palette4{"palette 4: pixels 2,1",
                        spec(2, PNG_COLOR_TYPE_PALETTE, 4, {0x21}),
                        vex::kPixelBGR8,
                        {255, 0, 0, 0, 255, 0}};
    palette4.spec.palette = threeColours;
    cases.push_back(palette4);
    return cases;
}

// Each case is written by libpng, so the decoder is checked against files it did not write itself.
TEST(PngCodec, EveryColourTypeAndDepthDecodesToItsFormat)
{
    for (const LayoutCase& c : LayoutCases()) {
        const Bytes file = MakePng(c.spec);
        ASSERT_FALSE(file.empty()) << c.name;
        const Decoded decoded = DecodeBytes(codec, file);
        ASSERT_TRUE(decoded.ok) << c.name << ": " << decoded.message;
        EXPECT_EQ(decoded.info.GetFormat().GetId(), c.format) << c.name;
        EXPECT_EQ(decoded.info.GetWidth(), int32_t(c.spec.width)) << c.name;
        ASSERT_EQ(decoded.rows.size(), 1u) << c.name;
        EXPECT_EQ(decoded.rows[0], c.row) << c.name;
        // Formats with alpha must report unassociated alpha; the rest report that nothing is
        // stated. Palette files with tRNS decode to BGR8, so they fall in the second group.
        const int32_t expectedAlpha = decoded.info.GetFormat().HasAlpha() ? int32_t{AlphaKindUnassociated}
                                                                          : int32_t{AlphaKindNotStated};
        EXPECT_EQ(decoded.info.GetAlphaKind(), expectedAlpha) << c.name;
    }
}

// Interlacing changes only how pixels are stored, so both files built from the same rows must
// decode identically.
TEST(PngCodec, InterlacedFilesDecodeLikePlainOnes)
{
    const struct {
        int colorType;
        int bitDepth;
        // Byte counts for 13 pixels: 13 one-bit samples fill 2 bytes, 13 four-bit indices fill 7
        // (52 bits, rounded up), RGB 16 takes 13 × 6 = 78, and RGBA 8 takes 13 × 4 = 52.
        size_t rowBytes;  // for a width of 13
    } cases[] = {
        {PNG_COLOR_TYPE_GRAY, 1, 2},
        {PNG_COLOR_TYPE_PALETTE, 4, 7},
        {PNG_COLOR_TYPE_RGB, 16, 78},
        {PNG_COLOR_TYPE_RGB_ALPHA, 8, 52},
    };
    for (const auto& c : cases) {
        PngSpec spec;
        spec.width = 13;
        spec.height = 11;
        spec.colorType = c.colorType;
        spec.bitDepth = c.bitDepth;
        // The seed colorType * 100 + bitDepth gives each case its own rows.
        spec.rows =
            RandomRows(spec.height, c.rowBytes, static_cast<uint32_t>(c.colorType * 100 + c.bitDepth));
        // 48 bytes make 16 palette colours, one for each value a 4-bit index can hold, so random
        // indices always find an entry.
        if (c.colorType == PNG_COLOR_TYPE_PALETTE)
            spec.palette = RandomBytes(48, 9);
        const Decoded plain = DecodeBytes(codec, MakePng(spec));
        spec.interlaced = true;
        const Decoded interlaced = DecodeBytes(codec, MakePng(spec));
        ASSERT_TRUE(plain.ok && interlaced.ok) << plain.message << interlaced.message;
        EXPECT_EQ(interlaced.rows, plain.rows) << "colour type " << c.colorType << ", depth " << c.bitDepth;
        EXPECT_EQ(interlaced.info.GetFormat(), plain.info.GetFormat());
    }
}

// pHYs counts pixels per metre, so dpi is value × 0.0254. 2835 gives about 72, 11811 about 300,
// and 5000 gives 127. With no chunk, or when both axes come to zero, the default of 96 applies.
TEST(PngCodec, ResolutionComesFromPhysWhateverItsUnit)
{
    const struct {
        std::optional<std::array<uint32_t, 2>> phys;
        int unit;
        double x;
        double y;
    } cases[] = {
        {std::nullopt, 1, 96, 96},
        {std::array<uint32_t, 2>{2835, 2835}, 1, 72, 72},
        {std::array<uint32_t, 2>{11811, 11811}, 1, 300, 300},
        // An aspect ratio alone ends at the default.
        {std::array<uint32_t, 2>{1, 1}, 0, 96, 96},
        // An axis that comes to zero takes the other's value.
        {std::array<uint32_t, 2>{11811, 0}, 1, 300, 300},
        {std::array<uint32_t, 2>{5000, 2835}, 0, 127, 72},
    };
    // Each file is a single grey pixel, so only the pHYs chunk varies between cases.
    for (const auto& c : cases) {
        PngSpec spec;
        spec.rows = {{0}};
        spec.phys = c.phys;
        spec.physUnit = c.unit;
        const Decoded decoded = DecodeBytes(codec, MakePng(spec));
        ASSERT_TRUE(decoded.ok) << decoded.message;
        EXPECT_EQ(decoded.info.GetXResolution(), c.x);
        EXPECT_EQ(decoded.info.GetYResolution(), c.y);
    }
}

// The name is checked along with the bytes, because iCCP stores both.
TEST(PngCodec, EmbeddedProfileIsReadWithItsName)
{
    PngSpec spec;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    spec.rows = {{1, 2, 3}};
    spec.icc = MakeIccProfile(false);
    spec.iccName = "Display";
    Bytes file = MakePng(spec);
    // The decoder is opened directly rather than through DecodeBytes, so the info can be read
    // before Close.
    vex::VexFilePtr handle(BytesFile::Create(file));
    auto decoder = codec.CreateDecoderFor(handle.get());
    ASSERT_TRUE(decoder->Open()) << GetLastReportMessage();
    ASSERT_TRUE(decoder->GetInfo()->HasIccProfile());
    EXPECT_EQ(decoder->GetInfo()->GetIccProfile()->data, spec.icc);
    EXPECT_EQ(decoder->GetInfo()->GetIccName(), "Display");
    decoder->Close();
}

// All cases run at 300 dpi with a profile. Per the table, the profile comes back only for formats
// without alpha. kPixelRGB8 is the one format whose decoded format differs from the written one.
TEST(PngCodec, EveryWritableFormatRoundTripsByteForByte)
{
    const Bytes rgbProfile = MakeIccProfile(false);
    const Bytes greyProfile = MakeIccProfile(true);
    const struct {
        int format;
        int decodedFormat;
        const Bytes* profile;  // embedded where the profile suits the pixels
        bool profileKept;
    } cases[] = {
        {vex::kPixelGrey8, vex::kPixelGrey8, &greyProfile, true},
        {vex::kPixelGrey16, vex::kPixelGrey16, &greyProfile, true},
        {vex::kPixelGreyAlpha8, vex::kPixelGreyAlpha8, &greyProfile, false},
        {vex::kPixelGreyAlpha16, vex::kPixelGreyAlpha16, &greyProfile, false},
        {vex::kPixelRGB8, vex::kPixelBGR8, &rgbProfile, true},
        {vex::kPixelBGR8, vex::kPixelBGR8, &rgbProfile, true},
        {vex::kPixelBGRA8, vex::kPixelBGRA8, &rgbProfile, false},
        {vex::kPixelBGR16, vex::kPixelBGR16, &rgbProfile, true},
        {vex::kPixelBGRA16, vex::kPixelBGRA16, &rgbProfile, false},
    };
    for (const auto& c : cases) {
        const vex::PixelFormat format(c.format);
        ImageInfo info = Description(7, 5, format, 300.0);
        info.SetIccProfile(c.profile->data(), c.profile->size(), "Round trip");
        const std::vector<Bytes> rows =
            RandomRows(5, size_t(7) * size_t(format.GetBytesPerPixel()), static_cast<uint32_t>(c.format));
        Bytes file;
        ASSERT_TRUE(EncodeRows(codec, info, rows, format, file))
            << "format " << c.format << ": " << GetLastReportMessage();

        // pHYs data is 9 bytes: two big-endian 32-bit counts and a unit byte. 300 dpi is 300 /
        // 0.0254 ≈ 11811 per metre, and unit 1 means metres.
        const Bytes phys = PngChunkData(file, "pHYs");
        ASSERT_EQ(phys.size(), 9u);
        EXPECT_EQ(ReadBE32(phys, 0), 11811u);
        EXPECT_EQ(ReadBE32(phys, 4), 11811u);
        EXPECT_EQ(phys[8], 1);

        const Decoded decoded = DecodeBytes(codec, file);
        ASSERT_TRUE(decoded.ok) << decoded.message;
        EXPECT_EQ(decoded.info.GetFormat().GetId(), c.decodedFormat) << "format " << c.format;
        EXPECT_EQ(decoded.info.GetXResolution(), 300.0);
        EXPECT_EQ(decoded.info.GetYResolution(), 300.0);
        EXPECT_EQ(decoded.info.HasIccProfile(), c.profileKept) << "format " << c.format;
        if (c.profileKept && decoded.info.HasIccProfile()) {
            EXPECT_EQ(decoded.info.GetIccProfile()->data, *c.profile) << "format " << c.format;
        }

        // RGB8 comes back as BGR8, so the expected rows swap the first and third byte of each
        // pixel.
        std::vector<Bytes> expected = rows;
        if (c.format == vex::kPixelRGB8) {
            for (Bytes& row : expected)
                for (size_t i = 0; i + 2 < row.size(); i += 3)
                    std::swap(row[i], row[i + 2]);
        }
        EXPECT_EQ(decoded.rows, expected) << "format " << c.format;
    }
}

TEST(PngCodec, FilesStoreSamplesInPngOrder)
{
    // The image data of a one-pixel file is a filter byte and the pixel
    // itself (every filter leaves a lone first-row pixel as it is): PNG
    // stores big-endian R, G, B, A.
    const vex::PixelFormat format(vex::kPixelBGRA16);
    Bytes file;
    ASSERT_TRUE(EncodeRows(codec, Description(1, 1, format), {{1, 2, 3, 4, 5, 6, 7, 8}}, format, file));
    const Bytes compressed = PngChunkData(file, "IDAT");
    // 9 bytes is one filter byte plus 8 bytes for a single 16-bit RGBA pixel.
    Bytes raw(9);
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, compressed.data(), compressed.size()), Z_OK);
    ASSERT_EQ(rawSize, 9u);
    // Read little-endian, the input is B 0x0201, G 0x0403, R 0x0605, A 0x0807. In PNG order,
    // big-endian R,G,B,A, that gives 06 05 04 03 02 01 08 07.
    EXPECT_EQ(Bytes(raw.begin() + 1, raw.end()), Bytes({6, 5, 4, 3, 2, 1, 8, 7}));
}

TEST(PngCodec, RowsWithoutAlphaInFourBytesAreWrittenAsColour)
{
    // 32-bit colour with an unused byte is no format of the encoder: the
    // frame picks the nearest one before rows reach it.
    const vex::PixelFormat* formats = PngEncoderFormats();
    for (int i = 0; i < PngEncoderFormatCount(); ++i)
        EXPECT_FALSE(formats[i].IsId(vex::kPixelBGRX8));
    // The fourth byte of each pixel is the unused one. Decoding as BGR8 must show that it is
    // dropped, not taken as alpha.
    const std::vector<Bytes> rows = {{1, 2, 3, 0, 4, 5, 6, 0}};
    Bytes file;
    ASSERT_TRUE(EncodeRows(codec, Description(2, 1, vex::kPixelBGRX8), rows, vex::kPixelBGRX8, file));
    const Decoded decoded = DecodeBytes(codec, file, vex::kPixelBGR8);
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.rows[0], Bytes({1, 2, 3, 4, 5, 6}));
}

// The first table checks only the mapping. The files below check that the mapped level really
// reaches zlib.
TEST(PngCodec, CompressionLevelOutsideZeroToNineWritesWithLevelOne)
{
    const struct {
        int stored;
        int used;
    } cases[] = {{-1, 1}, {0, 0}, {1, 1}, {6, 6}, {9, 9}, {10, 1}, {12, 1}, {INT_MIN, 1}, {INT_MAX, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(EffectivePngCompressionLevel(c.stored), c.used) << c.stored;

    // The zlib header of the image data tells the level band it was written with.
    CompressionLevelGuard guard;
    // data[1] is the zlib FLG byte, and its top two bits hold the level band. Stored 12 maps to
    // level 1, band 0. Stored -1 also maps to 1; had -1 reached zlib as its default, level 6 would
    // have given band 2.
    const struct {
        int stored;
        int levelBand;  // 0: fastest (levels 0 and 1), 3: best (7 to 9)
    } files[] = {{12, 0}, {-1, 0}, {9, 3}};
    for (const auto& f : files) {
        SetPngCompressionLevel(f.stored);
        Bytes file;
        const std::vector<Bytes> rows = RandomRows(8, 8, 3);
        ASSERT_TRUE(EncodeRows(codec, Description(8, 8, vex::kPixelGrey8), rows, vex::kPixelGrey8, file))
            << f.stored;
        const Bytes data = PngChunkData(file, "IDAT");
        ASSERT_GE(data.size(), 2u);
        EXPECT_EQ(data[1] >> 6, f.levelBand) << f.stored;
    }
}

TEST(PngCodec, ProfileTheLibraryRejectsIsLeftOutAndTheImageWritten)
{
    // Colour management reads this profile, but its rendering intent is
    // beyond what the PNG library accepts.
    Bytes profile = MakeIccProfile(false);
    // Byte 64 of an ICC header is the big-endian rendering intent. Only that field is changed.
    StoreBE32(profile, 64, 0x10000);
    ImageInfo info = Description(2, 1, vex::kPixelBGR8);
    info.SetIccProfile(profile.data(), profile.size(), "Odd");
    Bytes file;
    ASSERT_TRUE(EncodeRows(codec, info, {{1, 2, 3, 4, 5, 6}}, vex::kPixelBGR8, file))
        << GetLastReportMessage();
    EXPECT_FALSE(FindPngChunk(file, "iCCP").has_value());
    const Decoded decoded = DecodeBytes(codec, file);
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_FALSE(decoded.info.HasIccProfile());
    EXPECT_EQ(decoded.rows[0], Bytes({1, 2, 3, 4, 5, 6}));
}

// The complete file is written first to learn its size. The limits then range from no bytes at all
// to all but the last one: 20 ends inside IHDR, size - 13 loses the last byte before the 12-byte
// IEND, and size - 1 loses IEND's final CRC byte.
TEST(PngCodec, FullDiskFailsTheWriteWithTheLibraryMessage)
{
    const std::vector<Bytes> rows = RandomRows(16, 16 * 3, 5);
    const ImageInfo info = Description(16, 16, vex::kPixelBGR8);
    Bytes complete;
    ASSERT_TRUE(EncodeRows(codec, info, rows, vex::kPixelBGR8, complete));
    for (int64_t limit : {int64_t{0}, int64_t{20}, int64_t{45}, int64_t(complete.size()) - 13,
                          int64_t(complete.size()) - 1}) {
        Bytes output;
        auto encoder = codec.CreateEncoder();
        // Clearing first makes sure the message checked comes from this encode, not an earlier
        // test.
        ClearLastReportMessage();
        bool ok = encoder->Open(BytesFile::Create(output, limit), info);
        // Writing stops at the first failed line.
        for (int32_t y = 0; ok && y < 16; ++y) {
            Bytes row = rows[size_t(y)];
            ok = encoder->WriteLine(LineBuffer(16, vex::kPixelBGR8, row.data()));
        }
        // Close runs even after a failed write, and it comes before `&&` so that short-circuiting
        // cannot skip it. A failure at any step leaves ok false.
        ok = encoder->Close() && ok;
        EXPECT_FALSE(ok) << "limit " << limit;
        EXPECT_EQ(GetLastReportMessage(), "File write error (disk full?)") << "limit " << limit;
    }
}

// Only one of the three declared rows is written, so Close must fail, and the file must not end
// with IEND.
TEST(PngCodec, FileWithoutItsLastRowIsNotReportedAsComplete)
{
    Bytes output;
    auto encoder = codec.CreateEncoder();
    ASSERT_TRUE(encoder->Open(BytesFile::Create(output), Description(2, 3, vex::kPixelGrey8)));
    Bytes row = {1, 2};
    ASSERT_TRUE(encoder->WriteLine(LineBuffer(2, vex::kPixelGrey8, row.data())));
    EXPECT_FALSE(encoder->Close());
    EXPECT_FALSE(FindPngChunk(output, "IEND").has_value());
}

// Probing must also put the file position back at 0, so that Open can read the signature again.
TEST(PngCodec, ProbingChecksTheWholeSignature)
{
    PngSpec spec;
    spec.rows = {{0}};
    const Bytes valid = MakePng(spec);
    Bytes wrong = valid;
    // Flipping a bit in the last of the 8 signature bytes shows that probing compares all of them.
    // The 7-byte prefix shows that a short file is refused rather than over-read.
    wrong[7] ^= 1;
    const struct {
        Bytes file;
        bool accepted;
    } cases[] = {{valid, true}, {wrong, false}, {Bytes(valid.begin(), valid.begin() + 7), false}};
    for (const auto& c : cases) {
        Bytes bytes = c.file;
        vex::VexFilePtr file(BytesFile::Create(bytes));
        auto decoder = codec.CreateDecoderFor(file.get());
        EXPECT_EQ(decoder->Test(), c.accepted);
        EXPECT_EQ(file->Tell(), 0);
    }
}

TEST(PngCodec, BrokenFilesFailWithAReport)
{
    PngSpec spec = PngLayout(40, 30, PNG_COLOR_TYPE_RGB, 8);
    spec.rows = RandomRows(30, 120, 11);
    const Bytes valid = MakePng(spec);
    spec.interlaced = true;
    const Bytes interlaced = MakePng(spec);

    Bytes badSignature = valid;
    badSignature[1] = 'Q';
    Bytes badHeaderCrc = valid;
    // IHDR's offset points at its length field, and +8 skips the length and type. The data is 13
    // bytes, so +8+13 is the first CRC byte.
    badHeaderCrc[*FindPngChunk(valid, "IHDR") + 8 + 13] ^= 0xFF;
    Bytes badDepth = valid;
    // +8+8 is the bit depth, after the 4-byte width and height. The CRC is recomputed so that only
    // the depth is wrong.
    badDepth[*FindPngChunk(valid, "IHDR") + 8 + 8] = 4;  // RGB has no 4-bit depth
    FixPngChunkCrc(badDepth, *FindPngChunk(valid, "IHDR"));
    // Both files share the spec up to the interlace flag and put the same chunks before IDAT, so
    // one offset serves both. idat + 60 keeps IDAT's 8-byte header and 52 bytes of compressed
    // data.
    const size_t idat = *FindPngChunk(valid, "IDAT");

    const struct {
        const char* name;
        Bytes file;
        const char* message;  // null: any report
    } cases[] = {
        {"seven bytes", Bytes(valid.begin(), valid.begin() + 7), "The end of the file is missing."},
        {"wrong signature", badSignature, "Unknown header"},
        {"damaged header", badHeaderCrc, nullptr},
        {"impossible depth", badDepth, nullptr},
        {"cut inside the header", Bytes(valid.begin(), valid.begin() + 20),
         "The end of the file is missing."},
        {"cut inside the image data",
         Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(idat + 60)),
         "The end of the file is missing."},
        {"interlaced, cut inside the image data",
         Bytes(interlaced.begin(), interlaced.begin() + static_cast<std::ptrdiff_t>(idat + 60)),
         "The end of the file is missing."},
    };
    // Cases with a null message accept any report, as long as it is not empty.
    for (const auto& c : cases) {
        const Decoded decoded = DecodeBytes(codec, c.file);
        EXPECT_FALSE(decoded.ok) << c.name;
        if (c.message != nullptr)
            EXPECT_EQ(decoded.message, c.message) << c.name;
        else
            EXPECT_FALSE(decoded.message.empty()) << c.name;
    }
}

TEST(PngCodec, HugeImagesAreRefusedBeforeAllocating)
{
    // The budget is 1 MiB. A 30000 × 30000 interlaced RGB8 image needs about 2.7 GB held whole.
    // One row of 0x7FFFFFFF RGB pixels is already about 6.4 GB.
    ScopedDecoderMemoryBudget budget(1 << 20);
    PngSpec spec = PngLayout(4, 4, PNG_COLOR_TYPE_RGB, 8);
    spec.rows = RandomRows(4, 12, 1);
    const Bytes plain = MakePng(spec);
    spec.interlaced = true;
    const Bytes interlaced = MakePng(spec);

    // Interlaced images are held whole; plain ones a few rows at a time.
    EXPECT_EQ(DecodeBytes(codec, WithPngSize(interlaced, 30000, 30000)).message, "Not enough memory");
    EXPECT_EQ(DecodeBytes(codec, WithPngSize(plain, 0x7FFFFFFF, 2)).message, "Not enough memory");

    // A tall plain image needs no more than its rows: it opens, and fails
    // only where its data runs out.
    Bytes tall = WithPngSize(plain, 4, 1000000);
    vex::VexFilePtr file(BytesFile::Create(tall));
    auto decoder = codec.CreateDecoderFor(file.get());
    ASSERT_TRUE(decoder->Open()) << GetLastReportMessage();
    EXPECT_EQ(decoder->GetInfo()->GetHeight(), 1000000);
    decoder->Close();
}

// The file holds 9 bytes per row. A grey8 line of 3 pixels has only 3, so the copy is refused; a
// BGR8 line of 3 pixels matches.
TEST(PngCodec, RowIsOnlyCopiedIntoALineOfTheSameLength)
{
    PngSpec spec;
    spec.width = 3;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    spec.rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    Bytes file = MakePng(spec);
    vex::VexFilePtr handle(BytesFile::Create(file));
    auto decoder = codec.CreateDecoderFor(handle.get());
    ASSERT_TRUE(decoder->Open());
    LineBuffer shortLine(3, vex::kPixelGrey8);
    EXPECT_FALSE(decoder->ReadRow(0, shortLine));
    LineBuffer line(3, vex::kPixelBGR8);
    EXPECT_TRUE(decoder->ReadRow(0, line));
    // RGB 1,2,3 | 4,5,6 | 7,8,9 arrives as B,G,R, each triple reversed.
    EXPECT_EQ(Bytes(line.GetData(), line.GetData() + 9), Bytes({3, 2, 1, 6, 5, 4, 9, 8, 7}));
    decoder->Close();
}

}  // namespace
