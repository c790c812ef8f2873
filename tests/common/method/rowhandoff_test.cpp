// The hand-off between the resampling thread and the thread that writes:
// every row arrives once, in order, whatever the pace of either side, and a
// failed delivery stops the rows that follow.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/method/rowhandoff.h"

namespace {

std::vector<std::uint32_t> RowOf(int row, std::size_t words)
{
    return std::vector<std::uint32_t>(words, std::uint32_t(row) * 2654435761u);
}

TEST(RowHandOff, DeliversEveryRowInOrderWithItsPixels)
{
    constexpr std::size_t kWords = 37;
    for (int depth : {1, 2, 8}) {
        std::vector<int> rows;
        bool pixelsMatch = true;
        {
            RowHandOff handOff(kWords, depth, [&](int row, const std::uint32_t* pixels) {
                // A slow writer: the resampling side must wait, not overwrite.
                if (row % 7 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                pixelsMatch =
                    pixelsMatch && std::vector<std::uint32_t>(pixels, pixels + kWords) == RowOf(row, kWords);
                rows.push_back(row);
                return true;
            });
            for (int row = 0; row < 100; ++row)
                ASSERT_TRUE(handOff.Put(row, RowOf(row, kWords).data()));
            EXPECT_TRUE(handOff.Finish());
        }
        ASSERT_EQ(rows.size(), 100u) << "depth " << depth;
        for (int row = 0; row < 100; ++row)
            EXPECT_EQ(rows[std::size_t(row)], row);
        EXPECT_TRUE(pixelsMatch) << "depth " << depth;
    }
}

TEST(RowHandOff, AFailedDeliveryRefusesLaterRowsAndReportsIt)
{
    std::atomic<int> delivered{0};
    RowHandOff handOff(4, 2, [&](int row, const std::uint32_t*) {
        ++delivered;
        return row < 3;
    });
    const std::vector<std::uint32_t> pixels(4, 0);
    int accepted = 0;
    for (int row = 0; row < 50; ++row)
        if (handOff.Put(row, pixels.data()))
            ++accepted;
    EXPECT_FALSE(handOff.Finish());
    EXPECT_EQ(delivered.load(), 4);  // rows 0..3; row 3 failed
    EXPECT_LT(accepted, 50);
    EXPECT_FALSE(handOff.Finish());  // asked again: the same answer
}

TEST(RowHandOff, AnExceptionInTheWriterFailsTheRunInsteadOfEndingTheProcess)
{
    RowHandOff handOff(4, 2, [](int row, const std::uint32_t*) -> bool {
        if (row == 1)
            throw std::runtime_error("no memory");
        return true;
    });
    const std::vector<std::uint32_t> pixels(4, 0);
    for (int row = 0; row < 10; ++row)
        handOff.Put(row, pixels.data());
    EXPECT_FALSE(handOff.Finish());
}

TEST(RowHandOff, FinishingWithoutRowsEndsTheThread)
{
    RowHandOff handOff(4, 3, [](int, const std::uint32_t*) { return true; });
    EXPECT_TRUE(handOff.Finish());
}

}  // namespace
