// The cache of recently rendered preview regions.
#include <gtest/gtest.h>

#include <vector>

#include "common/method/previewcache.h"
#include "memoryrows.h"

namespace {

// A destination whose every sample tells its position and a tag, so rows
// read back from the cache can be recognised.
void Paint(MemoryRows& image, int tag)
{
    for (int y = 0; y < image.height; ++y) {
        for (size_t s = 0; s < image.samplesPerRow; ++s) {
            image.Row(y)[s] = uint16_t(tag * 1000 + y * 50 + int(s));
        }
    }
}

// Lists the keys in cache order. Index 0 is the front, the entry most recently stored or hit, so
// the expected vectors below read newest first.
std::vector<uint32_t> KeysOf(const PreviewCache& cache)
{
    std::vector<uint32_t> keys;
    for (int i = 0; i < cache.GetCount(); ++i) {
        keys.push_back(cache.GetEntry(i)->key);
    }
    return keys;
}

// Covers the whole 8 x 6 image, so a hit on a region stored with it writes all 6 rows.
const vex::IntRect kRegion(0, 0, 8, 6);

class PreviewCacheTest : public ::testing::Test {
protected:
    // Every test stores regions from this image, painted with tag 1. For example, row 2, sample 5
    // holds 1000 + 100 + 5 = 1105.
    PreviewCacheTest() : rendered(8, 6, vex::kPixelRGB16) { Paint(rendered, 1); }

    // Stores keys in order, so the last one ends up first.
    void StoreKeys(std::initializer_list<uint32_t> keys)
    {
        for (uint32_t key : keys) {
            cache.Store(&rendered, kRegion, key);
        }
    }

    PreviewCache cache;
    MemoryRows rendered;
};

TEST_F(PreviewCacheTest, AHitWritesTheStoredRowsAtTheRectangle)
{
    const vex::IntRect region(2, 1, 4, 3);
    // Lookup returns the number of rows it wrote. Region height 3 gives 3, written to target rows
    // 1, 2 and 3.
    cache.Store(&rendered, region, 42);
    ASSERT_EQ(cache.GetCount(), 1);

    MemoryRows target(8, 6, vex::kPixelRGB16);
    EXPECT_EQ(cache.Lookup(&target, region, 42), 3);
    EXPECT_EQ(target.writes, (std::vector<int>{1, 2, 3}));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            for (int c = 0; c < 3; ++c) {
                // MemoryRows starts zeroed, so any sample outside the rectangle that is not 0 was
                // written past it.
                EXPECT_EQ(target.Row(y)[x * 3 + c], inside ? rendered.Row(y)[x * 3 + c] : 0)
                    << x << ", " << y;
            }
        }
    }
    EXPECT_EQ(cache.Lookup(&target, region, 43), 0) << "another key misses";
}

TEST_F(PreviewCacheTest, TheTwelfthKeyEvictsTheLeastRecentlyUsed)
{
    // Keys 1 to 11 fill the cache to kCapacity, with key 11 at the front and key 1 at the back.
    for (uint32_t key = 1; key <= 11; ++key) {
        StoreKeys({key});
    }
    ASSERT_EQ(cache.GetCount(), PreviewCache::kCapacity);
    MemoryRows target(8, 6, vex::kPixelRGB16);
    // The hit moves key 1 to the front, leaving 1, 11, 10, ..., 2. Storing 12 then drops key 2
    // from the back.
    EXPECT_EQ(cache.Lookup(&target, kRegion, 1), 6) << "key 1 is used again, so key 2 is now the oldest";

    StoreKeys({12});
    EXPECT_EQ(cache.GetCount(), 11);
    EXPECT_EQ(cache.Lookup(&target, kRegion, 2), 0);
    EXPECT_EQ(KeysOf(cache), (std::vector<uint32_t>{12, 1, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
}

TEST_F(PreviewCacheTest, StoringAKeyAgainReplacesItsEntryAtTheFront)
{
    StoreKeys({1, 2, 3});
    // The image is repainted with tag 7 before key 1 is stored again, so a lookup can tell the old
    // rows from the new ones.
    Paint(rendered, 7);
    StoreKeys({1});
    EXPECT_EQ(KeysOf(cache), (std::vector<uint32_t>{1, 3, 2}));

    MemoryRows target(8, 6, vex::kPixelRGB16);
    ASSERT_EQ(cache.Lookup(&target, kRegion, 1), 6);
    EXPECT_EQ(target.pixels, rendered.pixels) << "the newer rendering is kept";
}

TEST_F(PreviewCacheTest, AHitMovesItsEntryFirstAndKeepsTheOthersInOrder)
{
    StoreKeys({1, 2, 3, 4, 5});
    MemoryRows target(8, 6, vex::kPixelRGB16);
    // Before the hit the order is 5, 4, 3, 2, 1. Key 3 comes out of the middle and goes to the
    // front, and the rest keep their order.
    ASSERT_EQ(cache.Lookup(&target, kRegion, 3), 6);  // the third entry
    EXPECT_EQ(KeysOf(cache), (std::vector<uint32_t>{3, 5, 4, 2, 1}));
    cache.Lookup(&target, kRegion, 99);
    EXPECT_EQ(KeysOf(cache), (std::vector<uint32_t>{3, 5, 4, 2, 1})) << "a miss changes nothing";
}

TEST_F(PreviewCacheTest, EmptyRegionsAreNotStored)
{
    for (const vex::IntRect& empty : {vex::IntRect(0, 0, 8, 0), vex::IntRect(0, 0, 0, 6), vex::IntRect()}) {
        cache.Store(&rendered, empty, 5);
    }
    EXPECT_EQ(cache.GetCount(), 0);
    // Zero reads shows an empty region is refused before any row of the source is touched.
    EXPECT_EQ(rendered.reads, 0);
}

TEST_F(PreviewCacheTest, APartialRegionSuppliesItsRowsForTheEngineToResume)
{
    // Only rows 0 to 3 are stored. A lookup over the 6-row region writes those four and returns 4,
    // so the caller renders from row 4 on.
    cache.Store(&rendered, vex::IntRect(0, 0, 8, 4), 9);
    MemoryRows target(8, 6, vex::kPixelRGB16);
    EXPECT_EQ(cache.Lookup(&target, kRegion, 9), 4);
    EXPECT_EQ(target.writes, (std::vector<int>{0, 1, 2, 3}));
}

// A 32-bit key can collide with another region's: rows are only handed out for
// the place, width and layout they were rendered for.
TEST_F(PreviewCacheTest, ACollidingKeyNeverWritesOutsideTheTarget)
{
    cache.Store(&rendered, kRegion, 77);
    struct Case {
        const char* what;
        vex::IntRect target;
        vex::PixelFormat format;
    };
    const Case cases[] = {
        {"fewer rows", vex::IntRect(0, 0, 8, 3), vex::kPixelRGB16},
        {"narrower", vex::IntRect(0, 0, 4, 6), vex::kPixelRGB16},
        {"wider", vex::IntRect(0, 0, 9, 6), vex::kPixelRGB16},
        {"elsewhere", vex::IntRect(0, 2, 8, 6), vex::kPixelRGB16},
        {"other layout", kRegion, vex::kPixelBGRA16},
    };
    for (const Case& c : cases) {
        // The target is just large enough to hold its rectangle. The empty writes list also
        // catches a write that MemoryRows would accept.
        MemoryRows target(c.target.x + c.target.width, c.target.y + c.target.height, c.format);
        EXPECT_EQ(cache.Lookup(&target, c.target, 77), 0) << c.what;
        EXPECT_TRUE(target.writes.empty()) << c.what;
    }
    // Same place, width and layout as the stored region: the 6 stored rows are written and the 4
    // rows below them are left to the caller.
    MemoryRows taller(8, 10, vex::kPixelRGB16);
    EXPECT_EQ(cache.Lookup(&taller, vex::IntRect(0, 0, 8, 10), 77), 6)
        << "a taller target takes the rows it has";
}

}  // namespace
