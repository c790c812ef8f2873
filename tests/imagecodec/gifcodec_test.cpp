// GIF reading: files made by the LZW encoder in gif_test_files.h (checked
// against an independent reader when it was written) and hand-picked code
// sequences for the decoder's limits.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "gif_test_files.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "support/test_helpers.h"

namespace {

using namespace codectest;

const GifCodec codec;

// Every pixel of a row of indices through the four-colour table, as B, G, R.
Bytes FourColourRow(const Bytes& indices)
{
    const Bytes table = GifFourColours();
    Bytes row;
    for (uint8_t i : indices)
        row.insert(row.end(), {table[3 * i + 2], table[3 * i + 1], table[3 * i]});
    return row;
}

// Expected rows of an image of row-major indices in four colours.
std::vector<Bytes> FourColourRows(int width, const Bytes& indices)
{
    std::vector<Bytes> rows;
    for (size_t at = 0; at < indices.size(); at += static_cast<size_t>(width))
        rows.push_back(FourColourRow(Bytes(indices.begin() + static_cast<std::ptrdiff_t>(at),
                                           indices.begin() + static_cast<std::ptrdiff_t>(at) + width)));
    return rows;
}

GifSpec FourColourGif(const GifImageSpec& image)
{
    GifSpec spec;
    spec.globalTable = GifFourColours();
    spec.images.push_back(image);
    return spec;
}

Bytes LoadTestData(const std::string& name)
{
    std::ifstream in(testing_support::TestDataDir() / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void ExpectRefused(const Bytes& file)
{
    const Decoded decoded = DecodeBytes(codec, file);
    EXPECT_FALSE(decoded.ok);
    EXPECT_EQ(decoded.message, "Unknown error");
}

TEST(GifCodec, DescribesAReadOnlyFormat)
{
    EXPECT_EQ(std::string(codec.GetDescription().c_str()), "GIF - Graphics Interchange Format");
    EXPECT_EQ(std::string(codec.GetExtensions().c_str()), "gif");
    EXPECT_EQ(codec.GetFileType(), FourCharCode("GIFf"));
    EXPECT_TRUE(codec.CanDecode());
    EXPECT_FALSE(codec.CanEncode());
    EXPECT_NE(CreateGifCodec(), nullptr);
}

TEST(GifCodec, ProbingLooksAtTheSignatureOnlyAndKeepsThePosition)
{
    const struct {
        std::string start;
        bool accepted;
    } cases[] = {
        {"GIF89a", true}, {"GIF87a", true},  {"GIFxyz", true},  {"GIF", true},
        {"GI", false},    {"GIX89a", false}, {"gif89a", false},
    };
    for (const auto& c : cases) {
        Bytes bytes(c.start.begin(), c.start.end());
        bytes.insert(bytes.end(), 20, 0);
        bytes.resize(c.start.size() < 3 ? c.start.size() : bytes.size());
        vex::VexFilePtr file(BytesFile::Create(bytes));
        auto decoder = codec.CreateDecoderFor(file.get());
        EXPECT_EQ(decoder->Test(), c.accepted) << c.start;
        EXPECT_EQ(file->Tell(), 0) << c.start;
    }
}

TEST(GifCodec, DecodesIndicesThroughTheColourTableAsBgr)
{
    const Bytes indices = {1, 0, 2, 3, 3, 1};
    const Decoded decoded = DecodeBytes(codec, BuildGif(FourColourGif(GifImage(3, 2, indices))));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.info.GetWidth(), 3);
    EXPECT_EQ(decoded.info.GetHeight(), 2);
    EXPECT_TRUE(decoded.info.GetFormat().IsId(vex::kPixelBGR8));
    EXPECT_EQ(decoded.info.GetXResolution(), 96.0);
    EXPECT_EQ(decoded.info.GetYResolution(), 96.0);
    // Entry 1 is R 255, G 0, B 0: the bytes come out 0, 0, 255.
    EXPECT_EQ(decoded.rows[0], Bytes({0, 0, 255, 0, 0, 0, 0, 255, 0}));
    EXPECT_EQ(decoded.rows[1], Bytes({255, 0, 0, 255, 0, 0, 0, 0, 255}));
}

TEST(GifCodec, LocalColourTableWinsOverTheGlobalOne)
{
    GifImageSpec image = GifImage(2, 1, {0, 1});
    image.localTable = {1, 2, 3, 4, 5, 6};
    const Decoded decoded = DecodeBytes(codec, BuildGif(FourColourGif(image)));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.rows[0], Bytes({3, 2, 1, 6, 5, 4}));
}

TEST(GifCodec, IndicesBeyondAShortTableOrWithoutAnyTableReadBlack)
{
    GifSpec shortTable;
    shortTable.globalTable = {9, 9, 9, 8, 8, 8};  // two entries
    shortTable.images.push_back(GifImage(3, 1, {1, 2, 3}));
    Decoded decoded = DecodeBytes(codec, BuildGif(shortTable));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.rows[0], Bytes({8, 8, 8, 0, 0, 0, 0, 0, 0}));

    GifSpec noTable;
    noTable.images.push_back(GifImage(2, 1, {1, 3}));
    decoded = DecodeBytes(codec, BuildGif(noTable));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.rows[0], Bytes(6, 0));
}

TEST(GifCodec, InterlacedRowsLandInTheirPasses)
{
    // A 1 x 10 image whose row y holds index y, stored in pass order
    // 0, 8 | 4 | 2, 6 | 1, 3, 5, 7, 9.
    Bytes indices;
    for (uint8_t y = 0; y < 10; ++y)
        indices.push_back(y);
    GifSpec spec;
    for (int i = 0; i < 16; ++i)
        spec.globalTable.insert(spec.globalTable.end(), {uint8_t(i), uint8_t(100 + i), uint8_t(200 + i)});
    spec.images.push_back(GifImage(1, 10, indices, 4, true));
    ASSERT_EQ(GifInterlacedRowOrder(10), std::vector<int>({0, 8, 4, 2, 6, 1, 3, 5, 7, 9}));

    const Decoded decoded = DecodeBytes(codec, BuildGif(spec));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(decoded.rows[size_t(y)], Bytes({uint8_t(200 + y), uint8_t(100 + y), uint8_t(y)}))
            << "row " << y;
}

TEST(GifCodec, InterlacedImagesOfEveryHeightUpToNine)
{
    // Heights of four or fewer have passes that start below the last row.
    for (uint16_t height = 1; height <= 9; ++height) {
        Bytes indices;
        for (int i = 0; i < 3 * height; ++i)
            indices.push_back(static_cast<uint8_t>((i * 5 + i / 3) % 4));
        const Decoded decoded =
            DecodeBytes(codec, BuildGif(FourColourGif(GifImage(3, height, indices, 2, true))));
        ASSERT_TRUE(decoded.ok) << "height " << height << ": " << decoded.message;
        EXPECT_EQ(decoded.rows, FourColourRows(3, indices)) << "height " << height;
    }
}

TEST(GifCodec, MinimumCodeSizesUpToEightDecodeAndLargerOnesAreRefused)
{
    const struct {
        uint8_t codeSize;
        bool decodes;
    } cases[] = {{1, true}, {2, true}, {8, true}, {9, false}, {12, false}, {255, false}};
    for (const auto& c : cases) {
        GifImageSpec image;
        image.width = 4;
        image.height = 2;
        image.minimumCodeSize = c.codeSize;
        const Bytes indices = {1, 0, 0, 1, 1, 1, 0, 1};
        // Sizes the encoder cannot use get some data anyway: the size alone must refuse them.
        image.data =
            GifSubBlocks(c.codeSize <= 11 ? GifLzwEncode(indices, c.codeSize) : Bytes{0xFF, 0x0F, 0x55});
        const Decoded decoded = DecodeBytes(codec, BuildGif(FourColourGif(image)));
        EXPECT_EQ(decoded.ok, c.decodes) << "code size " << int(c.codeSize) << ": " << decoded.message;
        if (c.decodes)
            EXPECT_EQ(decoded.rows, FourColourRows(4, indices)) << "code size " << int(c.codeSize);
        else
            EXPECT_EQ(decoded.message, "Unknown error") << "code size " << int(c.codeSize);
    }
}

TEST(GifCodec, HandPickedCodeSequences)
{
    // Minimum code size 2: clear 4, end 5, first free entry 6; codes start at 3 bits.
    const struct {
        const char* name;
        std::vector<std::pair<uint32_t, int>> codes;
        uint16_t width;
        Bytes expected;  // empty: refused
    } cases[] = {
        {"the entry about to be made (previous string plus its first index)",
         {{4, 3}, {1, 3}, {6, 3}, {5, 3}},
         3,
         {1, 1, 1}},
        {"codes widen to 4 bits once entry 7 exists",
         {{4, 3}, {0, 3}, {1, 3}, {6, 3}, {5, 4}},
         4,
         {0, 1, 0, 1}},
        {"the entry about to be made right after a clear", {{4, 3}, {6, 3}, {5, 3}}, 3, {}},
        {"a code past the next free entry, after a clear", {{4, 3}, {7, 3}, {5, 3}}, 3, {}},
        {"a code past the next free entry, later on",
         {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {9, 4}, {5, 4}},
         6,
         {}},
    };
    for (const auto& c : cases) {
        GifImageSpec image;
        image.width = c.width;
        image.data = GifSubBlocks(PackGifCodes(c.codes));
        const Decoded decoded = DecodeBytes(codec, BuildGif(FourColourGif(image)));
        if (c.expected.empty()) {
            EXPECT_FALSE(decoded.ok) << c.name;
            EXPECT_EQ(decoded.message, "Unknown error") << c.name;
        } else {
            ASSERT_TRUE(decoded.ok) << c.name << ": " << decoded.message;
            EXPECT_EQ(decoded.rows[0], FourColourRow(c.expected)) << c.name;
        }
    }
}

TEST(GifCodec, FileFromAnotherWriterMatchesItsPixelsSavedAsPng)
{
    // The other fixtures come from our own LZW encoder, which follows the
    // reader's idea of when codes widen. This interlaced 64-colour file was
    // written by an unrelated program (codes grow from 7 to 9 bits), next to
    // a PNG of the same pixels, so a misunderstanding shared by our encoder
    // and reader cannot pass unnoticed.
    const Bytes gif = LoadTestData("gif-interlaced-64-colours.gif");
    const Bytes png = LoadTestData("gif-interlaced-64-colours.png");
    ASSERT_FALSE(gif.empty() || png.empty()) << "test data not found";
    const Decoded decoded = DecodeBytes(codec, gif);
    const Decoded expected = DecodeBytes(PngCodec(), png);
    ASSERT_TRUE(decoded.ok) << decoded.message;
    ASSERT_TRUE(expected.ok) << expected.message;
    EXPECT_EQ(decoded.info.GetWidth(), 24);
    EXPECT_EQ(decoded.info.GetHeight(), 16);
    EXPECT_EQ(decoded.rows, expected.rows);
}

TEST(GifCodec, FullCodeTableWithAndWithoutClearing)
{
    // Noise fills the 4096-entry table many times over. Writers either clear
    // it or go on with a full table; both must decode.
    std::mt19937 random(7);
    Bytes indices(160 * 120);
    for (uint8_t& i : indices)
        i = static_cast<uint8_t>(random() % 256);
    GifSpec spec;
    for (int i = 0; i < 256; ++i)
        spec.globalTable.insert(spec.globalTable.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    for (bool clearWhenFull : {true, false}) {
        GifImageSpec image;
        image.width = 160;
        image.height = 120;
        image.minimumCodeSize = 8;
        image.data = GifSubBlocks(GifLzwEncode(indices, 8, clearWhenFull));
        spec.images = {image};
        const Decoded decoded = DecodeBytes(codec, BuildGif(spec));
        ASSERT_TRUE(decoded.ok) << decoded.message;
        bool allEqual = true;
        for (size_t p = 0; p < indices.size() && allEqual; ++p) {
            const Bytes& row = decoded.rows[p / 160];
            const uint8_t* pixel = &row[3 * (p % 160)];
            allEqual = pixel[2] == indices[p] && pixel[1] == 255 - indices[p] && pixel[0] == indices[p] / 2;
        }
        EXPECT_TRUE(allEqual) << "clear when full: " << clearWhenFull;
    }
}

TEST(GifCodec, DataEndingInTheLastRowLeavesIndexZeroAndTheRestOfItsBlocksIsSkipped)
{
    // A row and a pixel, the end code, then a block of bytes that look like
    // block introducers before the empty block: the trailer must still be found.
    GifImageSpec image;
    image.width = 4;
    image.height = 2;
    Bytes data = GifSubBlocks(PackGifCodes({{4, 3}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {2, 4}, {5, 4}}));
    data.pop_back();
    data.insert(data.end(), {4, 0x2C, 0x21, 0x3B, 0x2C, 0});
    image.data = data;
    const Decoded decoded = DecodeBytes(codec, BuildGif(FourColourGif(image)));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.rows[0], FourColourRow({1, 2, 3, 1}));
    EXPECT_EQ(decoded.rows[1], FourColourRow({2, 0, 0, 0}));
}

TEST(GifCodec, DataEndingBeforeTheLastRowIsRefusedAsDamagedOrCut)
{
    // The image data holds the first `pixels` indices (in the order they are
    // sent) and ends with the end code. A picture must not pass for whole
    // when only its first rows are there. When the empty block and the
    // trailer follow, the file is whole and its data short: it is damaged.
    // When the file ends right after the data, its end is missing, also when
    // only the last row lacks pixels (which a whole file may).
    struct Case {
        const char* what;
        uint16_t width;
        uint16_t height;
        bool interlaced;
        size_t pixels;
        bool refused;
    };
    const Case cases[] = {
        {"a few pixels of the first row", 4, 3, false, 3, true},
        {"one row of a frame 40000 wide", 40000, 3, false, 40000, true},
        {"the first row and a pixel", 4, 3, false, 5, true},
        {"every row but the last", 4, 3, false, 8, true},
        {"the first pass of an interlaced frame", 3, 10, true, 6, true},
        {"every row of an interlaced frame but the last one sent", 3, 10, true, 27, true},
        {"the last row but its last pixel", 4, 3, false, 11, false},
        {"the last row sent of an interlaced frame, in part", 3, 10, true, 28, false},
    };
    for (const Case& c : cases) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (cut ? ", the file cut after the data" : ", the file whole"));
            Bytes indices(c.pixels);
            for (size_t i = 0; i < indices.size(); ++i)
                indices[i] = static_cast<uint8_t>(1 + i % 3);
            GifImageSpec image;
            image.width = c.width;
            image.height = c.height;
            image.interlaced = c.interlaced;
            image.data = GifSubBlocks(GifLzwEncode(indices, 2));
            if (cut)
                image.data.pop_back();  // the empty block
            GifSpec spec = FourColourGif(image);
            spec.trailer = !cut;
            const Decoded decoded = DecodeBytes(codec, BuildGif(spec));
            if (c.refused || cut) {
                EXPECT_FALSE(decoded.ok);
                EXPECT_EQ(decoded.message, cut ? "The end of the file is missing." : "The file is damaged");
            } else {
                EXPECT_TRUE(decoded.ok) << decoded.message;
            }
        }
    }
}

TEST(GifCodec, DataForMorePixelsThanTheImageHoldsIsCutOff)
{
    GifImageSpec image;
    image.width = 2;
    image.height = 2;
    const Bytes indices = {1, 2, 3, 1, 2, 3, 1, 2, 3, 3, 3, 3};
    image.data = GifSubBlocks(GifLzwEncode(indices, 2));
    const Decoded decoded = DecodeBytes(codec, BuildGif(FourColourGif(image)));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.rows, FourColourRows(2, {1, 2, 3, 1}));
}

TEST(GifCodec, OnlyTheFirstImageIsDecodedAndLaterOnesAreSkippedToTheTrailer)
{
    GifSpec spec = FourColourGif(GifImage(2, 2, {3, 2, 1, 0}));
    GifImageSpec second = GifImage(5, 1, {1, 1, 1, 1, 1});
    second.localTable = GifFourColours();
    second.graphicControl = true;
    spec.images.push_back(second);
    spec.beforeTrailer = {0x21, 0xFE, 2, 'o', 'k', 0, 0};

    Bytes file = BuildGif(spec);
    vex::VexFilePtr handle(BytesFile::Create(file));
    auto decoder = codec.CreateDecoderFor(handle.get());
    ASSERT_TRUE(decoder->Open());
    EXPECT_EQ(decoder->GetInfo()->GetWidth(), 2);
    EXPECT_EQ(decoder->GetInfo()->GetHeight(), 2);
    const GifContext& context = static_cast<GifDecoder&>(*decoder).GetContext();
    EXPECT_EQ(context.decodedFrames, 1);
    EXPECT_EQ(context.frames.size(), 1u);
    decoder->Close();

    // A file that ends anywhere after the first image is read, as viewers
    // read it: without its trailer, or inside the later image.
    const Bytes whole = BuildGif(spec);
    const Bytes firstRows = DecodeBytes(codec, whole).rows.front();
    spec.trailer = false;
    const Bytes noTrailer = BuildGif(spec);
    const size_t secondImage =
        whole.size() - 1 - spec.beforeTrailer.size() - second.data.size() - 1 - second.localTable.size() - 10;
    for (size_t length = secondImage - 8; length <= noTrailer.size(); ++length) {
        const Decoded decoded = DecodeBytes(
            codec, Bytes(noTrailer.begin(), noTrailer.begin() + static_cast<std::ptrdiff_t>(length)));
        ASSERT_TRUE(decoded.ok) << length << ": " << decoded.message;
        EXPECT_EQ(decoded.rows.front(), firstRows) << length;
    }
}

TEST(GifCodec, ImageOffsetOnALargerScreenDecodesAtItsOwnSize)
{
    GifImageSpec image = GifImage(3, 2, {1, 2, 3, 3, 2, 1});
    image.left = 10;
    image.top = 20;
    GifSpec spec = FourColourGif(image);
    spec.screenWidth = 100;
    spec.screenHeight = 80;
    const Decoded decoded = DecodeBytes(codec, BuildGif(spec));
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.info.GetWidth(), 3);
    EXPECT_EQ(decoded.info.GetHeight(), 2);
    EXPECT_EQ(decoded.rows, FourColourRows(3, {1, 2, 3, 3, 2, 1}));
}

TEST(GifCodec, TransparentIndexIsRecordedButNotApplied)
{
    GifImageSpec image = GifImage(2, 1, {2, 1});
    image.transparentIndex = 2;
    Bytes file = BuildGif(FourColourGif(image));
    vex::VexFilePtr handle(BytesFile::Create(file));
    auto decoder = codec.CreateDecoderFor(handle.get());
    ASSERT_TRUE(decoder->Open());
    EXPECT_FALSE(decoder->GetInfo()->GetFormat().HasAlpha());
    const GifContext& context = static_cast<GifDecoder&>(*decoder).GetContext();
    ASSERT_NE(context.GetCurrentFrame(), nullptr);
    EXPECT_EQ(context.GetCurrentFrame()->transparentIndex, 2);
    EXPECT_EQ(context.GetCurrentFrame()->delayMs, 50);
    LineBuffer line(2, vex::kPixelBGR8);
    ASSERT_TRUE(decoder->ReadLine(line));
    EXPECT_EQ(Bytes(line.GetData(), line.GetData() + 6), FourColourRow({2, 1}));
    decoder->Close();
}

TEST(GifCodec, BrokenFilesAreRefusedWithOneMessage)
{
    const Bytes valid = BuildGif(FourColourGif(GifImage(2, 2, {0, 1, 2, 3})));
    GifSpec zeroWidth = FourColourGif(GifImage(2, 2, {0, 1, 2, 3}));
    zeroWidth.images[0].width = 0;
    GifSpec zeroHeight = FourColourGif(GifImage(2, 2, {0, 1, 2, 3}));
    zeroHeight.images[0].height = 0;
    GifSpec noImage;
    noImage.globalTable = GifFourColours();

    ExpectRefused(BuildGif(zeroWidth));
    ExpectRefused(BuildGif(zeroHeight));
    ExpectRefused(BuildGif(noImage));
    // A file cut anywhere before all its pixels says that its end is
    // missing; one that lost only the empty block and the trailer is read.
    const size_t pixelData = 13 + 12 + 10;
    for (size_t length = 0; length < valid.size(); ++length) {
        const Decoded decoded =
            DecodeBytes(codec, Bytes(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(length)));
        if (length >= valid.size() - 2) {
            EXPECT_TRUE(decoded.ok) << length << ": " << decoded.message;
            continue;
        }
        if (length <= pixelData) {
            EXPECT_FALSE(decoded.ok) << length;
        }
        if (!decoded.ok) {
            EXPECT_EQ(decoded.message, "The end of the file is missing.") << length;
        }
    }
}

TEST(GifCodec, ImagesBeyondTheMemoryBudgetAreRefusedBeforeAllocating)
{
    ScopedDecoderMemoryBudget budget(1 << 20);
    GifImageSpec huge;
    huge.width = 65535;
    huge.height = 65535;
    huge.data = GifSubBlocks(GifLzwEncode({1, 2, 3}, 2));
    ExpectRefused(BuildGif(FourColourGif(huge)));

    GifImageSpec fits = huge;
    fits.width = 1000;
    fits.height = 1000;
    fits.data = GifSubBlocks(GifLzwEncode(Bytes(1000 * 1000, 1), 2));
    EXPECT_TRUE(DecodeBytes(codec, BuildGif(FourColourGif(fits))).ok);
}

}  // namespace
