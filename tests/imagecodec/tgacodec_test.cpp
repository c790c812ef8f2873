// TGA files: hand-made files of every accepted layout, malformed files, and
// round trips through the encoder.
#include <gtest/gtest.h>

#include "imagecodec/memorybudget.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "tga_test_files.h"

namespace {

using namespace codectest;

// One codec object serves every test below; the tests only create decoders and encoders from it.
const TgaCodec codec;

// One accepted layout: the fields to build, the format and alpha kind the decoder must report, and
// the expected rows, top row first whatever the stored order. alphaKind defaults to not stated.
struct LayoutCase {
    const char* name;
    TgaFields fields;
    int expectedFormat;
    std::vector<Bytes> rows;  // in the reported format, top row first
    int32_t alphaKind = AlphaKindNotStated;
};

std::vector<LayoutCase> LayoutCases()
{
    // Four distinct three-byte pixels, so any swap of rows or columns shows up in the expected
    // rows.
    const Bytes a = {1, 2, 3}, b = {4, 5, 6}, c = {7, 8, 9}, d = {10, 11, 12};
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    std::vector<LayoutCase> cases = {
        {"24 bits, bottom row stored first",
         TgaImage(2, 2, 2, 24, 0, cat({a, b, c, d})),
         vex::kPixelBGR8,
         {cat({c, d}), cat({a, b})}},
        {"24 bits, top-to-bottom",
         TgaImage(2, 2, 2, 24, 0x20, cat({a, b, c, d})),
         vex::kPixelBGR8,
         {cat({a, b}), cat({c, d})}},
        {"24 bits, right-to-left", TgaImage(2, 2, 1, 24, 0x30, cat({a, b})), vex::kPixelBGR8, {cat({b, a})}},
        {"grey ignores right-to-left", TgaImage(3, 2, 1, 8, 0x30, {5, 6}), vex::kPixelGrey8, {{5, 6}}},
        {"32 bits with 8 alpha bits",
         TgaImage(2, 1, 1, 32, 0x28, {1, 2, 3, 4}),
         vex::kPixelBGRA8,
         {{1, 2, 3, 4}},
         AlphaKindUnassociated},
        {"32 bits without alpha bits is opaque",
         TgaImage(2, 1, 1, 32, 0x20, {1, 2, 3, 4}),
         vex::kPixelBGRX8,
         {{1, 2, 3, 255}}},
        {"16 bits, no alpha", TgaImage(2, 1, 1, 16, 0x20, {0x34, 0x12}), vex::kPixelRgb555, {{0x34, 0x12}}},
        {"16 bits, 1 alpha bit",
         TgaImage(2, 1, 1, 16, 0x21, {0x34, 0x92}),
         vex::kPixelArgb1555,
         {{0x34, 0x92}},
         AlphaKindUnassociated},
        {"16 bits, 4 alpha bits",
         TgaImage(2, 1, 1, 16, 0x24, {0x34, 0x92}),
         vex::kPixelArgb4444,
         {{0x34, 0x92}},
         AlphaKindUnassociated},
        {"grey with alpha",
         TgaImage(3, 1, 1, 16, 0x28, {9, 200}),
         vex::kPixelGreyAlpha8,
         {{9, 200}},
         AlphaKindUnassociated},
        {"16-bit grey", TgaImage(3, 1, 1, 16, 0x20, {9, 200}), vex::kPixelGrey16, {{9, 200}}},
        {"colour map from entry 2; index 0 was not given and reads black",
         TgaColorMapped(1, 24, 2, cat({a, b}), {3, 2, 0}, 3),
         vex::kPixelBGR8,
         {cat({b, a, {0, 0, 0}})}},
        {"32-bit map entries keep three bytes",
         TgaColorMapped(1, 32, 0, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 0}, 2),
         vex::kPixelBGR8,
         {{5, 6, 7, 1, 2, 3}}},
        {"run-length colour-mapped image reads its map",
         TgaColorMapped(9, 24, 0, cat({a, b}), {0x81, 1}, 2),
         vex::kPixelBGR8,
         {cat({b, b})}},
        {"entries past 255 are read past: the pixels follow the whole map",
         TgaColorMapped(1, 24, 254, cat({a, b, c, d}), {255, 254}, 2),
         vex::kPixelBGR8,
         {cat({b, a})}},
        {"run packet 0x82 repeats one pixel three times",
         TgaImage(10, 3, 1, 24, 0x20, cat({{0x82}, a})),
         vex::kPixelBGR8,
         {cat({a, a, a})}},
        {"raw packet 0x02 carries three pixels",
         TgaImage(10, 3, 1, 24, 0x20, cat({{0x02}, a, b, c})),
         vex::kPixelBGR8,
         {cat({a, b, c})}},
        {"packets do not carry over to the next row",
         TgaImage(10, 2, 2, 24, 0, cat({{0x83}, a, {0x01}, c, d})),
         vex::kPixelBGR8,
         {cat({c, d}), cat({a, a})}},
    };
    {
        // A true-colour image that carries a map it does not use, and an ID.
        TgaFields s = TgaImage(2, 1, 1, 24, 0, a);
        // The 2-byte ID and 300 map entries of 16 bits (600 bytes) come before the pixels, so the
        // single pixel starts at byte 18 + 2 + 600 = 620. A 16-bit map is refused for a
        // colour-mapped image below, but here it must only be skipped.
        s.id = {'h', 'i'};
        s.colorMapType = 1;
        s.mapEntryBits = 16;
        s.mapLength = 300;
        s.map = Bytes(600, 0xEE);
        cases.push_back({"the ID and an unused map are skipped", s, vex::kPixelBGR8, {a}});
    }
    return cases;
}

TEST(TgaDecoder, DecodesEveryAcceptedLayout)
{
    for (const LayoutCase& c : LayoutCases()) {
        SCOPED_TRACE(c.name);
        const Decoded d = DecodeBytes(codec, BuildTga(c.fields));
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(d.info.GetFormat().GetId(), c.expectedFormat);
        EXPECT_EQ(d.info.GetAlphaKind(), c.alphaKind);
        // Every case must report 96 as its x resolution, though the built files carry no
        // resolution field.
        EXPECT_EQ(d.info.GetXResolution(), 96);
        EXPECT_EQ(d.rows, c.rows);
    }
}

TEST(TgaDecoder, MalformedFilesFailWithAClearMessage)
{
    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    };
    // Each case starts from a valid 1×1 24-bit true-colour file and changes one field, so the
    // expected failure comes from that field alone.
    auto with = [](auto change) {
        TgaFields s = TgaImage(2, 1, 1, 24, 0, {1, 2, 3});
        change(s);
        return BuildTga(s);
    };
    // Size and layout faults are reported as an unknown image type, and data that runs out is
    // reported as a missing end. A four-byte file cannot hold the 18-byte header.
    const Case cases[] = {
        {"header cut short", Bytes{0, 0, 2, 0}, "The end of the file is missing."},
        {"width 0", with([](TgaFields& s) { s.width = 0; }), "Unknown image type"},
        {"height 0", with([](TgaFields& s) { s.height = 0; }), "Unknown image type"},
        {"five bytes per pixel", with([](TgaFields& s) { s.depth = 40; }), "Unknown image type"},
        {"two alpha bits", with([](TgaFields& s) { s.descriptor = 2; }), "Unknown image type"},
        {"interleaved rows", with([](TgaFields& s) { s.descriptor = 0x40; }), "Unknown image type"},
        {"colour-map type 2", with([](TgaFields& s) { s.colorMapType = 2; }), "Unknown image type"},
        {"image type 16", with([](TgaFields& s) { s.imageType = 16; }), "Unknown image type"},
        {"true colour at 8 bits", with([](TgaFields& s) { s.depth = 8; }), "Unknown image type"},
        {"image type 0", with([](TgaFields& s) { s.imageType = 0; }), "Unknown image type"},
        {"16-bit colour map entries", BuildTga(TgaColorMapped(1, 16, 0, {1, 2}, {0}, 1)),
         "Unknown image type"},
        {"pixels missing", with([](TgaFields& s) { s.width = 100; }), "The end of the file is missing."},
        {"huge size claimed by a tiny file", with([](TgaFields& s) {
             // 65535 × 65535 pixels of 4 bytes claim about 16 GiB. With only three pixel bytes
             // present, the uncompressed read ends with a missing end, not a memory report.
             s.width = s.height = 65535;
             s.depth = 32;
         }),
         "The end of the file is missing."},
        {"run-length data cut short", BuildTga(TgaImage(10, 4, 1, 24, 0, {0x83})),
         "The end of the file is missing."},
        {"colour map cut short",
         [] {
             Bytes b = BuildTga(TgaColorMapped(1, 24, 0, {1, 2, 3, 4, 5, 6}, {0}, 1));
             // The 18 header bytes, 6 map bytes for two entries and one index make 25 bytes;
             // cutting to 20 leaves only two map bytes.
             b.resize(20);
             return b;
         }(),
         "The end of the file is missing."},
        {"ID runs past the end",
         [] {
             Bytes b = BuildTga(TgaImage(2, 1, 1, 24, 0, {}));
             // An ID length of 200 in a file of just the 18 header bytes.
             b[0] = 200;
             return b;
         }(),
         "The end of the file is missing."},
    };
    // The report text must match exactly, not just be present.
    for (const Case& c : cases) {
        const Decoded d = DecodeBytes(codec, c.file);
        EXPECT_FALSE(d.ok) << c.name;
        EXPECT_EQ(d.message, c.message) << c.name;
    }
}

TEST(TgaDecoder, RunLengthImageMustFitTheMemoryBudget)
{
    // A 1 MiB budget against 65535 × 65535 32-bit pixels. The single run packet 0xFF covers only
    // 128 of them, and unlike the uncompressed huge case above, this run-length decode must end
    // with a memory report.
    ScopedDecoderMemoryBudget budget(1 << 20);
    const Decoded d = DecodeBytes(codec, BuildTga(TgaImage(10, 65535, 65535, 32, 0, {0xFF, 1, 2, 3, 4})));
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.message, "Not enough memory");
}

TEST(TgaEncoder, RoundTripsEveryWritableFormat)
{
    struct Case {
        int format;
        uint8_t type, depth, descriptor;
    };
    // The header bytes each writable format must produce: image type 3 for grey and 2 for colour,
    // descriptor 0x20 for top row first, and 8 alpha bits (0x28) only for BGRA.
    const Case cases[] = {
        {vex::kPixelGrey8, 3, 8, 0x20},
        {vex::kPixelBGR8, 2, 24, 0x20},
        {vex::kPixelBGRX8, 2, 32, 0x20},
        {vex::kPixelBGRA8, 2, 32, 0x28},
    };
    for (const Case& c : cases) {
        const vex::PixelFormat format(c.format);
        std::vector<Bytes> rows;
        for (int y = 0; y < 3; ++y) {
            // Four pixels per row, e.g. 12 bytes for BGR8 and 16 for BGRX8 or BGRA8. Byte values
            // change with row and column and wrap past 255 through the cast (y = 2, i = 15 gives
            // 257, stored as 1).
            Bytes row(static_cast<size_t>(4 * format.GetBytesPerPixel()));
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<uint8_t>(y * 60 + i * 9 + 2);
            // The decoder reports the unused byte of BGRX as 255, as in the layout case for 32
            // bits without alpha bits, so the expected rows must hold 255 there.
            if (c.format == vex::kPixelBGRX8)
                for (size_t i = 3; i < row.size(); i += 4)
                    row[i] = 255;  // read back as opaque
            rows.push_back(row);
        }
        ImageInfo description;
        description.Set(4, 3, format, 300, 300);
        Bytes file;
        ASSERT_TRUE(EncodeRows(codec, description, rows, format, file)) << c.format;
        // Header offsets: 2 is the image type, 12 and 14 the little-endian width and height, 16
        // the depth, 17 the descriptor.
        ASSERT_GE(file.size(), 18u);
        EXPECT_EQ(file[2], c.type) << c.format;
        EXPECT_EQ(ReadLE16(file, 12), 4u);
        EXPECT_EQ(ReadLE16(file, 14), 3u);
        EXPECT_EQ(file[16], c.depth) << c.format;
        EXPECT_EQ(file[17], c.descriptor) << c.format;
        // The written file is decoded again and must give back the same format and rows.
        const Decoded d = DecodeBytes(codec, file);
        ASSERT_TRUE(d.ok) << d.message;
        EXPECT_EQ(d.info.GetFormat().GetId(), c.format);
        EXPECT_EQ(d.rows, rows) << c.format;
    }
}

TEST(TgaEncoder, RefusesImagesWiderThanTheFormatAllows)
{
    ImageInfo description;
    // 65501 fits the 16-bit width field yet must be refused, so the encoder's limit lies below
    // 65535.
    description.Set(65501, 1, vex::kPixelBGR8, 72, 72);
    Bytes file;
    auto encoder = codec.CreateEncoder();
    ClearLastReportMessage();
    EXPECT_FALSE(encoder->Open(BytesFile::Create(file), description));
    EXPECT_EQ(GetLastReportMessage(), "Image is too large for image format");
    // A refused Open writes nothing, and Close after it answers false.
    EXPECT_TRUE(file.empty());
    EXPECT_FALSE(encoder->Close());
}

}  // namespace
