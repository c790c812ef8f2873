/*
 * Tests the decoded-image cache on its own, then the source loader that fills it. The cache tests
 * check eviction by a byte budget and lookup by path, modification time, size and the stale flag.
 * The loader tests write small BMP files and check several cases: reuse of cache entries, refused
 * or unreadable data, paletted rows converted to BGR, the decoder memory budget, truncated files
 * and progress reporting without a GUI. SourceLoaderTest inherits SourceTest, which registers the
 * codecs and empties every pixel cache around each test, so cache counts start at zero.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include "common/source/sourceimage.h"
#include "common/source/sourceloader.h"
#include "imagecodec/memorybudget.h"
#include "../source_test_support.h"
#include "support/test_helpers.h"
#include "vex/memfile.h"

namespace {

using sourcetest::SourceTest;
using sourcetest::UniqueColour;

// ---- The decoded-image cache on its own

DecodedImageKey Key(const char* name, int second = 0, uint64_t size = 100)
{
    DecodedImageKey key;
    key.fullPath = wxString::FromUTF8(name);
    key.stamp.valid = true;
    // The second argument shifts the modification time, so two keys that differ only there stand
    // for one file touched between reads.
    key.stamp.modifiedSeconds = 1767225600 + second;  // 2026
    key.stamp.size = size;
    return key;
}

// An image of `columns` x 4 bytes in one row.
std::unique_ptr<vex::VexImage> Image(int columns)
{
    return vex::VexImage::New(columns, 1, vex::PixelFormat(vex::kPixelBGRA8));
}

TEST(DecodedImageCacheTest, OldestEntriesMakeRoomForNewOnes)
{
    DecodedImageCache cache(100);
    ASSERT_NE(cache.Insert(Key("a"), Image(10), nullptr), nullptr);
    ASSERT_NE(cache.Insert(Key("b"), Image(10), nullptr), nullptr);
    // Each Image(10) is 40 bytes, so two of them total 80, within the budget of 100.
    EXPECT_EQ(cache.GetTotal(), 80u);
    EXPECT_NE(cache.Find(Key("a")), nullptr);

    ASSERT_NE(cache.Insert(Key("c"), Image(10), nullptr), nullptr);  // 120 > 100: a goes
    EXPECT_EQ(cache.GetCount(), 2u);
    EXPECT_EQ(cache.GetTotal(), 80u);
    EXPECT_EQ(cache.Find(Key("a")), nullptr);
    EXPECT_NE(cache.Find(Key("b")), nullptr);
    EXPECT_NE(cache.Find(Key("c")), nullptr);

    // Larger than the whole budget: everything else goes, the image stays.
    CachedImage* huge = cache.Insert(Key("huge"), Image(30), nullptr);
    // Image(30) is 120 bytes, over the whole budget, yet Insert still returns it after evicting b
    // and c.
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(cache.GetTotal(), 120u);
    EXPECT_TRUE(huge->IsUsable());
    // Adding d's 40 bytes would make 160 > 100, so the oversized entry goes and only d is left.
    ASSERT_NE(cache.Insert(Key("d"), Image(10), nullptr), nullptr);
    EXPECT_EQ(cache.GetCount(), 1u);
    EXPECT_EQ(cache.GetTotal(), 40u);
}

TEST(DecodedImageCacheTest, EntriesMatchPathTimeAndSize)
{
    DecodedImageCache cache;
    CachedImage* entry = cache.Insert(Key("/x/a.bmp", 5, 100), Image(1), nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(cache.Find(Key("/x/a.bmp", 5, 100)), entry);
    EXPECT_EQ(cache.Find(Key("/x/a.bmp", 6, 100)), nullptr);  // touched
    EXPECT_EQ(cache.Find(Key("/x/a.bmp", 5, 101)), nullptr);  // rewritten within the second
    EXPECT_EQ(cache.Find(Key("/x/b.bmp", 5, 100)), nullptr);
    DecodedImageKey noTime = Key("/x/a.bmp", 5, 100);
    noTime.stamp.valid = false;  // an image that is not a plain file
    EXPECT_EQ(cache.Find(noTime), nullptr);
    // A default key, with no path and an invalid stamp, matches nothing.
    EXPECT_EQ(cache.Find(DecodedImageKey()), nullptr);
    // Marking an entry stale hides it from Find even for an exact key, and IsUsable then reports
    // false.
    entry->stale = true;
    EXPECT_EQ(cache.Find(Key("/x/a.bmp", 5, 100)), nullptr);
    EXPECT_FALSE(entry->IsUsable());
}

// ---- Decoding files

class SourceLoaderTest : public SourceTest {
protected:
    testing_support::TempDir dir;
};

TEST_F(SourceLoaderTest, TouchedFileIsDecodedAgainIntoASecondEntry)
{
    const std::string path = dir.file("touched.bmp");
    sourcetest::WriteBmp24(path, 6, 4, UniqueColour);
    const auto written = std::filesystem::last_write_time(path);
    // Backdating by 30 seconds lets the later restore give a different stamp while the size stays
    // the same.
    std::filesystem::last_write_time(path, written - std::chrono::seconds(30));

    SourceImage first(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(first.Load(vex::PixelFormat(vex::kPixelBGR8)));
    SourceImage again(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(again.Load(vex::PixelFormat(vex::kPixelBGR8)));
    // The second load of the unchanged file reuses the first's entry, so the count stays 1.
    EXPECT_EQ(GetDecodedImageCache().GetCount(), 1u);

    std::filesystem::last_write_time(path, written);
    SourceImage touched(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(touched.Load(vex::PixelFormat(vex::kPixelBGR8)));
    // The restored time no longer matches, so the file is decoded into a new entry while the old
    // one still counts.
    EXPECT_EQ(GetDecodedImageCache().GetCount(), 2u);
}

TEST_F(SourceLoaderTest, UnrecognisedDataGivesNoImageAndALogEntry)
{
    char garbage[] = "this is no image file, whatever its name says";
    // An empty format name and an unknown one must both give no image and log the same error.
    for (const wchar_t* formatName : {L"", L"xyz"}) {
        vex::VexFilePtr file(vex::NewMemFile(garbage, sizeof garbage));
        sourcetest::LogCapture log;
        EXPECT_EQ(LoadVexImage(file.get(), wxString(formatName)), nullptr);
        EXPECT_TRUE(sourcetest::AnyContains(log.errors, L"Unrecognized file format")) << formatName;
    }
}

TEST_F(SourceLoaderTest, PalettedRowsArriveAsBgr)
{
    const std::string path = dir.file("palette.bmp");
    sourcetest::WriteBmp8(
        path, 3, 2, [](int x, int y) { return static_cast<uint8_t>(10 * y + x); },
        [](int i) { return static_cast<uint32_t>(0x030201 * i); });
    vex::VexFilePtr file = OpenSourceFile(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(file);
    std::unique_ptr<LineImage> image = LoadLineImage(file.get(), wxString());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetFormat(), vex::PixelFormat(vex::kPixelBGR8));
    ASSERT_EQ(image->GetRowCount(), 2u);
    const uint8_t* pixel = image->GetPixelAddress(2, 1);  // index 12
    // Index 12 maps to palette colour 0x030201 * 12, so blue is 12, green 24 and red 36, stored in
    // BGR order. Row 1 is the second from the top, because WriteBmp8 writes rows bottom-up.
    EXPECT_EQ(pixel[0], 12 * 1);
    EXPECT_EQ(pixel[1], 12 * 2);
    EXPECT_EQ(pixel[2], 12 * 3);
}

TEST_F(SourceLoaderTest, ImagesBeyondTheMemoryBudgetAreRefused)
{
    const std::string path = dir.file("budget.bmp");
    sourcetest::WriteBmp24(path, 20, 20, UniqueColour);
    ScopedDecoderMemoryBudget budget(1000);  // 1200 bytes needed
    struct Case {
        bool contiguous;
        const wchar_t* text;
    };
    // The contiguous loader and the line loader each report the refusal with their own message
    // text.
    for (const Case c :
         {Case{true, L"Out of memory (allocating "}, Case{false, L" of lines, 20 x 20 pixels)"}}) {
        // The file is reopened on each pass, so each loader starts reading from the beginning.
        vex::VexFilePtr file = OpenSourceFile(wxString::FromUTF8(path), wxString());
        sourcetest::LogCapture log;
        const bool loaded = c.contiguous ? LoadVexImage(file.get(), wxString()) != nullptr
                                         : LoadLineImage(file.get(), wxString()) != nullptr;
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(sourcetest::AnyContains(log.errors, c.text)) << c.contiguous;
    }
}

TEST_F(SourceLoaderTest, TruncatedFileLeavesNothingBehind)
{
    const std::string path = dir.file("cut.bmp");
    sourcetest::WriteBmp24(path, 16, 16, UniqueColour);
    // Cutting 200 bytes removes the end of the pixel data. In this bottom-up file, that is the top
    // rows.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 200);
    vex::VexFilePtr file = OpenSourceFile(wxString::FromUTF8(path), wxString());
    ImageLoader loader;
    // The failed load must leave neither kind of image set and no progress dialog open.
    EXPECT_FALSE(LoadImageFile(loader, file.get(), true));
    EXPECT_EQ(loader.image, nullptr);
    EXPECT_EQ(loader.lineImage, nullptr);
    EXPECT_EQ(GetLoadProgressDialog(), nullptr);
}

TEST_F(SourceLoaderTest, NoDialogWithoutAGui)
{
    double now = 0;
    // Each call advances the fake clock by 10, so time keeps passing between calls. Even so, no
    // dialog appears without a GUI, and ShowLoadProgress keeps returning true.
    SetLoadProgressClock([&now] { return now += 10; });
    BeginLoadProgress(wxString::FromUTF8("Opening image..."), true);
    EXPECT_TRUE(ShowLoadProgress(0.5f));
    EXPECT_TRUE(ShowLoadProgress(0.6f));
    EXPECT_EQ(GetLoadProgressDialog(), nullptr);
    EndLoadProgress();
    // Clearing the clock keeps the fake one from reaching later tests.
    SetLoadProgressClock(nullptr);
}

TEST_F(SourceLoaderTest, MemoryImagesAndMissingFiles)
{
    // The "plugin" name stands for an image handed over in memory: an empty
    // stream, which no codec reads.
    vex::VexFilePtr held = OpenSourceFile(L"anything", kPluginFormatName);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->GetSize(), 0);
    EXPECT_FALSE(OpenSourceFile(wxString::FromUTF8(dir.file("none.bmp")), wxString()));
    // A missing file gives an invalid stamp, which the cache never matches.
    EXPECT_FALSE(ReadFileStamp(wxString::FromUTF8(dir.file("none.bmp"))).valid);
    const std::string path = dir.file("real.bmp");
    sourcetest::WriteBmp24(path, 2, 2, UniqueColour);
    const FileStamp stamp = ReadFileStamp(wxString::FromUTF8(path));
    EXPECT_TRUE(stamp.valid);
    // The stamp records the file's byte size as it is on disk.
    EXPECT_EQ(stamp.size, std::filesystem::file_size(path));
}

}  // namespace
