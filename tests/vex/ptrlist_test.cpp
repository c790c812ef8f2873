// Pointer lists and the array of 4-byte values: growth, removal and who deletes what.
#include <gtest/gtest.h>

#include <vector>

#include "vex/memory.h"
#include "vex/ptrlist.h"

namespace {

using vex::DynList;
using vex::GrowArray;
using vex::PtrList;

// Counts how often objects of this type are destroyed.
struct Counted {
    // Holds the caller's counter and does not own it, so the counter must outlive every Counted.
    explicit Counted(int* deaths_) : deaths(deaths_) {}
    ~Counted() { ++*deaths; }
    int* deaths;
};

// Copies the items in order, so that whole contents can be compared in a single EXPECT_EQ.
std::vector<void*> Contents(const PtrList& list)
{
    return std::vector<void*>(list.Items(), list.Items() + list.Count());
}

// Capacity rises to the next multiple of 256. Add returns the new count, so the 257th item returns
// 257 and moves the capacity from 256 to 512 while keeping the earlier pointers in order.
TEST(PtrList, CapacityGrowsInStepsOf256)
{
    PtrList list;
    EXPECT_EQ(list.Capacity(), 0u);
    ASSERT_TRUE(list.Reserve(1));
    EXPECT_EQ(list.Capacity(), 256u);
    ASSERT_TRUE(list.Reserve(100));  // less than the capacity: no change
    EXPECT_EQ(list.Capacity(), 256u);

    int values[257];
    for (int i = 0; i < 256; ++i)
        list.Add(&values[i]);
    EXPECT_EQ(list.Capacity(), 256u);
    EXPECT_EQ(list.Add(&values[256]), 257u);
    EXPECT_EQ(list.Capacity(), 512u);
    for (int i = 0; i < 257; ++i)
        ASSERT_EQ(list[i], &values[i]);
}

// While the failure scope is active every allocation fails, so a successful Add proves that Clear
// kept the buffer; the unchanged Items() pointer confirms it.
TEST(PtrList, ClearKeepsTheArrayForReuse)
{
    PtrList list;
    int a = 0, b = 0;
    list.Add(&a);
    void** before = list.Items();
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    {
        vex::AllocationFailureScope noMemory;  // reuse must not need any
        EXPECT_EQ(list.Add(&b), 1u);
    }
    EXPECT_EQ(list.Items(), before);
    EXPECT_EQ(list[0], &b);
}

// With the 256 slots full and allocation failing, Add returns 0, Insert and Reserve return false,
// and capacity and contents stay as they were.
TEST(PtrList, FailedGrowthLeavesTheListUnchanged)
{
    PtrList list;
    int values[257];
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(list.Add(&values[i]), static_cast<unsigned>(i + 1));
    const std::vector<void*> before = Contents(list);

    vex::AllocationFailureScope noMemory;
    EXPECT_EQ(list.Add(&values[256]), 0u);
    EXPECT_FALSE(list.Insert(0, &values[256]));
    EXPECT_FALSE(list.Reserve(1000));
    EXPECT_EQ(list.Capacity(), 256u);
    EXPECT_EQ(Contents(list), before);
}

TEST(PtrList, InsertMoveAndIndexOfKeepTheOrder)
{
    int v[5];
    PtrList list;
    for (int& x : v)
        list.Add(&x);

    // A target index past the end is clamped to the last position, so the first item ends up
    // fifth.
    list.Move(0, 100);  // beyond the end: to the last position
    EXPECT_EQ(Contents(list), (std::vector<void*>{&v[1], &v[2], &v[3], &v[4], &v[0]}));
    list.Move(4, 1);
    EXPECT_EQ(Contents(list), (std::vector<void*>{&v[1], &v[0], &v[2], &v[3], &v[4]}));

    int extra = 0;
    // Inserting at index 5, equal to Count, appends. IndexOf's second argument is the start index,
    // so the search from 1 finds the copy at 6, and starting at 7, past the end, gives -1.
    ASSERT_TRUE(list.Insert(5, &extra));
    ASSERT_TRUE(list.Insert(0, &extra));
    EXPECT_EQ(list.IndexOf(&extra), 0);
    EXPECT_EQ(list.IndexOf(&extra, 1), 6);
    EXPECT_EQ(list.IndexOf(&extra, 7), -1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);
}

// Remove drops every copy without destroying anything. Delete drops every copy and destroys the
// object once. RemoveAt destroys the item it takes out, which brings the count of deaths to 2.
TEST(DynList, RemovalOperationsDecideWhetherItemsDie)
{
    int deaths = 0;
    auto* shared = new Counted(&deaths);
    auto* other = new Counted(&deaths);
    DynList<Counted> list;
    list.Add(shared);
    list.Add(other);
    list.Add(shared);
    list.Add(shared);

    list.Remove(shared);  // every copy out, nothing deleted
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0], other);
    EXPECT_EQ(deaths, 0);

    list.Add(shared);
    list.Add(shared);
    list.Delete(shared);  // both copies out, deleted once
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(deaths, 1);

    list.RemoveAt(0);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(deaths, 2);
}

// Delete destroys its argument even when the list never held it, and leaves the list's own items
// in place.
TEST(DynList, DeleteOfAnItemNotInTheListDeletesItOnce)
{
    int deaths = 0;
    int keptDeaths = 0;
    auto* kept = new Counted(&keptDeaths);
    DynList<Counted> list;
    list.Add(kept);
    list.Delete(new Counted(&deaths));
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_EQ(list[0], kept);
    list.DeleteAll();
    EXPECT_EQ(keptDeaths, 1);
}

// Clear and the list's destructor only drop the pointers. Here the items are stack objects, and
// deaths stays 0.
TEST(DynList, DestructorAndClearLeaveItemsAlive)
{
    int deaths = 0;
    Counted a(&deaths), b(&deaths);
    {
        DynList<Counted> list;
        list.Add(&a);
        list.Add(&b);
        list.Clear();
        list.Add(&a);
    }
    EXPECT_EQ(deaths, 0);
}

// A pointer listed twice is destroyed once, so two distinct objects give two deaths.
TEST(DynList, DeleteAllDeletesEveryItemOnceEvenWhenRepeated)
{
    int deaths = 0;
    auto* twice = new Counted(&deaths);
    DynList<Counted> list;
    list.Add(twice);
    list.Add(new Counted(&deaths));
    list.Add(twice);
    list.DeleteAll();
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(list.Count(), 0u);
}

TEST(DynList, BlockListFreesItsBlocks)
{
    // Leak checking in the test build catches a block that is not freed.
    DynList<void> rows;
    rows.Add(vex::MemAlloc(64));
    rows.Add(vex::MemAlloc(64));
    // RemoveAt releases the second block and DeleteAll releases the first, so neither shows up as
    // a leak.
    rows.RemoveAt(1);
    rows.DeleteAll();
    EXPECT_EQ(rows.Count(), 0u);
}

// Capacity is the smallest 64·2^k that holds the request: 65 gives 128, 129 gives 256, and 1000
// gives 1024.
TEST(GrowArray, CapacityIsSixtyFourTimesAPowerOfTwo)
{
    struct Case {
        unsigned request, capacity;
    };
    const Case cases[] = {{1, 64}, {64, 64}, {65, 128}, {129, 256}, {1000, 1024}};
    for (const Case& c : cases) {
        GrowArray array;
        ASSERT_TRUE(array.Reserve(c.request));
        EXPECT_EQ(array.Capacity(), c.capacity) << c.request;
    }
}

// An Add that fails inside the scope leaves all 64 values. The next Add outside it doubles the
// capacity to 128 and copies the old values, and IndexOf returns a position or -1.
TEST(GrowArray, KeepsValuesAcrossGrowthAndFailsCleanly)
{
    GrowArray array;
    for (unsigned i = 0; i < 64; ++i)
        ASSERT_TRUE(array.Add(i * 3));
    {
        vex::AllocationFailureScope noMemory;
        EXPECT_FALSE(array.Add(7));
    }
    EXPECT_EQ(array.Count(), 64u);
    ASSERT_TRUE(array.Add(7));
    EXPECT_EQ(array.Capacity(), 128u);
    for (unsigned i = 0; i < 64; ++i)
        ASSERT_EQ(array[i], i * 3);
    EXPECT_EQ(array.IndexOf(7), 64);
    EXPECT_EQ(array.IndexOf(8), -1);
}

}  // namespace
