// Image accessors: border rules, clamps, conversion to and from the 16-bit
// working format, bottom-up row order and the per-thread scan-line cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/method/imageaccessordest.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/formatencoder.h"
#include "imagecodec/linebuffer.h"
#include "vex/memfile.h"
#include "vex/veximage.h"

namespace {

// An image whose grey pixel (x, y) is x + 100 y, read through the accessor
// base; counts the rows it is asked for.
class PatternAccessor : public ImageAccessor {
public:
    PatternAccessor(int width, int height) : m_width(width), m_height(height)
    {
        m_format = vex::kPixelGrey16;
    }

    static uint16_t Value(int x, int y) { return uint16_t(x + 100 * y); }

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    void ReadRows(int x, int y, int width, uint16_t* out, void*) override
    {
        EXPECT_GE(x, 0);
        EXPECT_LE(x + width, m_width);
        y = std::clamp(y, 0, m_height - 1);
        ++reads;
        for (int i = 0; i < width; ++i)
            out[i] = Value(x + i, y);
    }
    void WriteRows(int x, int y, int width, const uint16_t* data, void*) override
    {
        written.push_back({x, y, std::vector<uint16_t>(data, data + width)});
    }

    struct Written {
        int x;
        int y;
        std::vector<uint16_t> row;
    };
    std::vector<Written> written;
    int reads = 0;

private:
    int m_width;
    int m_height;
};

// The job side of a destination accessor.
class FakeOwner : public AccessorOwner {
public:
    explicit FakeOwner(int width, vex::PixelFormat format) : line(width, format) {}
    LineBuffer* GetLineBuffer(int) override { return &line; }
    void OnRowWriteFailed() override { ++failures; }
    void OnRowReadFailed() override { ADD_FAILURE() << "no source here"; }

    LineBuffer line;
    int failures = 0;
};

// A destination accessor reading back from an in-memory image: the
// accessor's row logic without a source file.
struct ReadBack {
    ReadBack(int width, int height, vex::PixelFormat format, FormatEncoder* encoder = nullptr)
        : image(width, height, format), owner(width, format), accessor(&owner, encoder, format, &image)
    {}
    vex::VexImage image;
    FakeOwner owner;
    ImageAccessorDestEncoder accessor;
};

// A grey image whose row y is filled with 10 y + x, small values.
void FillGrey(vex::VexImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            image.GetRow(y)[x] = uint8_t(10 * y + x);
}

std::vector<uint16_t> Read(ImageAccessor& accessor, int x, int y, int width)
{
    std::vector<uint16_t> out(size_t(width) * size_t(accessor.GetBytesPerPixel() / 2), 0xDEAD);
    accessor.ReadRows(x, y, width, out.data(), nullptr);
    return out;
}

}  // namespace

TEST(ImageAccessorTest, MapBorderFollowsEachMode)
{
    struct Case {
        int c, n, mode, expected;
    };
    const Case cases[] = {
        {-1, 5, ImageAccessor::kBorderMirror, 1}, {5, 5, ImageAccessor::kBorderMirror, 3},
        {8, 5, ImageAccessor::kBorderMirror, 0},  {-9, 5, ImageAccessor::kBorderMirror, 1},
        {3, 1, ImageAccessor::kBorderMirror, 0},  {7, 5, ImageAccessor::kBorderWrap, 2},
        {-1, 5, ImageAccessor::kBorderWrap, 4},   {-10, 5, ImageAccessor::kBorderWrap, 0},
        {-1, 5, ImageAccessor::kBorderClamp, 0},  {9, 5, ImageAccessor::kBorderClamp, 4},
        {2, 5, ImageAccessor::kBorderClamp, 2},   {2, 5, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageAccessor::MapBorder(c.c, c.n, c.mode), c.expected)
            << "c " << c.c << " n " << c.n << " mode " << c.mode;
    // Mirroring never repeats the edge pixel: ..., 2, 1, 0, 1, 2, 3, 4, 3, 2, ...
    const int expected[] = {2, 1, 0, 1, 2, 3, 4, 3, 2};
    for (int c = -2; c <= 6; ++c)
        EXPECT_EQ(ImageAccessor::MapBorder(c, 5, ImageAccessor::kBorderMirror), expected[c + 2]);
}

TEST(ImageAccessorTest, RowsAboveAndBelowTheImageReadTheEdgeRows)
{
    ReadBack r(4, 3, vex::kPixelGrey8);
    FillGrey(r.image);
    EXPECT_EQ(Read(r.accessor, 0, -3, 4), Read(r.accessor, 0, 0, 4));
    EXPECT_EQ(Read(r.accessor, 0, 3 + 2, 4), Read(r.accessor, 0, 2, 4));
    EXPECT_EQ(Read(r.accessor, 0, 2, 4)[0], 20 * 257);
}

TEST(ImageAccessorTest, ColumnsBesideTheRowRepeatItsEdgePixels)
{
    const int width = 6;
    ReadBack r(width, 2, vex::kPixelBGR8);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            r.image.GetRow(1)[3 * x + c] = uint8_t(40 * x + c);

    const std::vector<uint16_t> row = Read(r.accessor, -32, 1, width + 64);
    ASSERT_EQ(row.size(), size_t(3 * (width + 64)));
    for (int i = 0; i < width + 64; ++i) {
        const int source = std::clamp(i - 32, 0, width - 1);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(row[3 * i + c], (40 * source + c) * 257) << "pixel " << i << " channel " << c;
    }
    // A span wholly beside the row is all edge pixels.
    EXPECT_EQ(Read(r.accessor, width + 5, 1, 2),
              (std::vector<uint16_t>{200 * 257, 201 * 257, 202 * 257, 200 * 257, 201 * 257, 202 * 257}));
    EXPECT_EQ(Read(r.accessor, -9, 1, 1), (std::vector<uint16_t>{0, 257, 2 * 257}));
}

TEST(ImageAccessorTest, EightBitValuesWidenBy257AndNarrowToTheHighByte)
{
    ReadBack r(256, 1, vex::kPixelGrey8);
    for (int v = 0; v < 256; ++v)
        r.image.GetRow(0)[v] = uint8_t(v);
    const std::vector<uint16_t> wide = Read(r.accessor, 0, 0, 256);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(wide[v], v * 257);

    std::vector<uint8_t> back(256, 0xAA);
    r.accessor.ConvertFromWorking(256, wide.data(), back.data(), vex::kPixelGrey8);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(back[v], v);
    // Narrowing takes the high byte; it does not round.
    const uint16_t samples[] = {0x80FF, 0x00FF, 0xFF00};
    r.accessor.ConvertFromWorking(3, samples, back.data(), vex::kPixelGrey8);
    EXPECT_EQ(back[0], 0x80);
    EXPECT_EQ(back[1], 0x00);
    EXPECT_EQ(back[2], 0xFF);
}

TEST(ImageAccessorTest, SixteenBitRowsAndOtherLayoutsConvert)
{
    // 16-bit samples pass unchanged.
    ReadBack wide(2, 1, vex::kPixelBGR16);
    auto* words = reinterpret_cast<uint16_t*>(wide.image.GetRow(0));
    for (int i = 0; i < 6; ++i)
        words[i] = uint16_t(1000 * i + 7);
    EXPECT_EQ(Read(wide.accessor, 0, 0, 2), (std::vector<uint16_t>{7, 1007, 2007, 3007, 4007, 5007}));

    // A row with an unused byte per pixel works with its three colour
    // samples; writing it back gives the colour bytes again.
    ReadBack padded(2, 1, vex::kPixelBGRX8);
    const uint8_t bytes[] = {1, 2, 3, 0, 250, 251, 252, 0};
    std::memcpy(padded.image.GetRow(0), bytes, sizeof bytes);
    const std::vector<uint16_t> samples = Read(padded.accessor, 0, 0, 2);
    ASSERT_EQ(samples.size(), 6u);
    EXPECT_EQ(samples[0], 257);
    EXPECT_EQ(samples[5], 252 * 257);
    uint8_t back[8] = {};
    padded.accessor.ConvertFromWorking(2, samples.data(), back, vex::kPixelBGRX8);
    for (int i : {0, 1, 2, 4, 5, 6})
        EXPECT_EQ(back[i], bytes[i]) << "byte " << i;
}

TEST(ImageAccessorTest, BottomUpEncoderMirrorsEveryRow)
{
    std::unique_ptr<FormatCodec> bmp = CreateBmpCodec();
    std::unique_ptr<FormatEncoder> encoder = bmp->CreateEncoder();
    ASSERT_TRUE(encoder->WantsBottomUpRows());
    ReadBack r(3, 4, vex::kPixelGrey8, encoder.get());
    FillGrey(r.image);
    EXPECT_TRUE(r.accessor.IsBottomUp());
    EXPECT_EQ(Read(r.accessor, 0, 0, 1)[0], 30 * 257);  // destination row 0 is the last image row
    EXPECT_EQ(Read(r.accessor, 0, 3, 1)[0], 0);
    EXPECT_EQ(Read(r.accessor, 0, -1, 1)[0], 30 * 257);  // clamped first, then mirrored
}

TEST(ImageAccessorTest, WrittenRowsReachTheEncoderAndRefusedRowsFailTheJob)
{
    const int width = 3;
    std::unique_ptr<FormatCodec> bmp = CreateBmpCodec();
    std::unique_ptr<FormatEncoder> encoder = bmp->CreateEncoder();
    ImageInfo info;
    info.Set(width, 2, vex::kPixelGrey8, 72, 72);
    ASSERT_TRUE(encoder->Open(vex::NewEmptyMemFile(), info));

    FakeOwner owner(width, vex::kPixelGrey8);
    ImageAccessorDestSave dest(&owner, encoder.get(), vex::kPixelGrey8);
    EXPECT_EQ(dest.GetWidth(), width);
    EXPECT_EQ(dest.GetHeight(), 2);
    const uint16_t row[] = {0x1234, 0xFF00, 0x00FF};
    dest.WriteRows(0, 0, width, row, nullptr);
    EXPECT_EQ(owner.failures, 0);
    EXPECT_EQ(encoder->GetRow(), 1);
    EXPECT_EQ(owner.line.GetData()[0], 0x12);
    EXPECT_EQ(owner.line.GetData()[1], 0xFF);

    // A file destination cannot be read back: zeros, never stale memory.
    std::vector<uint16_t> back(width, 0xBEEF);
    dest.ReadRows(0, 0, width, back.data(), nullptr);
    EXPECT_EQ(back, (std::vector<uint16_t>{0, 0, 0}));

    // The encoder closed: the next row is refused and the job told.
    encoder->Close();
    dest.WriteRows(0, 1, width, row, nullptr);
    EXPECT_EQ(owner.failures, 1);
}

TEST(ImageAccessorTest, BordersFillRowsAndColumnsOutsideTheImage)
{
    PatternAccessor image(5, 4);
    image.m_borderX = ImageAccessor::kBorderMirror;
    image.m_borderY = ImageAccessor::kBorderWrap;
    std::vector<uint16_t> row(9);
    image.ReadRowWithBorders(-2, 5, 9, row.data(), nullptr);  // row 5 wraps to 1
    const int columns[] = {2, 1, 0, 1, 2, 3, 4, 3, 2};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(row[i], PatternAccessor::Value(columns[i], 1)) << "column " << i - 2;
    // Border columns copied from the pixels read: one read for the whole row.
    EXPECT_EQ(image.reads, 1);

    // A span wholly right of the image reads each mapped pixel alone.
    image.m_borderX = ImageAccessor::kBorderClamp;
    std::vector<uint16_t> beyond(2);
    image.ReadRowWithBorders(7, 0, 2, beyond.data(), nullptr);
    EXPECT_EQ(beyond, (std::vector<uint16_t>{PatternAccessor::Value(4, 0), PatternAccessor::Value(4, 0)}));
}

TEST(ImageAccessorTest, ScanLineCacheEqualsDirectReadsAndReadsOnlyNewRows)
{
    PatternAccessor image(7, 20);
    image.m_borderX = ImageAccessor::kBorderMirror;
    image.m_borderY = ImageAccessor::kBorderMirror;
    const std::thread::id me = std::this_thread::get_id();

    struct Step {
        vex::IntRect rect;
        int expectedReads;  // rows read for this request
    };
    const Step steps[] = {
        {{-2, 0, 11, 5}, 5},   // first fill
        {{-2, 0, 11, 5}, 0},   // the same window again
        {{-2, 1, 11, 5}, 1},   // one row down
        {{-2, 4, 11, 5}, 3},   // three rows down
        {{-2, 2, 11, 5}, 2},   // two rows up
        {{-2, 17, 11, 5}, 5},  // a jump past the window, below the image
        {{0, 17, 11, 5}, 5},   // another column: everything again
        {{0, 17, 11, 3}, 3},   // another height: laid out again
    };
    for (const Step& step : steps) {
        image.reads = 0;
        uint16_t** rows = image.GetLines(step.rect, me);
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(image.reads, step.expectedReads) << "window at y " << step.rect.y;
        for (int i = 0; i < step.rect.height; ++i) {
            std::vector<uint16_t> direct(size_t(step.rect.width));
            image.ReadRowWithBorders(step.rect.x, step.rect.y + i, step.rect.width, direct.data(), nullptr);
            ASSERT_EQ(std::vector<uint16_t>(rows[i], rows[i] + step.rect.width), direct)
                << "window y " << step.rect.y << " row " << i;
        }
    }
    EXPECT_EQ(image.GetRow(3, 6, 2, me)[0], PatternAccessor::Value(3, 6));
}

TEST(ImageAccessorTest, EachThreadHasItsOwnCacheUntilItLeaves)
{
    PatternAccessor image(8, 8);
    image.AddUser();
    image.AddUser();
    const std::thread::id me = std::this_thread::get_id();
    ImageAccessor::ScanLineCache* mine = image.GetScanLineCache(me);
    ImageAccessor::ScanLineCache* other = nullptr;
    std::thread worker([&] {
        other = image.GetScanLineCache(std::this_thread::get_id());
        uint16_t** rows = image.GetLines({0, 2, 8, 3}, std::this_thread::get_id());
        ASSERT_NE(rows, nullptr);
        EXPECT_EQ(rows[2][5], PatternAccessor::Value(5, 4));
    });
    worker.join();
    EXPECT_NE(mine, other);
    EXPECT_EQ(image.GetScanLineCache(me), mine);
    image.ReleaseThread(me);
    // The other user's cache stays until it leaves too.
    EXPECT_NE(image.GetScanLineCache(me), nullptr);
}

TEST(ImageAccessorTest, RegionBufferIsWrittenBackOnceByFlush)
{
    PatternAccessor image(16, 4);
    uint16_t* buffer = image.GetRegionBuffer(3, 2, 4);
    ASSERT_NE(buffer, nullptr);
    for (int i = 0; i < 4; ++i)
        buffer[i] = uint16_t(900 + i);
    image.Flush(nullptr);
    image.Flush(nullptr);  // empty now: nothing more is written
    ASSERT_EQ(image.written.size(), 1u);
    EXPECT_EQ(image.written[0].x, 3);
    EXPECT_EQ(image.written[0].y, 2);
    EXPECT_EQ(image.written[0].row, (std::vector<uint16_t>{900, 901, 902, 903}));
    // A smaller request reuses the buffer.
    EXPECT_EQ(image.GetRegionBuffer(0, 0, 2), buffer);
}

TEST(ImageAccessorTest, ScanLineBlockHoldsRealPointersBesideTheRows)
{
    // Row pointers of the platform's size sit in front of the rows: writing
    // every pixel of every row must not touch any pointer.
    ImageAccessor::ScanLineCache cache(std::this_thread::get_id());
    ASSERT_TRUE(cache.Reserve(3, 64, 2));
    EXPECT_GE(cache.Capacity(), size_t(64) * (6 + sizeof(void*)));
    std::vector<uint16_t*> pointers(cache.Rows(), cache.Rows() + 64);
    for (int i = 0; i < 64; ++i)
        for (int x = 0; x < 3; ++x)
            cache.Rows()[i][x] = 0xFFFF;
    EXPECT_EQ(std::vector<uint16_t*>(cache.Rows(), cache.Rows() + 64), pointers);
}
