#include "imagecodec/memorybudget.h"

#include <unistd.h>

#include <atomic>

namespace {

std::atomic<uint64_t> budgetOverride{0};

uint64_t HalfOfPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return uint64_t{1} << 31;  // unknown machine: 2 GiB
    return static_cast<uint64_t>(pages) / 2 * static_cast<uint64_t>(pageSize);
}

}  // namespace

uint64_t GetDecoderMemoryBudget()
{
    const uint64_t set = budgetOverride.load();
    if (set != 0)
        return set;
    static const uint64_t physicalHalf = HalfOfPhysicalMemory();
    return physicalHalf;
}

void SetDecoderMemoryBudget(uint64_t bytes)
{
    budgetOverride = bytes;
}

bool FitsDecoderMemoryBudget(uint64_t bytes)
{
    return bytes <= GetDecoderMemoryBudget();
}

ScopedDecoderMemoryBudget::ScopedDecoderMemoryBudget(uint64_t bytes) : previous_(budgetOverride.load())
{
    SetDecoderMemoryBudget(bytes);
}

ScopedDecoderMemoryBudget::~ScopedDecoderMemoryBudget()
{
    SetDecoderMemoryBudget(previous_);
}
