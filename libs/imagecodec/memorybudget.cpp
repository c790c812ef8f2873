/*
 * The budget is a process-wide atomic override over a default worked out once from physical
 * memory. The current account is a per-thread pointer, so ChargeDecoderMemory charges it inside a
 * ChargingDecoderMemoryTo scope and otherwise only compares against the budget.
 */
#include "imagecodec/memorybudget.h"

#include <unistd.h>

#include <atomic>

namespace {

std::atomic<uint64_t> budgetOverride{0};
thread_local DecoderMemoryAccount* chargedAccount = nullptr;

uint64_t HalfOfPhysicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return uint64_t{1} << 31;  // unknown machine: 2 GiB
    // Halving the page count before multiplying keeps the product from overflowing.
    return static_cast<uint64_t>(pages) / 2 * static_cast<uint64_t>(pageSize);
}

}  // namespace

uint64_t GetDecoderMemoryBudget()
{
    const uint64_t set = budgetOverride.load();
    if (set != 0)
        return set;
    // Worked out on first use only; a nonzero override still wins, since it is checked first.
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

bool DecoderMemoryAccount::Charge(uint64_t bytes)
{
    const uint64_t budget = GetDecoderMemoryBudget();
    // The test is written this way so no sum can overflow: bytes over the budget are refused
    // first, so the subtraction cannot wrap.
    if (bytes > budget || charged_ > budget - bytes)
        return false;
    charged_ += bytes;
    if (charged_ > peak_)
        peak_ = charged_;
    return true;
}

void DecoderMemoryAccount::Release(uint64_t bytes)
{
    // Clamped, so releasing more than the account holds leaves 0 instead of wrapping around.
    charged_ -= bytes < charged_ ? bytes : charged_;
}

ChargingDecoderMemoryTo::ChargingDecoderMemoryTo(DecoderMemoryAccount& account) : previous_(chargedAccount)
{
    chargedAccount = &account;
}

ChargingDecoderMemoryTo::~ChargingDecoderMemoryTo()
{
    chargedAccount = previous_;
}

bool ChargeDecoderMemory(uint64_t bytes)
{
    if (chargedAccount != nullptr)
        return chargedAccount->Charge(bytes);
    return FitsDecoderMemoryBudget(bytes);
}
