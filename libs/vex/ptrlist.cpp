/*
 * Keeps pointers and 4-byte values in MemAlloc blocks, moved with memcpy and memmove rather than
 * element by element. Every PtrList removal that deletes ends in the virtual DeleteItem: this
 * class's version does nothing, and DynList<void>'s frees the item with MemFree. Growth goes
 * through Reserve, which copies the live entries into a larger block and frees the old one, so
 * pointers taken from Items() or Data() are stale after any growth.
 */
#include "vex/ptrlist.h"

#include <cstring>

#include "vex/memory.h"

namespace vex {

PtrList::~PtrList()
{
    MemFree(items_);
    items_ = nullptr;
}

void PtrList::DeleteItem(void* item)
{
    (void)item;
}

bool PtrList::Reserve(std::uint32_t n)
{
    if (capacity_ >= n)
        return true;
    std::uint32_t newCapacity = 0;
    // Example: n = 300 rounds to a capacity of 512.
    if (!RoundUpTo256(n, newCapacity))
        return false;
    void** newItems = static_cast<void**>(MemAlloc(std::size_t{newCapacity} * sizeof(void*)));
    if (!newItems)
        return false;
    if (count_ > 0)
        std::memcpy(newItems, items_, std::size_t{count_} * sizeof(void*));
    MemFree(items_);
    items_ = newItems;
    capacity_ = newCapacity;
    return true;
}

std::uint32_t PtrList::Add(void* p)
{
    // Room is asked for only when the array is full; Reserve then rounds it up to a whole block of
    // 256.
    if (count_ == capacity_ && !Reserve(count_ + 1))
        return 0;
    items_[count_++] = p;
    return count_;
}

bool PtrList::Insert(std::uint32_t index, void* p)
{
    if (count_ == capacity_ && !Reserve(count_ + 1))
        return false;
    // Example: count 3 and index 7 stores at 3, which appends.
    if (index > count_)
        index = count_;
    // Shifts entries index..count-1 up by one; the ranges overlap, hence memmove.
    std::memmove(items_ + index + 1, items_ + index, std::size_t{count_ - index} * sizeof(void*));
    items_[index] = p;
    ++count_;
    return true;
}

int PtrList::IndexOf(const void* p, std::uint32_t start) const
{
    for (std::uint32_t i = start; i < count_; ++i) {
        if (items_[i] == p)
            return static_cast<int>(i);
    }
    return -1;
}

void PtrList::RemoveAt(std::uint32_t index)
{
    if (index >= count_)
        return;
    void* item = items_[index];
    std::memmove(items_ + index, items_ + index + 1, std::size_t{count_ - index - 1} * sizeof(void*));
    --count_;
    // The list is consistent before the item's deletion runs, which may
    // reach back into this list.
    DeleteItem(item);
}

void PtrList::Remove(const void* p)
{
    std::uint32_t kept = 0;
    // Compacts in one pass, keeping the order of the entries that stay; no item is deleted.
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (items_[i] != p)
            items_[kept++] = items_[i];
    }
    count_ = kept;
}

void PtrList::Delete(void* p)
{
    Remove(p);
    // A null p is taken out of the list but never handed to DeleteItem.
    if (p)
        DeleteItem(p);
}

void PtrList::DeleteAll()
{
    // Each Delete takes out every copy of the first item, so a pointer listed twice is deleted
    // once and each pass shortens the list.
    while (count_ > 0)
        Delete(items_[0]);
}

void PtrList::Move(std::uint32_t from, std::uint32_t to)
{
    if (from >= count_)
        return;
    if (to >= count_)
        to = count_ - 1;
    if (from == to)
        return;
    // Example ABCD: from 0 to 2 shifts B and C down, giving BCAD; from 3 to 1 shifts B and C up,
    // giving ADBC.
    void* item = items_[from];
    if (from < to)
        std::memmove(items_ + from, items_ + from + 1, std::size_t{to - from} * sizeof(void*));
    else
        std::memmove(items_ + to + 1, items_ + to, std::size_t{from - to} * sizeof(void*));
    items_[to] = item;
}

void DynList<void>::DeleteItem(void* item)
{
    MemFree(item);
}

GrowArray::~GrowArray()
{
    MemFree(data_);
}

bool GrowArray::Reserve(std::uint32_t n)
{
    if (capacity_ >= n)
        return true;
    // Counted in 64 bits so that doubling past 2^31 cannot wrap. Example: n = 100 gives 128; any n
    // above 2^31 needs 2^32 and fails.
    std::uint64_t newCapacity = 64;
    while (newCapacity < n)
        newCapacity *= 2;
    if (newCapacity > 0xFFFFFFFFu)
        return false;
    auto* newData = static_cast<std::uint32_t*>(MemAlloc(newCapacity * sizeof(std::uint32_t)));
    if (!newData)
        return false;
    if (count_ > 0)
        std::memcpy(newData, data_, std::size_t{count_} * sizeof(std::uint32_t));
    MemFree(data_);
    data_ = newData;
    capacity_ = static_cast<std::uint32_t>(newCapacity);
    return true;
}

bool GrowArray::Add(std::uint32_t value)
{
    if (count_ == capacity_ && !Reserve(count_ + 1))
        return false;
    data_[count_++] = value;
    return true;
}

int GrowArray::IndexOf(std::uint32_t value) const
{
    for (std::uint32_t i = 0; i < count_; ++i) {
        if (data_[i] == value)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace vex
