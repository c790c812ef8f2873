// A source whose rows are decoded on a thread of their own (StartLoad): the
// rows read while they arrive are those of a whole load in every
// orientation, rows that never arrive fail their read and the load with the
// file's reason, and a stopped decode leaves the caches as a failed load
// does, ready for the next one.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/source/imagecache.h"
#include "common/source/pixelcaches.h"
#include "common/source/sourceimage.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/jpeg_test_support.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "../source_test_support.h"
#include "support/test_helpers.h"

namespace {

using sourcetest::SourceTest;
using sourcetest::UniqueColour;

const vex::PixelFormat kBgra(vex::kPixelBGRA8);

// Tall enough that its rows are still being decoded while the first are read.
constexpr int kWidth = 40;
constexpr int kHeight = 600;

class BackgroundDecodeTest : public SourceTest {
protected:
    static void SetUpTestSuite()
    {
        SourceTest::SetUpTestSuite();
        RegisterCodec(&CreateJpgCodec);
    }

    std::string WriteSource(const std::string& name)
    {
        const std::string path = dir.file(name);
        sourcetest::WriteTga32(path, kWidth, kHeight,
                               [](int x, int y) { return 0xFF000000u | UniqueColour(x, y); });
        return path;
    }

    // Every oriented row of the record, read top to bottom through the line
    // cache; empty when a row could not be had.
    static std::vector<uint8_t> ReadAllRows(SourceImage& record)
    {
        const OrientedSize size = record.GetSize();
        const size_t rowBytes = size_t(size.width) * size_t(kBgra.GetBytesPerPixel());
        std::vector<uint8_t> pixels;
        for (int y = 0; y < int(size.height); ++y) {
            const uint8_t* row = record.GetPixelAddress(0, y, int32_t(size.width));
            if (row == nullptr)
                return {};
            pixels.insert(pixels.end(), row, row + rowBytes);
        }
        return pixels;
    }

    testing_support::TempDir dir;
};

}  // namespace

TEST_F(BackgroundDecodeTest, RowsReadAsTheyArriveAreThoseOfAWholeLoadInEveryOrientation)
{
    SourceImage record(wxString::FromUTF8(WriteSource("tall.tga")), wxString());
    ASSERT_TRUE(record.HasFile());
    ASSERT_EQ(record.GetImageCache(), &GetVexImageCache());
    for (int orientation = 0; orientation < 8; ++orientation) {
        SCOPED_TRACE(orientation);
        ImageTransform& transform = record.GetTransform();
        transform.Init(record.GetImageInfo());
        transform.SetCrop(vex::FloatRect(0.1f, 0.2f, 0.8f, 0.7f));
        transform.SetMirrored(orientation >= 4);
        transform.Rotate(90.0f * float(orientation & 3));

        ReleasePixelCaches();
        ASSERT_TRUE(record.Load(kBgra));
        const std::vector<uint8_t> whole = ReadAllRows(record);
        ASSERT_FALSE(whole.empty());

        ReleasePixelCaches();
        sourcetest::LogCapture log;
        ASSERT_TRUE(record.StartLoad(kBgra));
        EXPECT_TRUE(ImageCache::IsLoadInProgress()) << "no other load while the rows arrive";
        EXPECT_FALSE(record.Load(kBgra));
        const std::vector<uint8_t> arriving = ReadAllRows(record);
        EXPECT_TRUE(record.FinishLoad(false));
        EXPECT_FALSE(ImageCache::IsLoadInProgress());
        EXPECT_TRUE(log.errors.empty());
        EXPECT_TRUE(arriving == whole);

        // The complete image went to the decoded-image cache, once.
        EXPECT_EQ(GetDecodedImageCache().GetCount(), 1u);
        ASSERT_TRUE(record.Load(kBgra));
        EXPECT_EQ(GetDecodedImageCache().GetCount(), 1u);
        EXPECT_TRUE(ReadAllRows(record) == whole);
    }
}

TEST_F(BackgroundDecodeTest, RowsThatNeverArriveFailTheirReadAndTheLoadOnce)
{
    // The header reads well; the rows run out at about 60 %.
    jpeg_test::JpegSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    std::vector<uint8_t> bytes = jpeg_test::MakeJpeg(spec);
    bytes.resize(bytes.size() * 6 / 10);
    const std::string path = dir.file("cut.jpg");
    jpeg_test::WriteFile(path, bytes);
    SourceImage record(wxString::FromUTF8(path), wxString());
    ASSERT_TRUE(record.HasFile());

    sourcetest::LogCapture log;
    ASSERT_TRUE(record.StartLoad(kBgra));
    EXPECT_NE(record.GetPixelAddress(0, 0, kWidth), nullptr) << "the first rows are there";
    EXPECT_EQ(record.GetPixelAddress(0, kHeight - 1, kWidth), nullptr);
    SourcePixels pixels;
    EXPECT_FALSE(GetVexImageCache().GetPixelsOf(record, pixels)) << "others never see a partial image";
    EXPECT_EQ(GetVexImageCache().GetPixelAddress(0, 0), nullptr);
    EXPECT_TRUE(log.errors.empty()) << "told once, when the load is finished";
    EXPECT_FALSE(record.FinishLoad(false));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].Find(L"Could not open file '" + wxString::FromUTF8(path) + L"'.\n"), wxNOT_FOUND)
        << log.errors[0];

    // Nothing of it stays: no load is left running, no pixels are held.
    EXPECT_FALSE(ImageCache::IsLoadInProgress());
    EXPECT_EQ(GetDecodedImageCache().GetCount(), 0u);
    EXPECT_FALSE(GetVexImageCache().GetPixelsOf(record, pixels));
    EXPECT_TRUE(record.FinishLoad(false)) << "nothing left to finish";
}

TEST_F(BackgroundDecodeTest, StoppedDecodeSaysNothingAndTheNextLoadDecodesAgain)
{
    SourceImage record(wxString::FromUTF8(WriteSource("tall.tga")), wxString());
    ASSERT_TRUE(record.HasFile());
    ASSERT_TRUE(record.Load(kBgra));
    const std::vector<uint8_t> whole = ReadAllRows(record);
    ReleasePixelCaches();

    for (const bool readFirstRow : {false, true}) {
        SCOPED_TRACE(readFirstRow);
        sourcetest::LogCapture log;
        ASSERT_TRUE(record.StartLoad(kBgra));
        if (readFirstRow) {
            EXPECT_NE(record.GetPixelAddress(0, 0, kWidth), nullptr);
        }
        // Stopped at once the decode may or may not have ended; either way
        // nothing is reported, and a partial image is never kept.
        const bool complete = record.FinishLoad(true);
        EXPECT_TRUE(log.errors.empty());
        EXPECT_FALSE(ImageCache::IsLoadInProgress());
        EXPECT_EQ(GetDecodedImageCache().GetCount(), complete ? 1u : 0u);
        ASSERT_TRUE(record.Load(kBgra));
        EXPECT_TRUE(ReadAllRows(record) == whole);
        ReleasePixelCaches();
    }

    // Emptying the caches while rows still arrive stops them too.
    ASSERT_TRUE(record.StartLoad(kBgra));
    ReleasePixelCaches();
    EXPECT_FALSE(ImageCache::IsLoadInProgress());
    ASSERT_TRUE(record.Load(kBgra));
    EXPECT_TRUE(ReadAllRows(record) == whole);
}
