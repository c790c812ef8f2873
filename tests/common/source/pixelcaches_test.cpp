#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "common/source/pixelcaches.h"
#include "common/source/sourceimage.h"
#include "../source_test_support.h"
#include "support/test_helpers.h"

namespace {

using sourcetest::SourceTest;
using sourcetest::UniqueColour;

// ---- Merging a request into a line's cached span

TEST(LineCacheInfoTest, MergeNarrowsTheRequestToWhatIsMissing)
{
    struct Case {
        const char* name;
        uint32_t line, first, count;    // the entry before
        int32_t x, count2;              // the request on line 7
        bool read;                      // anything to read
        uint32_t wantFirst, wantCount;  // the entry after
        int32_t readX, readCount;       // the narrowed request
        bool extended;
    };
    const uint32_t none = LineCacheInfo::kNoLine;
    const Case cases[] = {
        {"empty entry", none, 0, 0, 10, 10, true, 10, 10, 10, 10, false},
        {"another line", 3, 0, 100, 10, 10, true, 10, 10, 10, 10, false},
        {"all cached", 7, 100, 100, 120, 31, false, 100, 100, 120, 31, false},
        {"covers both sides", 7, 100, 100, 50, 201, true, 50, 150, 50, 50, true},
        {"right of the span", 7, 100, 100, 250, 11, true, 250, 11, 250, 11, false},
        {"overlaps the left end", 7, 100, 100, 50, 71, true, 50, 150, 50, 50, false},
        {"overlaps the right end", 7, 100, 100, 150, 101, true, 100, 151, 200, 51, false},
        {"left of the span", 7, 100, 100, 10, 11, true, 10, 190, 10, 90, false},
        {"touches the right end", 7, 100, 100, 200, 5, true, 200, 5, 200, 5, false},
        {"nothing asked", 7, 100, 100, 120, 0, false, 100, 100, 120, 0, false},
    };
    for (const Case& c : cases) {
        LineCacheInfo entry;
        entry.line = c.line;
        entry.first = c.first;
        entry.count = c.count;
        LineRequest request{c.x, 7, c.count2};
        bool extended = false;
        EXPECT_EQ(entry.Merge(request, extended), c.read) << c.name;
        EXPECT_EQ(entry.line, 7u) << c.name;
        EXPECT_EQ(entry.first, c.wantFirst) << c.name;
        EXPECT_EQ(entry.count, c.wantCount) << c.name;
        EXPECT_EQ(request.x, c.readX) << c.name;
        EXPECT_EQ(request.count, c.readCount) << c.name;
        EXPECT_EQ(extended, c.extended) << c.name;
    }
}

// A line cache that records the spans it is asked to fill instead of reading
// a source.
class CountingLineCache : public LineCache {
public:
    uint8_t* FillLine(SourceImage&, LineCacheInfo& entry, const LineRequest& request) override
    {
        reads.emplace_back(request.x, request.x + request.count - 1);
        return entry.data;
    }
    std::vector<std::pair<int, int>> TakeReads() { return std::exchange(reads, {}); }

    std::vector<std::pair<int, int>> reads;
};

TEST(LineCacheTest, ReadsOnlyTheMissingColumns)
{
    using Reads = std::vector<std::pair<int, int>>;
    CountingLineCache cache;
    ASSERT_TRUE(cache.Setup(600, vex::PixelFormat(vex::kPixelBGR8), 0));
    SourceImage record;
    const auto ask = [&](int first, int last) {
        EXPECT_NE(cache.GetLine(record, LineRequest{first, 3, last - first + 1}), nullptr);
        return cache.TakeReads();
    };
    EXPECT_EQ(ask(100, 199), (Reads{{100, 199}}));
    EXPECT_EQ(ask(50, 120), (Reads{{50, 99}}));
    EXPECT_EQ(ask(0, 300), (Reads{{0, 49}, {0, 300}}));
    EXPECT_EQ(ask(10, 300), Reads{});  // the covering read filled all of it
    EXPECT_EQ(ask(400, 500), (Reads{{400, 500}}));
    EXPECT_EQ(ask(0, 10), (Reads{{0, 399}}));
    EXPECT_EQ(ask(250, 260), Reads{});

    // Column x of a line sits at its own place in the line.
    const uint8_t* whole = cache.GetLine(record, LineRequest{0, 3, 1});
    EXPECT_EQ(cache.GetLine(record, LineRequest{250, 3, 1}), whole + 750);
}

TEST(LineCacheTest, LinesFollowTheBudgetAndTheCap)
{
    LineCache cache;
    ASSERT_TRUE(cache.Setup(3000, vex::PixelFormat(vex::kPixelBGR8), 0));
    EXPECT_EQ(cache.GetBytesPerLine(), 9000u);
    EXPECT_EQ(cache.GetCount(), 467u);  // ceil(4 MiB / 9000)
    LineCacheInfo& five = cache.FindSlot(LineRequest{0, 5, 1});
    EXPECT_EQ(cache.GetCurrentIndex(), 5u);
    EXPECT_EQ(&cache.FindSlot(LineRequest{0, 472, 1}), &five);

    ASSERT_TRUE(cache.Setup(100, vex::PixelFormat(vex::kPixelBGR8), 0));
    EXPECT_EQ(cache.GetCount(), 4096u);  // narrow rows reach the cap first
    ASSERT_TRUE(cache.Setup(0, vex::PixelFormat(vex::kPixelBGRA8), 40000));
    EXPECT_EQ(cache.GetLineWidth(), 100u);  // width 0 keeps the width
    EXPECT_EQ(cache.GetCount(), 100u);

    // An invalid format frees the lines; nothing can be asked then.
    SourceImage record;
    ASSERT_TRUE(cache.Setup(0, vex::PixelFormat(), 0));
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_EQ(cache.GetLine(record, LineRequest{0, 0, 1}), nullptr);
}

TEST(LineCacheTest, RefusesWhatItCannotHold)
{
    SourceImage record;
    LineCache never;
    EXPECT_FALSE(never.Setup(0, vex::PixelFormat(vex::kPixelBGR8), 0));  // no width to divide by
    EXPECT_EQ(never.GetCount(), 0u);
    EXPECT_EQ(never.GetLine(record, LineRequest{0, 0, 1}), nullptr);

    CountingLineCache cache;
    ASSERT_TRUE(cache.Setup(10, vex::PixelFormat(vex::kPixelBGR8), 0));
    const LineRequest outside[] = {{8, 0, 3}, {-1, 0, 2}, {0, -1, 1},
                                   {0, 0, 0}, {10, 0, 1}, {0x7FFFFFFF, 0, 2}};
    for (const LineRequest& r : outside)
        EXPECT_EQ(cache.GetLine(record, r), nullptr) << r.x << " " << r.y << " " << r.count;
    EXPECT_TRUE(cache.reads.empty());
}

// ---- Image caches

class PixelCachesTest : public SourceTest {
protected:
    std::string Write(const std::string& name, int width, int height, uint32_t salt = 0)
    {
        const std::string path = dir.file(name);
        sourcetest::WriteBmp24(path, width, height,
                               [salt](int x, int y) { return UniqueColour(x, y) ^ salt; });
        return path;
    }
    static uint32_t PixelOf(SourceImage& record, int x, int y)
    {
        const uint8_t* p = record.GetPixelAddress(x, y, 1);
        return p ? (uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16) : 0xDEADu;
    }
    // Sets a file's time apart from anything written in this second.
    static void Age(const std::string& path, int seconds)
    {
        const auto when = std::filesystem::last_write_time(path);
        std::filesystem::last_write_time(path, when - std::chrono::seconds(seconds));
    }

    testing_support::TempDir dir;
};

TEST_F(PixelCachesTest, ImagesOf32MiBAndMoreAreHeldAsRows)
{
    // Sparse files: only the header is written, the pixels are a hole.
    struct Case {
        int height;
        bool lineImage;
    };
    for (const Case c : {Case{2047, false}, Case{2048, true}}) {
        const std::string path = dir.file("big" + std::to_string(c.height) + ".tga");
        sourcetest::Bytes header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        sourcetest::PutLE16(header, 4096);
        sourcetest::PutLE16(header, static_cast<uint32_t>(c.height));
        header.push_back(32);
        header.push_back(0x28);
        sourcetest::WriteFile(path, header);
        std::filesystem::resize_file(path, header.size() + 4096ull * 4 * c.height);

        SourceImage record(wxString::FromUTF8(path), wxString());
        ASSERT_TRUE(record.HasFile());
        ASSERT_EQ(record.GetSourceFormat().GetBitsPerPixel(), 32);
        if (c.lineImage)
            EXPECT_EQ(record.GetImageCache(), &GetLineImageCache());  // exactly 0x2000000 bytes
        else
            EXPECT_EQ(record.GetImageCache(), &GetVexImageCache());
    }
}

TEST_F(PixelCachesTest, ReturningToAnEarlierImageDecodesItOnce)
{
    SourceImage a(wxString::FromUTF8(Write("a.bmp", 5, 4)), wxString());
    SourceImage b(wxString::FromUTF8(Write("b.bmp", 6, 3, 0x123456)), wxString());
    const DecodedImageCache& decoded = GetDecodedImageCache();
    const auto& slot = static_cast<const VexImageInfo&>(GetVexImageCache().GetInfo(0));

    ASSERT_TRUE(a.Load(vex::PixelFormat(vex::kPixelBGR8)));
    const vex::VexImage* first = slot.GetImage();
    ASSERT_TRUE(a.Load(vex::PixelFormat(vex::kPixelBGR8)));
    ASSERT_TRUE(b.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_EQ(PixelOf(b, 2, 1), UniqueColour(2, 1) ^ 0x123456);
    ASSERT_TRUE(a.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_EQ(decoded.GetCount(), 2u);  // a, b: a was not decoded again
    EXPECT_EQ(slot.GetImage(), first);
    EXPECT_EQ(PixelOf(a, 4, 3), UniqueColour(4, 3));
}

// The decoded-image cache drops its oldest images to stay in budget; the
// image the slot reads from must never be among them.
TEST_F(PixelCachesTest, EvictedImagesAreDecodedAgain)
{
    DecodedImageCache& decoded = GetDecodedImageCache();
    struct BudgetScope {
        DecodedImageCache& cache;
        uint64_t saved = cache.GetBudget();
        ~BudgetScope() { cache.SetBudget(saved); }
    } restore{decoded};
    decoded.SetBudget(100);  // each image below is 5 x 4 x 3 = 60 bytes

    SourceImage a(wxString::FromUTF8(Write("a.bmp", 5, 4)), wxString());
    SourceImage b(wxString::FromUTF8(Write("b.bmp", 5, 4, 0x445566)), wxString());
    const vex::PixelFormat format(vex::kPixelBGR8);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(a.Load(format)) << round;
        EXPECT_EQ(PixelOf(a, 4, 3), UniqueColour(4, 3)) << round;
        ASSERT_TRUE(b.Load(format)) << round;
        EXPECT_EQ(PixelOf(b, 4, 3), UniqueColour(4, 3) ^ 0x445566) << round;
        EXPECT_EQ(decoded.GetCount(), 1u) << round;  // only the current one fits
        EXPECT_EQ(decoded.GetTotal(), 60u) << round;
    }
    // An image larger than the whole budget is kept all the same.
    decoded.SetBudget(10);
    SourceImage c(wxString::FromUTF8(Write("c.bmp", 6, 6, 0x010101)), wxString());
    ASSERT_TRUE(c.Load(format));
    EXPECT_EQ(PixelOf(c, 5, 5), UniqueColour(5, 5) ^ 0x010101);
    EXPECT_EQ(decoded.GetCount(), 1u);
}

TEST_F(PixelCachesTest, RewrittenFileGivesTheNewPixels)
{
    const std::string path = Write("same.bmp", 4, 3);
    Age(path, 20);
    SourceImage before(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(before.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_EQ(PixelOf(before, 3, 2), UniqueColour(3, 2));

    // The same name, a larger picture.
    Write("same.bmp", 9, 7, 0xABCDEF);
    SourceImage after(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(after.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_EQ(after.GetSize(), (OrientedSize{9, 7}));
    EXPECT_EQ(PixelOf(after, 8, 6), UniqueColour(8, 6) ^ 0xABCDEF);
    EXPECT_EQ(GetDecodedImageCache().GetCount(), 2u);

    // The stale record cannot be given pixels of another size: it fails
    // and draws nothing rather than reading past them.
    sourcetest::LogCapture log;
    EXPECT_FALSE(before.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_TRUE(sourcetest::AnyContains(log.errors, L"Could not open file"));
    vex::VexImage target(4, 3, vex::PixelFormat(vex::kPixelBGR8));
    std::memset(target.GetFirstRow(), 0x44, static_cast<size_t>(target.GetStride()) * 3);
    before.Draw(vex::IntRect(0, 0, 4, 3), target, 0, 0, 0);
    EXPECT_EQ(target.GetRow(2)[11], 0x44);
}

// A record whose file is not the one its image cache holds gets no pixels,
// even when the other file has the very same size and format.
TEST_F(PixelCachesTest, RowsNeverComeFromAnotherFile)
{
    SourceImage a(wxString::FromUTF8(Write("a.bmp", 5, 4)), wxString());
    SourceImage b(wxString::FromUTF8(Write("b.bmp", 5, 4, 0x00FFFF)), wxString());
    ASSERT_TRUE(a.Load(vex::PixelFormat(vex::kPixelBGR8)));
    // Asking for rows of b without loading it first: the line cache is set
    // up for b, but the image cache still holds a.
    b.SetDisplayFormat(vex::PixelFormat(vex::kPixelBGR8));
    b.ConfigureLineCache();
    EXPECT_EQ(PixelOf(b, 1, 1), 0u);
    ASSERT_TRUE(b.Load(vex::PixelFormat(vex::kPixelBGR8)));
    EXPECT_EQ(PixelOf(b, 1, 1), UniqueColour(1, 1) ^ 0x00FFFF);
}

TEST_F(PixelCachesTest, LineImagesServeTheSameRows)
{
    SourceImage record(wxString::FromUTF8(Write("rows.bmp", 7, 5)), wxString());
    record.SetImageCache(&GetLineImageCache());
    record.GetTransform().Rotate(90);
    ASSERT_TRUE(record.Load(vex::PixelFormat(vex::kPixelBGRA8)));
    EXPECT_EQ(GetDecodedImageCache().GetCount(), 0u);  // line images are not kept
    const uint8_t* row = record.GetPixelAddress(0, 6, 5);
    ASSERT_NE(row, nullptr);
    // Oriented row 6 is stored column 6 read upward.
    for (int X = 0; X < 5; ++X) {
        const uint32_t rgb = UniqueColour(6, 4 - X);
        EXPECT_EQ(row[4 * X], static_cast<uint8_t>(rgb)) << X;
        EXPECT_EQ(row[4 * X + 2], static_cast<uint8_t>(rgb >> 16)) << X;
        EXPECT_EQ(row[4 * X + 3], 0xFF) << X;
    }
    EXPECT_TRUE(record.Reload());
    EXPECT_EQ(PixelOf(record, 0, 0), UniqueColour(0, 4) & 0xFFFFFF);
}

// Two records in the two image caches with the same display format must not
// read each other's cached lines.
TEST_F(PixelCachesTest, RecordsTakeTurnsWithTheLineCache)
{
    SourceImage small(wxString::FromUTF8(Write("small.bmp", 5, 4)), wxString());
    SourceImage rows(wxString::FromUTF8(Write("rows.bmp", 5, 4, 0x0F0F0F)), wxString());
    rows.SetImageCache(&GetLineImageCache());
    const vex::PixelFormat format(vex::kPixelBGR8);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(small.Load(format));
        EXPECT_EQ(PixelOf(small, 1, 1), UniqueColour(1, 1)) << round;
        ASSERT_TRUE(rows.Load(format));
        EXPECT_EQ(PixelOf(rows, 1, 1), UniqueColour(1, 1) ^ 0x0F0F0F) << round;
    }
    // A transform changed behind the line cache's back is noticed too.
    ASSERT_TRUE(small.Load(format));
    EXPECT_EQ(PixelOf(small, 0, 0), UniqueColour(0, 0));
    small.GetTransform().SetMirrored(true);
    ASSERT_TRUE(small.Load(format));
    EXPECT_EQ(PixelOf(small, 0, 0), UniqueColour(4, 0));
}

}  // namespace
