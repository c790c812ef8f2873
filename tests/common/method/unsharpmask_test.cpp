// Unsharp masking of the rows on their way to the destination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

#include "common/method/unsharpmask.h"
#include "common/trellis/columnworkers.h"
#include "common/trellis/trellisthreads.h"
#include "memoryrows.h"

namespace {

// An image of whole samples (8 or 16 bits) as plain ints, row by row.
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<int> samples;

    int At(int x, int y, int c) const { return samples[(size_t(y) * width + x) * channels + c]; }
};

Image RandomImage(int width, int height, int channels, int maxSample, unsigned seed)
{
    Image image{width, height, channels, {}};
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> sample(0, maxSample);
    image.samples.resize(size_t(width) * height * channels);
    for (int& s : image.samples) {
        s = sample(random);
    }
    return image;
}

// The sharpening computed for the whole image at once, with coordinates
// outside the image clamped to its edges.
Image ReferenceSharpen(const Image& in, const std::vector<int>& kernel, int r, int bits)
{
    const int n = 2 * r + 1;
    const int64_t maxSample = (1 << bits) - 1;
    const int bandFirst = std::max(r - 2, 0);
    const int bandLast = std::min(r + 2, n - 1);
    auto clampX = [&](int x) { return std::clamp(x, 0, in.width - 1); };
    auto clampY = [&](int y) { return std::clamp(y, 0, in.height - 1); };

    Image out = in;
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            for (int c = 0; c < in.channels; ++c) {
                int64_t sum = 0;
                for (int i = 0; i < n; ++i) {
                    for (int j = 0; j < n; ++j) {
                        sum += int64_t(in.At(clampX(x + j - r), clampY(y + i - r), c)) *
                               kernel[size_t(i) * n + j];
                    }
                }
                int64_t lowest = maxSample;
                int64_t highest = 0;
                for (int i = bandFirst; i <= bandLast; ++i) {
                    for (int j = bandFirst; j <= bandLast; ++j) {
                        const int64_t s = in.At(clampX(x + j - r), clampY(y + i - r), c);
                        lowest = std::min(lowest, s);
                        highest = std::max(highest, s);
                    }
                }
                const int64_t value = sum >> 12;
                const int64_t lo = (3276 * lowest) >> 12;
                const int64_t hi = (3276 * highest + 820 * maxSample) >> 12;
                out.samples[(size_t(y) * in.width + x) * in.channels + c] =
                    int(value < lo ? lo : std::min(value, hi));
            }
        }
    }
    return out;
}

// How RunMask hands the rows over: from a row of its own, or written where
// the mask offers to take them in place (as the resampler's rows come).
enum class Feed { Copied, InPlace };

// Feeds the image row by row through a mask over a destination of the same
// size and returns what arrived there.
Image RunMask(const Image& in, vex::PixelFormat format, double radius, double amount,
              MemoryRows* dst = nullptr, trellis::ColumnWorkers* workers = nullptr, Feed feed = Feed::Copied)
{
    MemoryRows sink(in.width, in.height, format);
    if (!dst) {
        dst = &sink;
    }
    const bool bytes = format.GetBitsPerChannel() != 16;
    UnsharpMaskPostProcess mask(dst);
    mask.SetWorkers(workers);
    mask.SetAmount(amount);
    mask.SetRadius(radius);
    EXPECT_TRUE(mask.Init(vex::IntRect(0, 0, in.width, in.height), format));

    std::vector<uint16_t> ownRow(size_t(in.width) * in.channels);
    for (int y = 0; y < in.height; ++y) {
        uint16_t* row =
            feed == Feed::InPlace ? mask.RowToFill(y, in.width, format.GetBytesPerPixel()) : nullptr;
        if (feed == Feed::InPlace && !bytes) {
            EXPECT_NE(row, nullptr) << "row " << y;
        }
        if (row == nullptr) {
            row = ownRow.data();
        }
        for (int s = 0; s < in.width * in.channels; ++s) {
            const int value = in.samples[size_t(y) * in.width * in.channels + s];
            if (bytes) {
                reinterpret_cast<uint8_t*>(row)[s] = uint8_t(value);
            } else {
                row[s] = uint16_t(value);
            }
        }
        mask.ProcessLine(y, in.width, row);
    }
    mask.Release();

    Image out{in.width, in.height, in.channels, {}};
    out.samples.resize(in.samples.size());
    for (int y = 0; y < in.height; ++y) {
        for (int s = 0; s < in.width * in.channels; ++s) {
            const uint16_t* stored = dst->Row(y);
            out.samples[size_t(y) * in.width * in.channels + s] =
                bytes ? reinterpret_cast<const uint8_t*>(stored)[s] : stored[s];
        }
    }
    return out;
}

TEST(UnsharpKernel, EntriesAreTruncatedOnTheirOwnAndSumALittleAbove4096)
{
    struct Case {
        double radius;
        double amount;
        int r;
        int sum;
    };
    // The radius and intensity pairs of the built-in presets, and the extremes.
    const Case cases[] = {
        {2.5, 1, 3, 4117},    {2, 2, 2, 4107},   {3, 2.5, 3, 4118}, {2, 1, 2, 4107},   {2.75, 2.25, 3, 4125},
        {1.75, 1.5, 2, 4103}, {3.5, 3, 4, 4139}, {0.5, 1, 1, 4096}, {10, 5, 10, 4328},
    };
    for (const Case& c : cases) {
        const std::vector<int> kernel = MakeUnsharpKernel(c.radius, c.amount);
        const int n = 2 * c.r + 1;
        ASSERT_EQ(kernel.size(), size_t(n) * n) << "radius " << c.radius;
        EXPECT_EQ(std::accumulate(kernel.begin(), kernel.end(), 0), c.sum) << "radius " << c.radius;
        const int centre = c.r * n + c.r;
        EXPECT_GE(kernel[centre], 4096);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (i * n + j != centre) {
                    EXPECT_LE(kernel[i * n + j], 0);
                }
                EXPECT_EQ(kernel[i * n + j], kernel[j * n + i]) << "symmetric";
                EXPECT_EQ(kernel[i * n + j], kernel[(n - 1 - i) * n + (n - 1 - j)]) << "symmetric";
            }
        }
    }
}

TEST(UnsharpMask, RadiusDecidesTheKernelSize)
{
    MemoryRows sink(20, 20, vex::kPixelRGB16);
    struct Case {
        double radius;
        double amount;
        int height;
        bool enabled;
        int r;
    };
    const Case cases[] = {
        {2.5, 1.0, 20, true, 3},    {0.01, 1.0, 20, true, 1},   {0.005, 1.0, 20, false, 0},
        {2.5, 0.005, 20, false, 0}, {0.0, 0.0, 20, false, 0},   {NAN, 1.0, 20, false, 0},
        {1.0, NAN, 20, false, 0},   {2.5, 1.0, 3, false, 3},     // the image is not taller than the radius
        {2.5, 1.0, 4, true, 3},     {1e9, 1.0, 20, false, 100},  // capped, and still too tall for the image
    };
    for (const Case& c : cases) {
        UnsharpMaskPostProcess mask(&sink);
        mask.SetRadius(c.radius);
        mask.SetAmount(c.amount);
        EXPECT_TRUE(mask.Init(vex::IntRect(0, 0, 20, c.height), vex::kPixelRGB16));
        EXPECT_EQ(mask.IsEnabled(), c.enabled) << "radius " << c.radius << " amount " << c.amount;
        EXPECT_EQ(mask.GetKernelRadius(), c.r) << "radius " << c.radius << " amount " << c.amount;
        if (c.enabled) {
            EXPECT_EQ(mask.GetKernel().size(), size_t(2 * c.r + 1) * (2 * c.r + 1));
        }
    }
}

TEST(UnsharpMask, OffPassesEveryRowThroughAtOnce)
{
    const Image in = RandomImage(7, 5, 3, 65535, 1);
    for (double radius : {0.0, 2.5}) {
        MemoryRows sink(7, 5, vex::kPixelRGB16);
        UnsharpMaskPostProcess mask(&sink);
        mask.SetRadius(radius);
        mask.SetAmount(0.0);
        ASSERT_TRUE(mask.Init(vex::IntRect(0, 0, 7, 5), vex::kPixelRGB16));
        std::vector<uint16_t> row(21);
        for (int y = 0; y < 5; ++y) {
            std::copy_n(in.samples.begin() + y * 21, 21, row.begin());
            mask.ProcessLine(y, 7, row.data());
            EXPECT_EQ(sink.writes.size(), size_t(y + 1)) << "row " << y << " goes on at once";
        }
        EXPECT_TRUE(std::equal(in.samples.begin(), in.samples.end(), sink.pixels.begin()));
    }
}

// With r = 2 the output lags two rows, and the last row releases the rest.
TEST(UnsharpMask, EmitsEveryRowOnceInOrder)
{
    const int height = 9;
    MemoryRows sink(6, height, vex::kPixelGrey16);
    UnsharpMaskPostProcess mask(&sink);
    mask.SetRadius(1.5);
    mask.SetAmount(1.0);
    ASSERT_TRUE(mask.Init(vex::IntRect(0, 0, 6, height), vex::kPixelGrey16));
    ASSERT_EQ(mask.GetKernelRadius(), 2);

    std::vector<uint16_t> row(6, 1000);
    std::vector<std::vector<int>> emittedPerRow;
    for (int y = 0; y < height; ++y) {
        const size_t before = sink.writes.size();
        mask.ProcessLine(y, 6, row.data());
        emittedPerRow.emplace_back(sink.writes.begin() + long(before), sink.writes.end());
    }
    EXPECT_TRUE(emittedPerRow[0].empty());
    EXPECT_TRUE(emittedPerRow[1].empty());
    EXPECT_EQ(emittedPerRow[2], std::vector<int>{0});
    EXPECT_EQ(emittedPerRow[5], std::vector<int>{3});
    EXPECT_EQ(emittedPerRow[height - 1], (std::vector<int>{height - 3, height - 2, height - 1}));

    std::vector<int> all(height);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sink.writes, all);
}

// On both vector paths and with the rows and columns shared by threads: the
// AVX2 loops, the split rows and the groups of rows must give the plain
// loops' bytes.
TEST(UnsharpMask, EqualsTheWholeImageComputationOnEveryVectorPathAndThreadCount)
{
    struct Case {
        int width, height;
        vex::PixelFormat format;
        int channels;
        double radius, amount;
    };
    const Case cases[] = {
        {13, 9, vex::kPixelRGB16, 3, 2.5, 1.0},       // r = 3
        {17, 11, vex::kPixelBGRA16, 4, 1.75, 1.5},    // r = 2
        {9, 7, vex::kPixelGrey16, 1, 0.5, 2.0},       // r = 1: a 3-row ring
        {5, 3, vex::kPixelGreyAlpha16, 2, 0.3, 3.0},  // r = 1, as few rows as allowed
        {1, 5, vex::kPixelRGB16, 3, 2.0, 2.0},        // one column
        {11, 13, vex::kPixelRGB16, 3, 3.5, 5.0},      // r = 4, strongest setting
        {7, 9, vex::kPixelRGB16, 3, 2.0, 900.0},      // sums beyond 32 bits
        {45, 37, vex::kPixelRGB16, 3, 15.5, 0.5},     // r = 16, the widest kernel summed in registers
        {40, 38, vex::kPixelGrey16, 1, 16.5, 0.5},    // r = 17, beyond it
        {15, 9, vex::kPixelRGB8, 3, 2.5, 1.0},        // 8-bit samples
        {9, 5, vex::kPixelGrey8, 1, 0.5, 2.5},
        {67, 9, vex::kPixelRGB16, 3, 2.5, 1.0},  // wide enough for whole vectors and a tail
        {61, 7, vex::kPixelBGRA8, 4, 1.5, 2.0},
        {1400, 6, vex::kPixelRGB16, 3, 2.5, 1.0},  // rows long enough to be shared by threads
        {900, 5, vex::kPixelBGRA16, 4, 3.5, 2.0},
        // With threads, rows are sharpened in groups, several at once,
        // whose input rows reuse the places of rows no longer needed.
        {6000, 40, vex::kPixelRGB8, 3, 2.5, 1.0},
        {9000, 31, vex::kPixelRGB16, 3, 0.5, 2.0},
    };
    trellis::ColumnWorkers threeThreads(3);
    for (trellis::ColumnWorkers* workers : {static_cast<trellis::ColumnWorkers*>(nullptr), &threeThreads})
        for (bool wide : {true, false})
            for (Feed feed : {Feed::Copied, Feed::InPlace})
                for (unsigned seed = 10; const Case& c : cases) {
                    trellis::SetWideVectorsAllowed(wide);
                    SCOPED_TRACE(wide ? "AVX2 where the processor has it" : "without AVX2");
                    SCOPED_TRACE(feed == Feed::InPlace ? "rows written in place" : "rows copied in");
                    const int bits = c.format.GetBitsPerChannel() == 16 ? 16 : 8;
                    const Image in = RandomImage(c.width, c.height, c.channels, (1 << bits) - 1, seed++);
                    const Image out = RunMask(in, c.format, c.radius, c.amount, nullptr, workers, feed);
                    trellis::SetWideVectorsAllowed(true);
                    const std::vector<int> kernel = MakeUnsharpKernel(c.radius, c.amount);
                    const int r = int(std::trunc(c.radius + 0.99));
                    const Image expected = ReferenceSharpen(in, kernel, r, bits);
                    EXPECT_EQ(out.samples, expected.samples)
                        << c.width << " x " << c.height << ", " << c.channels << " channels, radius "
                        << c.radius << " amount " << c.amount;
                }
}

// A row is offered for writing in place only where ProcessLine would store
// it whole; anywhere else the caller keeps its own row.
TEST(UnsharpMask, OffersAPlaceOnlyForARowItWouldStoreWhole)
{
    const vex::IntRect rect(4, 10, 20, 8);
    MemoryRows sink(40, 40, vex::kPixelRGB16);
    UnsharpMaskPostProcess mask(&sink);
    mask.SetAmount(1.0);
    mask.SetRadius(2.0);
    ASSERT_TRUE(mask.Init(rect, vex::kPixelRGB16));
    constexpr int kPixelBytes = 6;

    EXPECT_EQ(mask.RowToFill(9, 20, kPixelBytes), nullptr) << "above the rectangle";
    EXPECT_EQ(mask.RowToFill(18, 20, kPixelBytes), nullptr) << "below the rectangle";
    EXPECT_EQ(mask.RowToFill(10, 21, kPixelBytes), nullptr) << "wider than the rectangle";
    EXPECT_EQ(mask.RowToFill(10, 0, kPixelBytes), nullptr) << "empty";
    EXPECT_EQ(mask.RowToFill(10, 20, 8), nullptr) << "another layout";

    std::vector<uint16_t> row(20 * 3, 1000);
    uint16_t* first = mask.RowToFill(10, 20, kPixelBytes);
    ASSERT_NE(first, nullptr);
    std::copy(row.begin(), row.end(), first);
    mask.ProcessLine(10, 20, first);
    EXPECT_EQ(mask.RowToFill(10, 20, kPixelBytes), nullptr) << "a row that came already";
    EXPECT_NE(mask.RowToFill(11, 19, kPixelBytes), nullptr) << "a narrower row";

    UnsharpMaskPostProcess off(&sink);
    ASSERT_TRUE(off.Init(rect, vex::kPixelRGB16));  // no radius: rows pass through
    EXPECT_EQ(off.RowToFill(10, 20, kPixelBytes), nullptr);
    UnsharpMaskPostProcess bytes(&sink);
    bytes.SetAmount(1.0);
    bytes.SetRadius(2.0);
    ASSERT_TRUE(bytes.Init(rect, vex::kPixelRGB8));
    EXPECT_EQ(bytes.RowToFill(10, 20, 3), nullptr) << "8-bit rows are widened on the way in";
}

TEST(UnsharpMask, FlatAreasStayFlatWithinAFewUnits)
{
    for (int value : {0, 1000, 128 * 257, 60000, 65535}) {
        Image in{11, 8, 3, std::vector<int>(11 * 8 * 3, value)};
        const Image out = RunMask(in, vex::kPixelRGB16, 2.5, 1.0);  // "Generic"
        const int first = out.samples.front();
        EXPECT_TRUE(std::all_of(out.samples.begin(), out.samples.end(), [&](int s) { return s == first; }))
            << value;
        EXPECT_GE(first, value);
        EXPECT_LE(first, value + value * 43 / 4096 + 1) << value;
        if (value == 128 * 257) {
            EXPECT_EQ(first >> 8, 129) << "8-bit 128 comes back as 129";
        }
    }
}

TEST(UnsharpMask, StepEdgeStaysInsideTheBand)
{
    Image in{16, 6, 1, {}};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 16; ++x) {
            in.samples.push_back(x < 8 ? 0 : 32768);
        }
    }
    const int bound = (3276 * 32768 + 820 * 65535) >> 12;
    for (double amount : {1.0, 5.0}) {
        const Image out = RunMask(in, vex::kPixelGrey16, 2.5, amount);
        const auto [lowest, highest] = std::minmax_element(out.samples.begin(), out.samples.end());
        EXPECT_GE(*lowest, 0);
        EXPECT_LE(*highest, bound) << "amount " << amount;
        EXPECT_GT(*highest, 32768) << "the edge is sharpened";
        EXPECT_EQ(out.At(0, 3, 0), 0);
        const std::vector<int> kernel = MakeUnsharpKernel(2.5, amount);
        const int kernelSum = std::accumulate(kernel.begin(), kernel.end(), 0);
        EXPECT_EQ(out.At(15, 3, 0), (32768 * kernelSum) >> 12)
            << "far from the edge only the kernel's excess remains";
    }
}

TEST(UnsharpMask, WritesAtTheRectanglesPlace)
{
    const Image in = RandomImage(6, 5, 1, 65535, 99);
    MemoryRows sink(10, 12, vex::kPixelGrey16);
    UnsharpMaskPostProcess mask(&sink);
    mask.SetRadius(1.0);
    mask.SetAmount(1.0);
    ASSERT_TRUE(mask.Init(vex::IntRect(3, 4, 6, 5), vex::kPixelGrey16));
    std::vector<uint16_t> row(6);
    for (int y = 0; y < 5; ++y) {
        std::copy_n(in.samples.begin() + y * 6, 6, row.begin());
        mask.ProcessLine(4 + y, 6, row.data());
    }
    EXPECT_EQ(sink.writes, (std::vector<int>{4, 5, 6, 7, 8}));

    const Image expected = ReferenceSharpen(in, mask.GetKernel(), 1, 16);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(sink.Row(4 + y)[3 + x], expected.At(x, y, 0)) << x << ", " << y;
        }
    }
    EXPECT_EQ(sink.Row(4)[2], 0) << "nothing left of the rectangle";
}

TEST(UnsharpMask, IgnoresRowsOutsideTheRectangleAndTooWideRows)
{
    MemoryRows sink(8, 6, vex::kPixelGrey16);
    UnsharpMaskPostProcess mask(&sink);
    mask.SetRadius(1.0);
    mask.SetAmount(1.0);
    ASSERT_TRUE(mask.Init(vex::IntRect(0, 0, 4, 6), vex::kPixelGrey16));
    std::vector<uint16_t> wide(64, 500);
    mask.ProcessLine(-1, 4, wide.data());
    mask.ProcessLine(6, 4, wide.data());
    EXPECT_TRUE(sink.writes.empty());
    for (int y = 0; y < 6; ++y) {
        mask.ProcessLine(y, 64, wide.data());  // only the rectangle's 4 pixels are taken
    }
    EXPECT_EQ(sink.writes.size(), 6u);
    EXPECT_EQ(sink.Row(0)[4], 0) << "nothing beyond the rectangle's width";
}

// The "Generic" preset's mask over 16-bit RGB rows, sharing the workers.
bool InitGenericRgb16(UnsharpMaskPostProcess& mask, trellis::ColumnWorkers& workers, int width, int height)
{
    mask.SetWorkers(&workers);
    mask.SetRadius(2.5);
    mask.SetAmount(1.0);
    return mask.Init(vex::IntRect(0, 0, width, height), vex::kPixelRGB16);
}

// With threads the groups of rows go on when their places are needed again,
// not when a thread happens to finish them: the rows reach the sink in
// order, each once, and at the same input rows on every thread count and
// every run; and the mask stays well behind the input by no more than part
// of the image, so that a failing sink is noticed long before the end.
TEST(UnsharpMask, WithThreadsRowsGoOnInOrderAtTheSameRowsEveryTime)
{
    const int width = 2000;
    const int height = 60;
    const Image in = RandomImage(width, height, 3, 65535, 7);
    auto emissions = [&](trellis::ColumnWorkers& workers) {
        MemoryRows sink(width, height, vex::kPixelRGB16);
        UnsharpMaskPostProcess mask(&sink);
        EXPECT_TRUE(InitGenericRgb16(mask, workers, width, height));
        std::vector<uint16_t> row(size_t(width) * 3);
        std::vector<size_t> handedOnBefore;  // rows on the sink before input row y
        for (int y = 0; y < height; ++y) {
            handedOnBefore.push_back(sink.writes.size());
            std::copy_n(in.samples.begin() + long(row.size()) * y, row.size(), row.begin());
            mask.ProcessLine(y, width, row.data());
        }
        std::vector<int> all(height);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(sink.writes, all);
        EXPECT_GT(handedOnBefore.back(), size_t(height / 2)) << "the mask lags too far behind";
        return handedOnBefore;
    };
    trellis::ColumnWorkers two(2);
    trellis::ColumnWorkers eight(8);
    const std::vector<size_t> first = emissions(two);
    EXPECT_EQ(emissions(eight), first);
    EXPECT_EQ(emissions(eight), first);
    EXPECT_EQ(emissions(two), first);
}

// Near the top of the image the groups are small and go on early, so that
// the stage after the mask starts long before the places run out: the
// first four rows go on as soon as the next group starts (input row 7 + r),
// the lag behind the input then doubles with each group, and the result is
// the same as the whole-image computation.
TEST(UnsharpMask, WithThreadsTheFirstRowsGoOnSoonAndTheLagGrowsGradually)
{
    const int width = 2000;
    const int height = 200;
    const Image in = RandomImage(width, height, 3, 65535, 13);
    const Image expected = ReferenceSharpen(in, MakeUnsharpKernel(2.5, 1.0), 3, 16);
    for (int threads : {2, 8}) {
        SCOPED_TRACE(threads);
        trellis::ColumnWorkers workers(threads);
        MemoryRows sink(width, height, vex::kPixelRGB16);
        UnsharpMaskPostProcess mask(&sink);
        ASSERT_TRUE(InitGenericRgb16(mask, workers, width, height));
        const int r = mask.GetKernelRadius();
        std::vector<uint16_t> row(size_t(width) * 3);
        std::vector<size_t> handedOnAfter;  // rows on the sink after input row y
        for (int y = 0; y < height; ++y) {
            std::copy_n(in.samples.begin() + long(row.size()) * y, row.size(), row.begin());
            mask.ProcessLine(y, width, row.data());
            handedOnAfter.push_back(sink.writes.size());
        }
        // Groups of 4, 4, 8 and 16 rows: each goes on once a group of as
        // many rows as went on with and before it has been started.
        EXPECT_EQ(handedOnAfter[size_t(6 + r)], 0u);
        EXPECT_EQ(handedOnAfter[size_t(7 + r)], 4u) << "the first four rows go on early";
        EXPECT_EQ(handedOnAfter[size_t(14 + r)], 4u);
        EXPECT_EQ(handedOnAfter[size_t(15 + r)], 8u);
        EXPECT_EQ(handedOnAfter[size_t(31 + r)], 16u);
        std::vector<int> all(height);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(sink.writes, all);
        for (int y = 0; y < height; ++y) {
            const auto first = expected.samples.begin() + long(width) * 3 * y;
            ASSERT_TRUE(std::equal(first, first + width * 3, sink.Row(y))) << "row " << y;
        }
    }
}

// A sink that throws at one row.
class FailingRows : public MemoryRows {
public:
    FailingRows(int width, int height, vex::PixelFormat format, int failAt)
        : MemoryRows(width, height, format), m_failAt(failAt)
    {}
    void WriteRows(int x, int y, int count, const uint16_t* data, void* context) override
    {
        if (y == m_failAt) {
            throw std::runtime_error("the sink failed");
        }
        MemoryRows::WriteRows(x, y, count, data, context);
    }

private:
    int m_failAt;
};

// The failure leaves the mask through the row that met it; the rows before
// are complete, and groups still being sharpened are waited for before the
// mask's rows go (the address sanitizer would see them work on freed rows).
TEST(UnsharpMask, AFailingSinkStopsTheMaskAndKeepsTheRowsBefore)
{
    const int width = 3000;
    const int height = 80;
    const Image in = RandomImage(width, height, 3, 65535, 11);
    const Image expected = ReferenceSharpen(in, MakeUnsharpKernel(2.5, 1.0), 3, 16);
    for (int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        trellis::ColumnWorkers workers(threads);
        FailingRows sink(width, height, vex::kPixelRGB16, 30);
        bool failed = false;
        {
            UnsharpMaskPostProcess mask(&sink);
            ASSERT_TRUE(InitGenericRgb16(mask, workers, width, height));
            std::vector<uint16_t> row(size_t(width) * 3);
            for (int y = 0; y < height && !failed; ++y) {
                std::copy_n(in.samples.begin() + long(row.size()) * y, row.size(), row.begin());
                try {
                    mask.ProcessLine(y, width, row.data());
                } catch (const std::runtime_error&) {
                    failed = true;
                }
            }
        }
        EXPECT_TRUE(failed);
        std::vector<int> before(30);
        std::iota(before.begin(), before.end(), 0);
        ASSERT_EQ(sink.writes, before);
        for (int y = 0; y < 30; ++y) {
            const auto first = expected.samples.begin() + long(width) * 3 * y;
            EXPECT_TRUE(std::equal(first, first + width * 3, sink.Row(y))) << "row " << y;
        }
    }
}

}  // namespace
