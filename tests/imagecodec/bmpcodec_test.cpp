// BMP files: hand-made files of every accepted layout, malformed files, the
// run-length decoder's bounds, and round trips through the encoder.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "bmp_test_files.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/memorybudget.h"

namespace {

using namespace codectest;

// One const codec serves every test; each test gets its own decoder or encoder from it.
const BmpCodec codec;

// One hand-made file with the format the decoder must report, the rows it must produce and the
// alpha kind, which defaults to AlphaKindNotStated.
struct LayoutCase {
    const char* name;
    BmpFields fields;
    int expectedFormat;
    // Handed to DecodeBytes so paletted images can be compared as colours, as most of the cases
    // below do.
    int rowFormat;            // the rows are compared in this format
    std::vector<Bytes> rows;  // top row first
    int32_t alphaKind = AlphaKindNotStated;
};

std::vector<LayoutCase> LayoutCases()
{
    std::vector<LayoutCase> cases;
    {
        // Entry 0 is blue and entry 1 green (bytes are B, G, R). The bits 1, 0, 1 from the top of
        // the byte pick green, blue, green; the row is padded to 4 bytes.
        LayoutCase c{"1 bit: first pixel in the high bit", {}, vex::kPixelPalette1, vex::kPixelBGR8, {}};
        c.fields.width = 3;
        c.fields.bits = 1;
        c.fields.palette = {255, 0, 0, 0, 0, 255, 0, 0};
        c.fields.pixels = {0b10100000, 0, 0, 0};
        c.rows = {{0, 255, 0, 255, 0, 0, 0, 255, 0}};
        cases.push_back(c);
    }
    {
        // Pixel 0 is the high nibble of 0x10, index 1 (40, 50, 60); pixel 1 is index 0; pixel 2 is
        // index 15, past colorsUsed = 2, so it comes out 0, 0, 0.
        LayoutCase c{"4 bits: index beyond the two given colours reads black",
                     {},
                     vex::kPixelPalette4,
                     vex::kPixelBGR8,
                     {}};
        c.fields.width = 3;
        c.fields.bits = 4;
        c.fields.colorsUsed = 2;
        c.fields.palette = {10, 20, 30, 0, 40, 50, 60, 0};
        c.fields.pixels = {0x10, 0xF0, 0, 0};
        c.rows = {{40, 50, 60, 10, 20, 30, 0, 0, 0}};
        cases.push_back(c);
    }
    {
        // Indices read straight as grey levels: 7 and 200.
        LayoutCase c{"8 bits with the grey ramp is grey", {}, vex::kPixelGrey8, vex::kPixelGrey8, {}};
        c.fields.width = 2;
        c.fields.bits = 8;
        c.fields.palette = GreyRampPalette();
        c.fields.pixels = {7, 200, 0, 0};
        c.rows = {{7, 200}};
        cases.push_back(c);
    }
    {
        LayoutCase c{
            "8 bits with one entry off the ramp is paletted", {}, vex::kPixelPalette8, vex::kPixelBGR8, {}};
        c.fields.width = 2;
        c.fields.bits = 8;
        c.fields.palette = GreyRampPalette();
        // Byte 36 is the blue byte of entry 9, so that entry becomes 99, 9, 9 and the palette is
        // no longer grey.
        c.fields.palette[4 * 9] = 99;
        c.fields.pixels = {9, 200, 0, 0};
        c.rows = {{99, 9, 9, 200, 200, 200}};
        cases.push_back(c);
    }
    {
        LayoutCase c{
            "8 bits behind a 12-byte header: 3-byte entries", {}, vex::kPixelPalette8, vex::kPixelBGR8, {}};
        c.fields.headerSize = 12;
        c.fields.width = 2;
        c.fields.bits = 8;
        for (int i = 0; i < 256; ++i)
            c.fields.palette.insert(c.fields.palette.end(), {uint8_t(i), uint8_t(255 - i), 3});
        c.fields.pixels = {0, 255, 0, 0};
        c.rows = {{0, 255, 3, 255, 0, 3}};
        cases.push_back(c);
    }
    {
        LayoutCase c{"16 bits without bit fields is opaque 555", {}, vex::kPixelRgb555, vex::kPixelBGRA8, {}};
        c.fields.width = 2;
        c.fields.bits = 16;
        // 0xFFFF fills all three 5-bit fields and reads white; 0x7C00 fills only red. The top bit
        // is ignored and alpha reads 255.
        c.fields.pixels = {0xFF, 0xFF, 0x00, 0x7C};
        c.rows = {{255, 255, 255, 255, 0, 0, 255, 255}};
        cases.push_back(c);
    }
    {
        LayoutCase c{"16 bits with 565 bit fields", {}, vex::kPixelRgb565, vex::kPixelBGR8, {}};
        c.fields.bits = 16;
        c.fields.compression = 3;
        c.fields.masks = {0xF800, 0x07E0, 0x001F};
        // 0x07E0 is the whole green field of 565, so the pixel reads pure green.
        c.fields.pixels = {0xE0, 0x07, 0, 0};
        c.rows = {{0, 255, 0}};
        cases.push_back(c);
    }
    {
        LayoutCase c{"16 bits, 56-byte header, 1555 masks",
                     {},
                     vex::kPixelArgb1555,
                     vex::kPixelBGRA8,
                     {},
                     AlphaKindUnassociated};
        c.fields.headerSize = 56;
        c.fields.width = 2;
        c.fields.bits = 16;
        c.fields.masks = {0x7C00, 0x03E0, 0x001F, 0x8000};
        // 0x7C00 is red with the alpha bit clear (alpha 0); 0x801F is blue with it set (alpha
        // 255). The compression stays 0, yet the masks after the 56-byte header still choose the
        // layout.
        c.fields.pixels = {0x00, 0x7C, 0x1F, 0x80};
        c.rows = {{0, 0, 255, 0, 255, 0, 0, 255}};
        cases.push_back(c);
    }
    {
        LayoutCase c{"16 bits, 56-byte header, 4444 masks: alpha nibble inverted",
                     {},
                     vex::kPixelArgb4444,
                     vex::kPixelBGRA8,
                     {},
                     AlphaKindUnassociated};
        c.fields.headerSize = 56;
        c.fields.bits = 16;
        c.fields.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
        // 0x0F00 is full red with an alpha nibble of 0, which reads as 255.
        c.fields.pixels = {0x00, 0x0F, 0, 0};
        c.rows = {{0, 0, 255, 255}};
        cases.push_back(c);
    }
    {
        LayoutCase c{"24 bits, bottom-up", {}, vex::kPixelBGR8, vex::kPixelBGR8, {}};
        c.fields.width = 2;
        c.fields.height = 2;
        // Each 6-byte row is padded to 8. The first stored row is the bottom one, so it is
        // expected second.
        c.fields.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
        c.rows = {{7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6}};
        cases.push_back(c);
    }
    {
        LayoutCase c{"24 bits, negative height is top-down", {}, vex::kPixelBGR8, vex::kPixelBGR8, {}};
        c.fields.width = 2;
        c.fields.height = -2;
        c.fields.pixels = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
        c.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
        cases.push_back(c);
    }
    {
        LayoutCase c{
            "32 bits, 40-byte header, fourth bytes zero: opaque", {}, vex::kPixelBGRX8, vex::kPixelBGRA8, {}};
        c.fields.width = 2;
        c.fields.bits = 32;
        // Every fourth byte is zero, so the format is BGRX and alpha reads 255.
        c.fields.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
        c.rows = {{1, 2, 3, 255, 4, 5, 6, 255}};
        cases.push_back(c);
    }
    {
        LayoutCase c{"32 bits, 40-byte header with alpha bytes keeps them",
                     {},
                     vex::kPixelBGRA8,
                     vex::kPixelBGRA8,
                     {},
                     AlphaKindUnassociated};
        c.fields.width = 2;
        c.fields.bits = 32;
        // One non-zero fourth byte makes the format BGRA, and each alpha byte, the 0 included, is
        // kept.
        c.fields.pixels = {1, 2, 3, 0, 4, 5, 6, 128};
        c.rows = {{1, 2, 3, 0, 4, 5, 6, 128}};
        cases.push_back(c);
    }
    {
        LayoutCase c{
            "32 bits, 56-byte header, RGB in the top bytes", {}, vex::kPixelBGRX8, vex::kPixelBGR8, {}};
        c.fields.headerSize = 56;
        c.fields.bits = 32;
        c.fields.compression = 3;
        c.fields.masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0};
        // Read little-endian the pixel is 0x03020199: red 3, green 2, blue 1, and the low byte
        // 0x99 is dropped.
        c.fields.pixels = {0x99, 1, 2, 3};
        c.rows = {{1, 2, 3}};
        cases.push_back(c);
    }
    {
        LayoutCase c{"RLE8: run 3 x 5 then end of line fills the bottom row",
                     {},
                     vex::kPixelPalette8,
                     vex::kPixelPalette8,
                     {}};
        c.fields.width = 4;
        c.fields.height = 2;
        c.fields.bits = 8;
        c.fields.compression = 1;
        c.fields.colorsUsed = 2;
        c.fields.palette = {0, 0, 0, 0, 1, 2, 3, 0};
        // Three pixels of 5, then a line end, fill the bottom row; a literal of three (padded to
        // an even length) fills the top; then the end-of-bitmap escape. The rows are compared as
        // indices.
        c.fields.pixels = {3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1};
        c.rows = {{1, 2, 3, 0}, {5, 5, 5, 0}};
        cases.push_back(c);
    }
    return cases;
}

TEST(BmpDecoder, DecodesEveryAcceptedLayout)
{
    for (const LayoutCase& c : LayoutCases()) {
        // Tags each failure with the case's name, since all cases run in one test.
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeBytes(codec, BuildBmp(c.fields), c.rowFormat);
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(d.info.GetFormat().GetId(), c.expectedFormat);
        EXPECT_EQ(d.info.GetAlphaKind(), c.alphaKind);
        EXPECT_EQ(d.rows, c.rows);
    }
}

// 16-bit bit fields: the mask sets of the layouts the decoder knows (or no
// masks at all) choose the format; any other set would decode to wrong
// colours, so it is refused at the header, before the probe accepts the file.
TEST(BmpDecoder, SixteenBitMasksChooseTheLayoutOrAreRefused)
{
    struct Case {
        const char* name;
        uint32_t headerSize;
        uint32_t compression;
        std::vector<uint32_t> masks;
        // Unlike the other fields, this one holds the expected format id rather than bytes for the
        // file.
        int format;  // 0: "Unknown image type"
    };
    const Case cases[] = {
        {"no bit fields", 40, 0, {}, vex::kPixelRgb555},
        {"565 bit fields", 40, 3, {0xF800, 0x07E0, 0x001F}, vex::kPixelRgb565},
        {"555 bit fields", 40, 3, {0x7C00, 0x03E0, 0x001F}, vex::kPixelRgb555},
        {"444 bit fields", 40, 3, {0x0F00, 0x00F0, 0x000F}, vex::kPixelRgb444},
        {"bit fields all zero", 40, 3, {0, 0, 0}, vex::kPixelRgb555},
        {"56-byte header, 565", 56, 3, {0xF800, 0x07E0, 0x001F, 0}, vex::kPixelRgb565},
        {"56-byte header, 1555", 56, 3, {0x7C00, 0x03E0, 0x001F, 0x8000}, vex::kPixelArgb1555},
        {"56-byte header, 555, other alpha", 56, 3, {0x7C00, 0x03E0, 0x001F, 1}, vex::kPixelRgb555},
        {"56-byte header, 4444", 56, 0, {0x0F00, 0x00F0, 0x000F, 0xF000}, vex::kPixelArgb4444},
        {"56-byte header, no masks", 56, 0, {0, 0, 0, 0}, vex::kPixelRgb555},
        {"565 with red and blue swapped", 40, 3, {0x001F, 0x07E0, 0xF800}, 0},
        {"555 with red and blue swapped", 56, 3, {0x001F, 0x03E0, 0x7C00, 0}, 0},
        {"6-6-4 bits", 40, 3, {0xFC00, 0x03F0, 0x000F}, 0},
        {"alpha mask alone", 56, 3, {0, 0, 0, 0x8000}, 0},
        {"565 masks moved into the high half", 40, 3, {0xF8000000, 0x07E00000, 0x001F0000}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BmpFields fields = BmpImage(1, 1, 16, {0x1F, 0xF8, 0, 0});
        fields.headerSize = c.headerSize;
        fields.compression = c.compression;
        fields.masks = c.masks;
        const Bytes file = BuildBmp(fields);
        // The full decode and the probe below each run on their own decoder and their own copy of
        // the bytes, so they are judged apart.
        const Decoded d = DecodeBytes(codec, file);
        Bytes copy = file;
        vex::VexFilePtr handle(BytesFile::Create(copy));
        // Test() is the probe, reading only the headers; rejected masks must fail here as well as
        // in the full decode.
        const bool probed = codec.CreateDecoderFor(handle.get())->Test();
        if (c.format == 0) {
            EXPECT_FALSE(d.ok);
            EXPECT_EQ(d.message, "Unknown image type");
            EXPECT_FALSE(probed);
        } else {
            ASSERT_TRUE(d.ok) << d.message;
            EXPECT_EQ(d.info.GetFormat().GetId(), c.format);
            EXPECT_TRUE(probed);
        }
    }
}

TEST(BmpDecoder, EveryHeaderLevelReportsTheSameFormat)
{
    BmpFields fields;
    fields.width = 2;
    fields.bits = 32;
    fields.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    const Bytes file = BuildBmp(fields);
    // Each level gets a fresh decoder over its own copy, so no level leans on what an earlier one
    // read.
    for (int level : {HeaderLevelInfo, HeaderLevelExtras, HeaderLevelPrepare}) {
        Bytes copy = file;
        vex::VexFilePtr handle(BytesFile::Create(copy));
        auto decoder = codec.CreateDecoderFor(handle.get());
        decoder->ResetInfo();
        ASSERT_TRUE(decoder->ReadHeader(level));
        EXPECT_TRUE(decoder->GetInfo()->GetFormat().IsId(vex::kPixelBGRX8)) << level;
        decoder->Close();
    }
}

TEST(BmpDecoder, HeaderOnlyReadCarriesThePalette)
{
    BmpFields fields;
    fields.bits = 8;
    fields.colorsUsed = 2;
    fields.palette = {10, 20, 30, 0, 40, 50, 60, 0};
    fields.pixels = {1, 0, 0, 0};
    Bytes file = BuildBmp(fields);
    vex::VexFilePtr handle(BytesFile::Create(file));
    ImageInfo info;
    auto decoder = codec.CreateDecoderFor(handle.get());
    decoder->ResetInfo();
    ASSERT_TRUE(decoder->ReadHeader(HeaderLevelInfo));
    const Palette* palette = decoder->GetInfo()->GetPalette();
    ASSERT_NE(palette, nullptr);
    // Entry 1 is B 40, G 50, R 60, packed as ARGB 0xFF, 0x3C, 0x32, 0x28.
    EXPECT_EQ(palette->GetArgbEntries()[1], 0xFF3C3228u);
    // Even the alpha byte is 0 for entries past colorsUsed.
    EXPECT_EQ(palette->GetArgbEntries()[2], 0u);  // beyond the file's entries: black
    decoder->Close();
}

TEST(BmpDecoder, ResolutionFromPixelsPerMetre)
{
    // The expected values are exact whole numbers, so the conversion rounds: 2835 × 0.0254 ≈ 72.01
    // and 11811 × 0.0254 ≈ 299.99; zero falls back to 96.
    const std::pair<uint32_t, double> cases[] = {{2835, 72}, {11811, 300}, {0, 96}};
    for (auto [ppm, dpi] : cases) {
        BmpFields fields;
        fields.pixelsPerMetre = ppm;
        fields.pixels = {0, 0, 0, 0};
        const Decoded d = DecodeBytes(codec, BuildBmp(fields));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.info.GetXResolution(), dpi) << ppm;
        EXPECT_EQ(d.info.GetYResolution(), dpi) << ppm;
    }
}

struct BadFileCase {
    const char* name;
    Bytes file;
    const char* message;
};

std::vector<BadFileCase> BadFiles()
{
    std::vector<BadFileCase> cases;
    // Each case starts from a valid 1×1, 24-bit file whose 4 pixel bytes are 3 bytes of pixel plus
    // 1 of padding; the change is applied before building.
    auto with = [](auto change) {
        BmpFields s;
        s.pixels = {0, 0, 0, 0};
        change(s);
        return BuildBmp(s);
    };
    cases.push_back({"no BM signature",
                     [&] {
                         Bytes b = with([](BmpFields&) {});
                         b[0] = 'X';
                         return b;
                     }(),
                     "Unknown header"});
    // Four bytes end inside the 14-byte file header.
    cases.push_back({"cut inside the file header", Bytes{'B', 'M', 1, 2}, "The end of the file is missing."});
    cases.push_back({"cut inside the info header",
                     [&] {
                         Bytes b = with([](BmpFields&) {});
                         // The info header runs from byte 14 to 54; 30 cuts it in the middle.
                         b.resize(30);
                         return b;
                     }(),
                     "The end of the file is missing."});
    cases.push_back({"header size 64", with([](BmpFields& s) { s.headerSize = 64; }), "Unknown image type"});
    cases.push_back({"2 bits per pixel", with([](BmpFields& s) { s.bits = 2; }), "Unknown image type"});
    cases.push_back({"RLE4", with([](BmpFields& s) {
                         s.bits = 4;
                         s.compression = 2;
                     }),
                     "Unknown image type"});
    // Run length is accepted only at 8 bits.
    cases.push_back({"RLE8 at 24 bits", with([](BmpFields& s) { s.compression = 1; }), "Unknown image type"});
    cases.push_back({"two planes", with([](BmpFields& s) { s.planes = 2; }), "Unknown image type"});
    cases.push_back({"width 0", with([](BmpFields& s) { s.width = 0; }), "Unknown image type"});
    cases.push_back({"negative width", with([](BmpFields& s) { s.width = -3; }), "Unknown image type"});
    // This height has no positive counterpart in 32 bits, so it cannot be turned into a row count.
    cases.push_back({"height -2^31",
                     with([](BmpFields& s) { s.height = std::numeric_limits<int32_t>::min(); }),
                     "Unknown image type"});
    // 100 rows of 300 bytes are claimed and only 4 bytes are given.
    cases.push_back({"pixels missing", with([](BmpFields& s) {
                         s.width = 100;
                         s.height = 100;
                     }),
                     "The end of the file is missing."});
    // The claim is far past any budget, yet the test expects the truncation message rather than
    // "Not enough memory".
    cases.push_back({"huge size claimed by a tiny file", with([](BmpFields& s) {
                         s.width = s.height = std::numeric_limits<int32_t>::max();
                         s.bits = 32;
                     }),
                     "The end of the file is missing."});
    cases.push_back({"pixel data offset beyond the end",
                     [&] {
                         // The headers end at 54; cut at 60, the file stops long before offset
                         // 5000.
                         Bytes b = with([](BmpFields& s) { s.dataOffset = 5000; });
                         b.resize(60);
                         return b;
                     }(),
                     "The end of the file is missing."});
    // The offset is 14 + 56 + 16 = 86, and no pixel bytes follow it.
    cases.push_back({"masks and then nothing",
                     [] {
                         BmpFields s;
                         s.headerSize = 56;
                         s.bits = 16;
                         s.masks = {0x7C00, 0x3E0, 0x1F, 0};
                         return BuildBmp(s);
                     }(),
                     "The end of the file is missing."});
    // The builder ends the file at the data offset when that is within the headers.
    auto twelveByteHeader = [](uint32_t dataOffset, Bytes pixels) {
        BmpFields s;
        s.headerSize = 12;
        s.bits = 8;
        s.dataOffset = dataOffset;
        s.pixels = std::move(pixels);
        return BuildBmp(s);
    };
    // Offset 10 makes the builder cut the file at byte 10 and then append the four pixel bytes, so
    // the 14-byte file ends before the info header.
    cases.push_back({"12-byte header whose palette would start before the file, the file cut there",
                     twelveByteHeader(10, {0, 0, 0, 0}), "The end of the file is missing."});
    // Headers end at 26 and the data starts at 30, leaving no room for the 768 bytes of 3-byte
    // entries; the file is otherwise whole, so damage is reported rather than truncation.
    cases.push_back({"12-byte header whose palette would start before the file, in a whole file",
                     twelveByteHeader(30, {0}), "The file is damaged"});
    cases.push_back({"palette cut short",
                     [] {
                         BmpFields s;
                         s.bits = 8;
                         s.palette = {1, 2, 3, 0};
                         // One 4-byte entry, the data right after it, and no pixel bytes: the file
                         // ends at byte 58.
                         s.dataOffset = 54 + 4;
                         Bytes b = BuildBmp(s);
                         return b;
                     }(),
                     "The end of the file is missing."});
    // No masks are written, so the pixel row stands where the three masks would be read.
    cases.push_back({"32 bits with bit fields after a 40-byte header: first row", with([](BmpFields& s) {
                         s.bits = 32;
                         s.compression = 3;
                     }),
                     "Unknown image type"});
    return cases;
}

TEST(BmpDecoder, MalformedFilesFailWithAClearMessage)
{
    for (const BadFileCase& c : BadFiles()) {
        const Decoded d = DecodeBytes(codec, c.file);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_EQ(d.message, c.message) << c.name;
    }
}

// Run-length data that tries to write outside the image.
TEST(BmpDecoder, RunLengthDataStaysInsideTheImage)
{
    struct Case {
        const char* name;
        Bytes data;
        bool ok;
        std::vector<Bytes> rows;  // top row first; width 2, height 2
    };
    // All cases decode a 2×2, 8-bit image; rows read straight as grey levels. Runs and literals
    // are clipped to the row, moves past the right edge drop pixels, and a move or line end past
    // the top ends the image without error. Only a stream that runs out fails.
    const Case cases[] = {
        {"run longer than the row", {255, 7, 0, 1}, true, {{0, 0}, {7, 7}}},
        {"literal longer than the row", {0, 5, 1, 2, 3, 4, 5, 0, 0, 1}, true, {{0, 0}, {1, 2}}},
        {"move far right, then a run", {0, 2, 200, 0, 3, 9, 0, 1}, true, {{0, 0}, {0, 0}}},
        {"move past the top ends the image", {0, 2, 0, 250, 4, 9, 0, 1}, true, {{0, 0}, {0, 0}}},
        {"move onto the last row, then a run", {0, 2, 1, 1, 4, 9, 0, 1}, true, {{0, 9}, {0, 0}}},
        {"more line ends than rows", {0, 0, 0, 0, 0, 0, 0, 0, 2, 8}, true, {{0, 0}, {0, 0}}},
        {"stream ends without end of bitmap", {2, 4}, false, {}},
        {"literal cut short", {0, 9, 1}, false, {}},
    };
    for (const Case& c : cases) {
        BmpFields fields = BmpImage(2, 2, 8, c.data);
        fields.compression = 1;
        fields.palette = GreyRampPalette();
        const Decoded d = DecodeBytes(codec, BuildBmp(fields));
        EXPECT_EQ(d.ok, c.ok) << c.name << ": " << d.message;
        if (c.ok)
            EXPECT_EQ(d.rows, c.rows) << c.name;
        else
            EXPECT_EQ(d.message, "The end of the file is missing.") << c.name;
    }
}

TEST(BmpDecoder, RunLengthImageMustFitTheMemoryBudget)
{
    // 1 << 20 is 1 MiB.
    ScopedDecoderMemoryBudget budget(1 << 20);
    // 60000 × 60000 one-byte pixels is 3.6 × 10⁹ bytes. The data {0, 1} is a complete stream (end
    // of bitmap), so the only failure left is memory.
    BmpFields fields = BmpImage(60000, 60000, 8, {0, 1});
    fields.compression = 1;
    fields.palette = GreyRampPalette();
    const Decoded d = DecodeBytes(codec, BuildBmp(fields));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.message, "Not enough memory");
}

// Uncompressed rows are read one at a time, so only the decoder's row buffer
// stands between a wide image and the budget.
TEST(BmpDecoder, RowMustFitTheMemoryBudget)
{
    // 1000 pixels × 3 bytes = 3000 per row, already a multiple of 4, so there is no padding.
    const Bytes file = BuildBmp(BmpImage(1000, 1, 24, Bytes(3000, 0x5A)));
    // Proves the file itself decodes, so the later failure can only come from the budget.
    ASSERT_TRUE(DecodeBytes(codec, file).ok);
    // One byte short of a single row.
    ScopedDecoderMemoryBudget budget(2999);
    const Decoded d = DecodeBytes(codec, file);
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.message, "Not enough memory");
}

// ---- encoder ----

struct RoundTripCase {
    int format;
    int expectedFormat;
    int32_t alphaKind;
};

TEST(BmpEncoder, RoundTripsEveryWritableFormat)
{
    const RoundTripCase cases[] = {
        {vex::kPixelGrey8, vex::kPixelGrey8, AlphaKindNotStated},
        {vex::kPixelBGR8, vex::kPixelBGR8, AlphaKindNotStated},
        {vex::kPixelBGRX8, vex::kPixelBGRX8, AlphaKindNotStated},
        {vex::kPixelBGRA8, vex::kPixelBGRA8, AlphaKindUnassociated},
    };
    for (const auto& c : cases) {
        const vex::PixelFormat format(c.format);
        const int32_t width = 5, height = 3;
        std::vector<Bytes> rows;
        for (int y = 0; y < height; ++y) {
            // Width × bytes per pixel, with no padding: 15 bytes for BGR8, 20 for the four-byte
            // formats.
            Bytes row(static_cast<size_t>(width * format.GetBytesPerPixel()));
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<uint8_t>(y * 50 + i * 7 + 1);
            // The unused fourth byte is written as 0 and read back as 255.
            if (c.format == vex::kPixelBGRX8)
                for (size_t i = 3; i < row.size(); i += 4)
                    row[i] = 255;
            rows.push_back(row);
        }
        ImageInfo description;
        // Different x and y resolutions show that the two are written and read back separately.
        description.Set(width, height, format, 300, 150);
        Bytes file;
        ASSERT_TRUE(EncodeRows(codec, description, rows, format, file)) << c.format;
        const Decoded d = DecodeBytes(codec, file);
        ASSERT_TRUE(d.ok) << c.format << ": " << d.message;
        EXPECT_EQ(d.info.GetFormat().GetId(), c.expectedFormat);
        EXPECT_EQ(d.info.GetAlphaKind(), c.alphaKind) << c.format;
        EXPECT_EQ(d.info.GetXResolution(), 300);
        EXPECT_EQ(d.info.GetYResolution(), 150);
        EXPECT_EQ(d.rows, rows) << c.format;
    }
}

TEST(BmpEncoder, WritesTheExpectedHeaderAndPaddedBottomUpRows)
{
    ImageInfo description;
    description.Set(3, 2, vex::kPixelBGR8, 300, 300);
    const std::vector<Bytes> rows = {{1, 1, 1, 2, 2, 2, 3, 3, 3}, {4, 4, 4, 5, 5, 5, 6, 6, 6}};
    Bytes file;
    ASSERT_TRUE(EncodeRows(codec, description, rows, vex::kPixelBGR8, file));
    // 9 bytes of pixels padded to 12 per row, two rows, after a 54-byte header.
    ASSERT_EQ(file.size(), 54u + 24u);
    EXPECT_EQ(ReadLE32(file, 2), 78u);   // file size
    EXPECT_EQ(ReadLE32(file, 10), 54u);  // pixel data offset
    // The 40-byte info header.
    EXPECT_EQ(ReadLE32(file, 14), 40u);
    EXPECT_EQ(ReadLE32(file, 22), 2u);  // positive height: bottom-up
    // 24 bits per pixel.
    EXPECT_EQ(ReadLE16(file, 28), 24u);
    EXPECT_EQ(ReadLE32(file, 34), 24u);  // image size
    // 300 dpi written as 11811 pixels per metre.
    EXPECT_EQ(ReadLE32(file, 38), 11811u);
    // No palette colours are counted for 24 bits.
    EXPECT_EQ(ReadLE32(file, 46), 0u);
    // The bottom row comes first, padded to 12 bytes.
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 66), (Bytes{4, 4, 4, 5, 5, 5, 6, 6, 6, 0, 0, 0}));
}

TEST(BmpEncoder, GreyGetsTheIdentityPalette)
{
    ImageInfo description;
    description.Set(1, 1, vex::kPixelGrey8, 72, 72);
    Bytes file;
    ASSERT_TRUE(EncodeRows(codec, description, {{77}}, vex::kPixelGrey8, file));
    // 256 entries of 4 bytes put the data at 54 + 1024 = 1078.
    EXPECT_EQ(ReadLE32(file, 10), 54u + 1024u);
    EXPECT_EQ(ReadLE32(file, 46), 256u);
    // Entry 200 sits at byte 54 + 800 and reads 200, 200, 200, 0.
    EXPECT_EQ(Bytes(file.begin() + 54 + 4 * 200, file.begin() + 54 + 4 * 201), (Bytes{200, 200, 200, 0}));
}

TEST(BmpEncoder, FullDiskIsAWriteError)
{
    ImageInfo description;
    description.Set(4, 4, vex::kPixelBGR8, 72, 72);
    Bytes file;
    auto encoder = codec.CreateEncoder();
    // The limit of 60 leaves room for a 54-byte header but not for one 12-byte padded row on top
    // (66).
    ASSERT_TRUE(encoder->Open(BytesFile::Create(file, 60), description));
    Bytes row(12, 1);
    // Cleared so the message checked comes from this WriteLine alone.
    ClearLastReportMessage();
    EXPECT_FALSE(encoder->WriteLine(LineBuffer(4, vex::kPixelBGR8, row.data())));
    EXPECT_EQ(GetLastReportMessage(), "File write error");
    // After a failed write, Close fails as well.
    EXPECT_FALSE(encoder->Close());
}

}  // namespace
