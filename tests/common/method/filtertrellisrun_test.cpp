// A run of the Trellis method between two accessors: source rows as the
// engine sees them, finished rows on their way out, progress state, and the
// preview cache around the run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

#include "common/method/filter.h"
#include "common/method/filtertrellis.h"
#include "common/method/imageaccessor.h"
#include "common/method/previewcache.h"
#include "common/resizebase/resizebase.h"
#include "common/method/trellismyparams.h"
#include "common/method/unsharpmask.h"
#include "common/trellis/trellisthreads.h"

namespace {

// An image of 16-bit samples in memory behind the accessor interface.
class MemoryAccessor : public ImageAccessor {
public:
    MemoryAccessor(int width, int height, vex::PixelFormat format) : m_width(width), m_height(height)
    {
        m_format = format;
        m_samples = GetBytesPerPixel() / 2;
        pixels.assign(size_t(width) * size_t(height) * size_t(m_samples), 0);
    }

    int GetWidth() const override { return m_width; }
    int GetHeight() const override { return m_height; }
    void ReadRows(int x, int y, int width, uint16_t* out, void*) override
    {
        ++reads;
        y = std::clamp(y, 0, m_height - 1);
        for (int i = 0; i < width; ++i) {
            const int column = std::clamp(x + i, 0, m_width - 1);
            std::copy_n(At(column, y), m_samples, out + size_t(i) * size_t(m_samples));
        }
    }
    void WriteRows(int x, int y, int width, const uint16_t* data, void*) override
    {
        ASSERT_TRUE(y >= 0 && y < m_height && x >= 0 && x + width <= m_width);
        std::copy_n(data, size_t(width) * size_t(m_samples), At(x, y));
        rowsWritten.push_back(y);
        if (afterWrite)
            afterWrite(y);
    }

    uint16_t* At(int x, int y)
    {
        return &pixels[(size_t(y) * size_t(m_width) + size_t(x)) * size_t(m_samples)];
    }

    std::vector<uint16_t> pixels;
    std::vector<int> rowsWritten;
    std::function<void(int)> afterWrite;
    int reads = 0;

private:
    int m_width;
    int m_height;
    int m_samples = 0;
};

// A job that exists only to be asked whether to stop.
class StopJob : public ResizeBase {
public:
    StopJob() : ResizeBase(false, false) {}
    void Finish() override {}
    bool UsesPreviewCache() override { return true; }
    void OnRestart() override {}
    bool OnProgress(float, float) override { return false; }
    void OnStop() override {}
    void OnFinished() override {}
    void Stop() { Abort(); }
};

// Pixel (x, y) of a smooth colour picture, as 16-bit samples of 8-bit values.
void FillPicture(MemoryAccessor& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            uint16_t* p = image.At(x, y);
            p[0] = uint16_t((x * 20 % 256) * 257);
            p[1] = uint16_t((y * 30 % 256) * 257);
            p[2] = uint16_t(((x + y) * 10 % 256) * 257);
        }
}

class FilterTrellisRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterMethod(std::make_unique<FilterTrellis>()); }
    static void TearDownTestSuite() { UnregisterAllMethods(); }

    // The registered method with a preset's values, unsharp masking on or off.
    static std::unique_ptr<Filter> Method(bool unsharp)
    {
        std::unique_ptr<Filter> method = CreateMethod(-1);  // "Generic"
        method->SetValue(kTrellisUnsharpMask, unsharp ? 1.0f : 0.0f);
        return method;
    }
};

}  // namespace

TEST_F(FilterTrellisRunTest, SourceRowsOutsideTheRectangleAreRealPicture)
{
    // A source rectangle in the middle of a 5 x 10 grey image: rows above
    // and below it come from the image; only rows beyond the image repeat
    // its edge.
    MemoryAccessor src(5, 10, vex::kPixelGrey16);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 5; ++x)
            src.At(x, y)[0] = uint16_t((10 * y + x) << 8 | 0xFF);  // the low byte is dropped
    MemoryAccessor dst(8, 8, vex::kPixelGrey16);
    UnsharpMaskPostProcess usm(&dst);
    MyParams params(&src, vex::FloatRect{1, 3, 2, 3}, &dst, vex::IntRect{0, 0, 8, 8}, &usm, nullptr);
    EXPECT_EQ(params.m_channels, 1);
    params.SetSourceWindow(-1, -4, 3, 20);

    struct Case {
        int index;
        int imageRow;
    };
    const Case cases[] = {{0, 0}, {3, 0}, {4, 0}, {5, 1}, {10, 6}, {13, 9}, {17, 9}, {-1, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out(3 * 4, 0xAA);
        ASSERT_TRUE(params.GetSourceRow(c.index, out.data()));
        const int y = c.imageRow;
        const std::vector<uint8_t> expected = {uint8_t(10 * y),     0, 0, 0, uint8_t(10 * y), 0, 0, 0,
                                               uint8_t(10 * y + 1), 0, 0, 0};
        EXPECT_EQ(out, expected) << "window row " << c.index;
    }
}

TEST_F(FilterTrellisRunTest, FinishedRowsAreWidenedAndCountedAsProgress)
{
    MemoryAccessor src(2, 2, vex::kPixelBGR16);
    MemoryAccessor dst(2, 4, vex::kPixelBGR16);
    UnsharpMaskPostProcess usm(&dst);  // not initialised: rows pass through
    usm.Init(vex::IntRect{0, 0, 2, 4}, dst.GetWorkingFormat());
    MyParams params(&src, vex::FloatRect{0, 0, 2, 2}, &dst, vex::IntRect{0, 0, 2, 4}, &usm, nullptr);
    const uint32_t row[] = {0x00030201u, 0xFF00FFFEu};
    ASSERT_TRUE(params.PutRow(1, row));
    EXPECT_FLOAT_EQ(params.m_outputProgress, 0.25f);
    EXPECT_EQ(std::vector<uint16_t>(dst.At(0, 1), dst.At(0, 1) + 6),
              (std::vector<uint16_t>{257, 2 * 257, 3 * 257, 0xFEFE, 0xFFFF, 0}));
}

// The engine's words widened on both vector paths, for every layout and for
// widths around the four pixels the AVX2 shuffles take at a time: each
// sample the engine makes is its byte times 257, the others are 0.
TEST_F(FilterTrellisRunTest, RowsAreWidenedAlikeOnBothVectorPathsForEveryLayoutAndWidth)
{
    const struct {
        vex::PixelFormat format;
        int channels;  // samples the engine makes
    } layouts[] = {
        {vex::kPixelGrey16, 1}, {vex::kPixelBGR16, 3}, {vex::kPixelBGRX16, 3}, {vex::kPixelBGRA16, 4}};
    uint32_t seed = 12345;
    for (const auto& layout : layouts)
        for (int width : {1, 3, 4, 5, 7, 8, 9, 37})
            for (bool wide : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "format " << layout.format.GetId() << ", width " << width
                                                  << (wide ? ", AVX2" : ", plain"));
                trellis::SetWideVectorsAllowed(wide);
                MemoryAccessor src(width, 2, layout.format);
                MemoryAccessor dst(width, 1, layout.format);
                UnsharpMaskPostProcess usm(&dst);  // off: the row goes on as widened
                usm.Init(vex::IntRect{0, 0, width, 1}, dst.GetWorkingFormat());
                MyParams params(&src, vex::FloatRect{0, 0, float(width), 2}, &dst,
                                vex::IntRect{0, 0, width, 1}, &usm, nullptr);
                std::vector<uint32_t> row(static_cast<size_t>(width));
                for (uint32_t& word : row)
                    word = seed = seed * 1103515245u + 12345u;
                ASSERT_TRUE(params.PutRow(0, row.data()));
                const int stride = dst.GetBytesPerPixel() / 2;
                for (int x = 0; x < width; ++x)
                    for (int c = 0; c < stride; ++c) {
                        const uint16_t expected =
                            c < layout.channels ? uint16_t(((row[size_t(x)] >> (8 * c)) & 0xFF) * 257) : 0;
                        ASSERT_EQ(dst.At(x, 0)[c], expected) << "pixel " << x << ", sample " << c;
                    }
            }
    trellis::SetWideVectorsAllowed(true);
}

TEST_F(FilterTrellisRunTest, FlatPictureStaysFlatAndProgressEndsWithTheRun)
{
    MemoryAccessor src(6, 4, vex::kPixelBGR16);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            uint16_t* p = src.At(x, y);
            p[0] = 40 * 257;
            p[1] = 120 * 257;
            p[2] = 220 * 257;
        }
    MemoryAccessor dst(24, 16, vex::kPixelBGR16);
    // Without artificial detail and sharpening nothing may add to a flat colour.
    auto* method = static_cast<FilterTrellis*>(Method(false).release());
    method->SetValue(kTrellisDetail, 0.0f);
    std::unique_ptr<Filter> owner(method);
    method->Run(&src, vex::FloatRect{0, 0, 6, 4}, &dst, vex::IntRect{0, 0, 24, 16}, nullptr, false, 0);

    ASSERT_EQ(dst.rowsWritten.size(), 16u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(std::vector<uint16_t>(dst.At(x, y), dst.At(x, y) + 3),
                      (std::vector<uint16_t>{40 * 257, 120 * 257, 220 * 257}))
                << x << ", " << y;
    EXPECT_EQ(method->m_runParams, nullptr);
    EXPECT_EQ(method->GetProgress(), 0.0f);
}

TEST_F(FilterTrellisRunTest, CompleteCachedResultIsWrittenWithoutRunningTheEngine)
{
    PreviewCache* cache = GetPreviewCache();
    ASSERT_NE(cache, nullptr);
    const vex::IntRect rect{0, 0, 20, 12};
    const uint32_t key = 0x5EED0001;
    std::unique_ptr<Filter> method = Method(true);

    MemoryAccessor src(5, 3, vex::kPixelBGR16);
    FillPicture(src);
    MemoryAccessor first(20, 12, vex::kPixelBGR16);
    method->Run(&src, vex::FloatRect{0, 0, 5, 3}, &first, rect, nullptr, true, key);
    ASSERT_EQ(first.rowsWritten.size(), 12u);

    src.reads = 0;
    MemoryAccessor second(20, 12, vex::kPixelBGR16);
    method->Run(&src, vex::FloatRect{0, 0, 5, 3}, &second, rect, nullptr, true, key);
    EXPECT_EQ(src.reads, 0) << "the engine ran";
    EXPECT_EQ(second.rowsWritten.size(), 12u);
    EXPECT_EQ(second.pixels, first.pixels);
}

TEST_F(FilterTrellisRunTest, AbortedRunIsCachedOnlyWithoutTheUnsharpMask)
{
    PreviewCache* cache = GetPreviewCache();
    ASSERT_NE(cache, nullptr);
    struct Case {
        bool unsharp;
        uint32_t key;
        bool stored;
    };
    const Case cases[] = {{true, 0xAB0001, false}, {false, 0xAB0002, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unsharp ? "unsharp mask on" : "unsharp mask off");
        const vex::IntRect rect{0, 0, 16, 40};
        MemoryAccessor src(4, 10, vex::kPixelBGR16);
        FillPicture(src);
        MemoryAccessor dst(16, 40, vex::kPixelBGR16);
        StopJob job;
        dst.afterWrite = [&job](int row) {
            if (row == 9)
                job.Stop();
        };
        std::unique_ptr<Filter> method = Method(c.unsharp);
        method->Run(&src, vex::FloatRect{0, 0, 4, 10}, &dst, rect, &job, true, c.key);

        EXPECT_LT(dst.rowsWritten.size(), 40u);
        MemoryAccessor probe(16, 40, vex::kPixelBGR16);
        const int found = cache->Lookup(&probe, rect, c.key);
        if (c.stored) {
            EXPECT_GT(found, 0);
            EXPECT_LT(found, 40);
        } else {
            EXPECT_EQ(found, 0);
        }
    }
}

// The engine's threads make the rows and sharpen them too, and with threads
// a file's rows are converted and encoded on a thread of their own: every
// thread count writes the same rows in order, with the mask on and off,
// into a file's accessor and into the preview's.
TEST_F(FilterTrellisRunTest, EveryThreadCountWritesTheSameRowsInOrder)
{
    const int width = 90;
    const int height = 60;
    MemoryAccessor src(width, height, vex::kPixelBGR16);
    FillPicture(src);
    const vex::IntRect rect{0, 0, 4 * width, 4 * height};
    std::vector<int> inOrder(size_t(rect.height));
    std::iota(inOrder.begin(), inOrder.end(), 0);
    for (bool unsharp : {true, false})
        for (bool preview : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << (unsharp ? "mask on, " : "mask off, ") << (preview ? "preview" : "file"));
            std::vector<uint16_t> first;
            for (int threads : {1, 2, 3, 8}) {
                SCOPED_TRACE(::testing::Message() << threads << " threads");
                trellis::SetRunThreads(threads);
                MemoryAccessor dst(rect.width, rect.height, vex::kPixelBGR16);
                std::unique_ptr<Filter> method = Method(unsharp);
                // A key of its own per run: nothing comes from the preview cache.
                static uint32_t key = 0xCD0000;
                method->Run(&src, vex::FloatRect{0, 0, float(width), float(height)}, &dst, rect, nullptr,
                            preview, ++key);
                EXPECT_EQ(dst.rowsWritten, inOrder);
                if (first.empty())
                    first = dst.pixels;
                else
                    EXPECT_TRUE(dst.pixels == first);
            }
        }
    trellis::SetRunThreads(0);
}

// A sink that stops the job in the middle of the image, as a failed write
// does: the run ends early on every thread count, with the rows before in
// order, although the mask hands its rows on some way behind the engine.
// The picture is tall enough that the rows between the engine and the sink
// (up to 128 in the row queue and about a quarter of the image in the
// mask) cannot reach its end: with a short one, a sink thread that fell
// behind on a busy machine only heard of the stop once the engine had made
// every row.
TEST_F(FilterTrellisRunTest, ASinkThatStopsTheJobEndsTheRunEarlyOnEveryThreadCount)
{
    MemoryAccessor src(90, 150, vex::kPixelBGR16);
    FillPicture(src);
    const vex::IntRect rect{0, 0, 360, 600};
    for (bool unsharp : {true, false})
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(::testing::Message()
                         << (unsharp ? "mask on, " : "mask off, ") << threads << " threads");
            trellis::SetRunThreads(threads);
            MemoryAccessor dst(rect.width, rect.height, vex::kPixelBGR16);
            StopJob job;
            dst.afterWrite = [&job](int row) {
                if (row == 40)
                    job.Stop();
            };
            std::unique_ptr<Filter> method = Method(unsharp);
            method->Run(&src, vex::FloatRect{0, 0, 90, 150}, &dst, rect, &job, false, 0);
            ASSERT_GE(dst.rowsWritten.size(), 41u);
            EXPECT_LT(dst.rowsWritten.size(), size_t(rect.height));
            for (size_t i = 0; i < dst.rowsWritten.size(); ++i)
                ASSERT_EQ(dst.rowsWritten[i], int(i));
        }
    trellis::SetRunThreads(0);
}

// A job that stops once the run has handed on half of its rows. The whole
// picture is one batch of rows here, so the stop comes in the middle of one.
class HalfWayJob : public StopJob {
public:
    const Filter* method = nullptr;
    bool ShouldAbort() override { return method != nullptr && method->GetOutputProgress() >= 0.5f; }
};

// The stop ends the run at the same row on every thread count: without the
// mask exactly the rows up to the half go out; with it, in order, the rows
// its groups had finished by then, the same ones whenever threads share it.
TEST_F(FilterTrellisRunTest, AStopInTheMiddleOfABatchEndsAtTheSameRowOnEveryThreadCount)
{
    MemoryAccessor src(90, 60, vex::kPixelBGR16);
    FillPicture(src);
    const vex::IntRect rect{0, 0, 360, 240};
    for (bool unsharp : {true, false}) {
        std::vector<int> sharedRows;
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(::testing::Message()
                         << (unsharp ? "mask on, " : "mask off, ") << threads << " threads");
            trellis::SetRunThreads(threads);
            MemoryAccessor dst(rect.width, rect.height, vex::kPixelBGR16);
            std::unique_ptr<Filter> method = Method(unsharp);
            HalfWayJob job;
            job.method = method.get();
            method->Run(&src, vex::FloatRect{0, 0, 90, 60}, &dst, rect, &job, false, 0);
            std::vector<int> inOrder(dst.rowsWritten.size());
            std::iota(inOrder.begin(), inOrder.end(), 0);
            EXPECT_EQ(dst.rowsWritten, inOrder);
            if (!unsharp) {
                EXPECT_EQ(dst.rowsWritten.size(), size_t(rect.height / 2 + 1));
            } else if (threads == 1) {
                EXPECT_EQ(dst.rowsWritten.size(), size_t(rect.height / 2 + 1 - 3)) << "three rows behind";
            } else {
                EXPECT_GT(dst.rowsWritten.size(), 0u) << "some groups were finished";
                if (sharedRows.empty())
                    sharedRows = dst.rowsWritten;
                else
                    EXPECT_EQ(dst.rowsWritten, sharedRows);
            }
            EXPECT_LT(dst.rowsWritten.size(), size_t(rect.height));
        }
    }
    trellis::SetRunThreads(0);
}
