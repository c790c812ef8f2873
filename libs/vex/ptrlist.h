#pragma once
// Growable arrays of pointers and of 4-byte values.
//
// PtrList holds untyped pointers and never deletes them on its own; the
// virtual DeleteItem says how one item dies when RemoveAt, Delete or
// DeleteAll remove it. DynList<T> is the typed list whose items are T
// objects deleted with `delete`. Neither destructor deletes items: an owner
// whose items must die with the list calls DeleteAll first.
#include <cstdint>

namespace vex {

class PtrList {
public:
    PtrList() = default;
    virtual ~PtrList();
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Capacity() const { return capacity_; }
    bool IsEmpty() const { return count_ == 0; }
    // The item pointers; entries at and above Count() are meaningless.
    void** Items() const { return items_; }
    // No bounds test: index must be below Count().
    void* operator[](std::uint32_t index) const { return items_[index]; }
    void* Item(std::uint32_t index) const { return items_[index]; }

    // Makes room for at least n items; the capacity grows to the next
    // multiple of 256. False when memory runs out (the list is unchanged).
    bool Reserve(std::uint32_t n);
    // Appends p; returns the new count, or 0 when memory ran out (the list is unchanged).
    std::uint32_t Add(void* p);
    std::uint32_t Append(void* p) { return Add(p); }
    // Stores p at index (0..Count()), moving later items up. False when memory ran out.
    bool Insert(std::uint32_t index, void* p);
    // Position of the first entry equal to p at or after start, else -1.
    int IndexOf(const void* p, std::uint32_t start = 0) const;
    // Deletes the item at index (0..Count()-1) and closes the gap; an index
    // beyond the list is ignored.
    void RemoveAt(std::uint32_t index);
    // Takes every occurrence of p out of the list, deleting nothing.
    void Remove(const void* p);
    // Removes every occurrence of p and deletes p exactly once, whether it was in the list or not.
    void Delete(void* p);
    // Deletes every item and empties the list.
    void DeleteAll();
    // Takes the item at from (0..Count()-1) out and inserts it at to; a to at
    // or beyond the count moves it to the end. A from beyond the list is ignored.
    void Move(std::uint32_t from, std::uint32_t to);
    // Empties the list without deleting anything; the array is kept.
    void Clear() { count_ = 0; }

protected:
    // How one item dies. The plain list owns nothing, so it does nothing.
    virtual void DeleteItem(void* item);

private:
    std::uint32_t count_ = 0;
    void** items_ = nullptr;
    std::uint32_t capacity_ = 0;
};

// A list of T objects that deletes an item when RemoveAt, Delete or DeleteAll
// remove it. Remove, Clear and the destructor leave the items alive.
template <class T> class DynList : public PtrList {
public:
    DynList() = default;
    ~DynList() override = default;

    T* operator[](std::uint32_t index) const { return static_cast<T*>(PtrList::Item(index)); }
    T* Item(std::uint32_t index) const { return static_cast<T*>(PtrList::Item(index)); }

    T** begin() const { return reinterpret_cast<T**>(Items()); }
    T** end() const { return reinterpret_cast<T**>(Items()) + Count(); }

protected:
    void DeleteItem(void* item) override { delete static_cast<T*>(item); }
};

// Rows and other blocks taken from MemAlloc: removal frees them with MemFree.
template <> class DynList<void> : public PtrList {
public:
    DynList() = default;
    ~DynList() override = default;

    void* operator[](std::uint32_t index) const { return PtrList::Item(index); }

protected:
    void DeleteItem(void* item) override;
};

// A growable array of 4-byte values. The capacity is 0 or the smallest
// 64 x 2^k that holds what was asked for.
class GrowArray {
public:
    GrowArray() = default;
    ~GrowArray();
    GrowArray(const GrowArray&) = delete;
    GrowArray& operator=(const GrowArray&) = delete;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Capacity() const { return capacity_; }
    std::uint32_t* Data() const { return data_; }
    // No bounds test: index must be below Count().
    std::uint32_t& operator[](std::uint32_t index) { return data_[index]; }
    std::uint32_t operator[](std::uint32_t index) const { return data_[index]; }

    // Makes room for at least n values. False when memory runs out (the array is unchanged).
    bool Reserve(std::uint32_t n);
    // Appends a value; false when memory ran out (the array is unchanged).
    bool Add(std::uint32_t value);
    // Position of the first value equal to v, else -1.
    int IndexOf(std::uint32_t value) const;
    void Clear() { count_ = 0; }

private:
    std::uint32_t* data_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::uint32_t count_ = 0;
};

}  // namespace vex
