// The library's raw memory routines: large blocks on huge-page boundaries,
// and arrays of them that report failure as std::bad_alloc.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "vex/memory.h"

namespace {

bool OnHugePageBoundary(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) % vex::kHugePageBytes == 0;
}

// Blocks from just below to well above a huge page: the large ones start on
// a boundary, and every byte of each is the caller's (the address sanitizer
// checks the writes and the frees).
TEST(MemoryTest, LargeBlocksStartOnAHugePageBoundaryAndHoldTheirWholeSize)
{
    const std::size_t sizes[] = {1,
                                 4096,
                                 vex::kHugePageBytes - 1,
                                 vex::kHugePageBytes,
                                 vex::kHugePageBytes + 1,
                                 3 * vex::kHugePageBytes / 2 - 1,
                                 3 * vex::kHugePageBytes / 2,
                                 2 * vex::kHugePageBytes - 1,
                                 5 * vex::kHugePageBytes / 2};
    for (std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        void* block = vex::MemAlloc(bytes);
        ASSERT_NE(block, nullptr);
        if (bytes >= vex::kHugePageBytes) {
            EXPECT_TRUE(OnHugePageBoundary(block));
        }
        std::memset(block, 0x5A, bytes);
        EXPECT_EQ(static_cast<unsigned char*>(block)[bytes - 1], 0x5A);
        vex::MemFree(block);
    }
}

// Advice over any range, inside a block or not aligned at all, and backing
// its pages at once, leave the memory as it was.
TEST(MemoryTest, PageAdviceKeepsTheContents)
{
    for (auto* advise : {&vex::AdviseHugePages, &vex::PrefaultPages}) {
        const std::size_t bytes = 3 * vex::kHugePageBytes;
        vex::MemArray<unsigned char> block = vex::NewMemArray<unsigned char>(bytes);
        std::memset(block.get(), 7, bytes);
        advise(block.get() + 1, bytes - 2);
        advise(block.get() + 100, 10);
        advise(nullptr, bytes);
        for (std::size_t i = 0; i < bytes; i += 4093)
            ASSERT_EQ(block[i], 7) << i;
    }
}

TEST(MemoryTest, BlocksTooLargeToRoundUpAreRefused)
{
    // Rounding the last part up to a whole huge page must not wrap around
    // to a small block.
    for (std::size_t bytes : {SIZE_MAX, SIZE_MAX - 1000})
        EXPECT_EQ(vex::MemAlloc(bytes), nullptr) << bytes;
}

TEST(MemoryTest, ArraysThatCannotBeHadThrowBadAlloc)
{
    {
        vex::AllocationFailureScope noMemory;
        EXPECT_THROW(vex::NewMemArray<std::uint32_t>(16), std::bad_alloc);
    }
    EXPECT_THROW(vex::NewMemArray<std::uint64_t>(SIZE_MAX / 4), std::bad_alloc);
    vex::MemArray<std::uint16_t> array = vex::NewMemArray<std::uint16_t>(vex::kHugePageBytes);
    EXPECT_TRUE(OnHugePageBoundary(array.get()));
}

}  // namespace
