// The hand-off between the resampling thread and the thread that encodes:
// every row arrives once, in order, with its place and samples, whatever the
// pace of either side, and a failed delivery stops the rows that follow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/method/rowhandoff.h"
#include "memoryrows.h"

namespace {

// Each value is row * 977 + s, so a row delivered out of place or mixed with another row shows.
// For example, row 2, sample 3 is 1957.
std::vector<std::uint16_t> RowOf(int row, std::size_t samples)
{
    std::vector<std::uint16_t> values(samples);
    for (std::size_t s = 0; s < samples; ++s)
        values[s] = std::uint16_t(row * 977 + int(s));
    return values;
}

TEST(RowHandOff, DeliversEveryRowInOrderWithItsPlaceAndSamples)
{
    constexpr std::size_t kSamples = 37;
    for (int depth : {1, 2, 8}) {
        std::vector<int> rows;
        bool samplesMatch = true;
        {
            // The hand-off lives in the inner block, so it is destroyed before rows and
            // samplesMatch are read below. The writer only appends to them.
            RowHandOff handOff(kSamples, depth, [&](int x, int y, int width, const std::uint16_t* samples) {
                // A slow writer now and then: the resampling side must wait,
                // not overwrite a queued row.
                if (y % 7 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                // x stays 3 and width is y + 1, so each delivery's place is checked against the
                // row it came with, not only its samples.
                samplesMatch = samplesMatch && x == 3 && width == y + 1 &&
                               std::vector<std::uint16_t>(samples, samples + kSamples) == RowOf(y, kSamples);
                rows.push_back(y);
                return true;
            });
            for (int row = 0; row < 100; ++row)
                ASSERT_TRUE(handOff.Put(3, row, row + 1, RowOf(row, kSamples).data(), kSamples));
            EXPECT_TRUE(handOff.Finish());
        }
        ASSERT_EQ(rows.size(), 100u) << "depth " << depth;
        for (int row = 0; row < 100; ++row)
            EXPECT_EQ(rows[std::size_t(row)], row);
        EXPECT_TRUE(samplesMatch) << "depth " << depth;
    }
}

TEST(RowHandOff, AFailedDeliveryRefusesLaterRowsAndReportsIt)
{
    // The writer runs on the encoding thread, so its count is atomic for the read on this thread.
    std::atomic<int> delivered{0};
    RowHandOff handOff(4, 2, [&](int, int y, int, const std::uint16_t*) {
        ++delivered;
        // Rows 0 to 2 succeed and row 3 returns false, so four deliveries happen in all.
        return y < 3;
    });
    const std::vector<std::uint16_t> samples(4, 0);
    int accepted = 0;
    for (int row = 0; row < 50; ++row)
        if (handOff.Put(0, row, 1, samples.data(), samples.size()))
            ++accepted;
    EXPECT_FALSE(handOff.Finish());
    EXPECT_EQ(delivered.load(), 4);  // rows 0..3; row 3 failed
    // Puts after row 3's failure are refused. How many rows were accepted before the refusal
    // depends on the two threads' pace, so only a bound is checked.
    EXPECT_LT(accepted, 50);
    EXPECT_FALSE(handOff.Finish());  // asked again: the same answer
}

TEST(RowHandOff, AnExceptionInTheWriterFailsTheRunInsteadOfEndingTheProcess)
{
    // The exception at row 1 has to come back as a false result from Finish.
    RowHandOff handOff(4, 2, [](int, int y, int, const std::uint16_t*) -> bool {
        if (y == 1)
            throw std::runtime_error("no memory");
        return true;
    });
    const std::vector<std::uint16_t> samples(4, 0);
    for (int row = 0; row < 10; ++row)
        handOff.Put(0, row, 1, samples.data(), samples.size());
    EXPECT_FALSE(handOff.Finish());
}

TEST(RowHandOff, RefusesARowLongerThanItsBuffers)
{
    RowHandOff handOff(4, 2, [](int, int, int, const std::uint16_t*) { return true; });
    const std::vector<std::uint16_t> samples(5, 0);
    // Five samples do not fit buffers built for four. The refusal is not a failed delivery, so
    // Finish still reports success.
    EXPECT_FALSE(handOff.Put(0, 0, 5, samples.data(), samples.size()));
    EXPECT_TRUE(handOff.Finish());
}

TEST(QueuedRowWriter, WritesEveryRowIntoTheNextAccessInOrder)
{
    constexpr int kWidth = 9, kHeight = 40;
    MemoryRows next(kWidth, kHeight, vex::PixelFormat(vex::kPixelRGB16));
    {
        // The writer is destroyed in the inner block before next is inspected. Each row carries 9
        // pixels of 3 samples, 27 in all.
        QueuedRowWriter queue(&next, kWidth, 3);
        for (int y = 0; y < kHeight; ++y)
            queue.WriteRows(0, y, kWidth, RowOf(y, kWidth * 3).data(), nullptr);
        EXPECT_TRUE(queue.Finish());
    }
    ASSERT_EQ(next.writes.size(), std::size_t(kHeight));
    for (int y = 0; y < kHeight; ++y) {
        EXPECT_EQ(next.writes[std::size_t(y)], y);
        EXPECT_EQ(std::vector<std::uint16_t>(next.Row(y), next.Row(y) + kWidth * 3), RowOf(y, kWidth * 3));
    }
}

}  // namespace
