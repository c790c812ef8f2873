// Files that are small on disk and huge in memory: everything one load
// holds for the image (the decoder's whole image, tiles, a raster, and the
// loader's copy) counts against one budget, so the load either fits the
// budget as a whole or fails saying why, and never holds more meanwhile.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's allocator interface (its header does not come with every compiler).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* pointer);
}
#endif

#include <atomic>
#include <cstdint>
#include <string>

#include "common/source/sourceloader.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/png_test_files.h"
#include "imagecodec/standardcodecs.h"
#include "imagecodec/tif_test_files.h"
#include "vex/memfile.h"

namespace {

using codectest::Bytes;

constexpr uint64_t kMiB = uint64_t{1} << 20;

// The most heap the process held at once while a load ran, above what it
// held before. Only the address sanitizer's allocator can tell every
// allocation (the codec libraries' included); without it the peak is unknown.
class HeapPeak {
public:
    static bool Available()
    {
#if defined(__SANITIZE_ADDRESS__)
        return Installed();
#else
        return false;
#endif
    }
    void Start()
    {
        current_ = 0;
        peak_ = 0;
        recording_ = true;
    }
    uint64_t Stop()
    {
        recording_ = false;
        return static_cast<uint64_t>(peak_.load());
    }

private:
#if defined(__SANITIZE_ADDRESS__)
    static void OnMalloc(const volatile void*, size_t size)
    {
        if (!recording_)
            return;
        const int64_t now = current_ += static_cast<int64_t>(size);
        int64_t peak = peak_.load();
        while (now > peak && !peak_.compare_exchange_weak(peak, now)) {
        }
    }
    static void OnFree(const volatile void* pointer)
    {
        if (recording_ && pointer != nullptr)
            current_ -= static_cast<int64_t>(__sanitizer_get_allocated_size(pointer));
    }
    static bool Installed()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
        return installed;
    }
#endif
    static inline std::atomic<bool> recording_{false};
    static inline std::atomic<int64_t> current_{0};
    static inline std::atomic<int64_t> peak_{0};
};

// An interlaced PNG: its rows only come out after the last pass, so the
// decoder holds the whole image while the loader fills its own copy.
Bytes InterlacedPng(uint32_t side)
{
    codectest::PngSpec spec;
    spec.width = side;
    spec.height = side;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    spec.interlaced = true;
    spec.rows.assign(side, Bytes(size_t{side} * 3, 0x40));
    return codectest::MakePng(spec);
}

// A TIFF of one tile as large as the image: the decoder keeps the tile and a
// band of decoded rows.
Bytes OneTileTiff(uint32_t side)
{
    codectest::TiffSpec spec;
    spec.width = side;
    spec.height = side;
    spec.photometric = PHOTOMETRIC_RGB;
    spec.samplesPerPixel = 3;
    spec.compression = COMPRESSION_ADOBE_DEFLATE;
    spec.tiled = true;
    spec.tileWidth = side;
    spec.tileLength = side;
    return codectest::MakeTiff(spec);
}

// 35 bytes that claim a 40000 x 40000 image and hold one pixel of it.
Bytes HugeGifWithOnePixel()
{
    return {'G', 'I', 'F', '8', '9', 'a',
            0x40, 0x9C, 0x40, 0x9C, 0x80, 0x00, 0x00,  // screen 40000 x 40000, 2 colours
            0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF,        // the colour table
            0x2C, 0x00, 0x00, 0x00, 0x00,              // image at 0, 0
            0x40, 0x9C, 0x40, 0x9C, 0x00,              // 40000 x 40000, no table of its own
            0x02, 0x02, 0x44, 0x01, 0x00,              // codes: clear, index 0, end
            0x3B};
}

struct Outcome {
    bool loaded = false;
    wxString failure;
    uint64_t peak = 0;
};

Outcome Load(const Bytes& file)
{
    Bytes copy = file;
    vex::VexFilePtr handle(vex::NewMemFile(copy.data(), static_cast<int64_t>(copy.size())));
    Outcome outcome;
    HeapPeak peak;
    peak.Start();
    {
        std::unique_ptr<vex::VexImage> image = LoadVexImage(handle.get(), wxString(), &outcome.failure);
        outcome.loaded = image != nullptr;
    }
    outcome.peak = peak.Stop();
    return outcome;
}

class DecompressionBombTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterStandardCodecs(); }
    static void TearDownTestSuite() { DeleteAllCodecs(); }
};

}  // namespace

TEST_F(DecompressionBombTest, ALoadFitsTheBudgetAsAWholeOrFailsSayingWhy)
{
    // Each file's decoder buffer and the loader's copy fit the lower budget
    // one by one, but not together.
    struct Case {
        const char* what;
        Bytes file;
        uint64_t roomyBudget;  // loads within this
        uint64_t lowBudget;    // refused under this
    };
    const Case cases[] = {
        {"interlaced PNG of 3 MiB", InterlacedPng(1024), 16 * kMiB, 5 * kMiB},
        {"tiled TIFF of 3 MiB", OneTileTiff(1024), 16 * kMiB, 7 * kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LT(c.file.size(), kMiB) << "small on disk";
        for (const uint64_t budget : {c.roomyBudget, c.lowBudget}) {
            SCOPED_TRACE("budget " + std::to_string(budget));
            ScopedDecoderMemoryBudget scoped(budget);
            const Outcome outcome = Load(c.file);
            EXPECT_EQ(outcome.loaded, budget == c.roomyBudget);
            if (!outcome.loaded) {
                EXPECT_TRUE(outcome.failure.StartsWith(L"Out of memory (allocating ")) << outcome.failure;
            }
            if (HeapPeak::Available()) {
                EXPECT_LE(outcome.peak, budget) << "the load never held more than its budget";
            }
        }
    }
}

TEST_F(DecompressionBombTest, AGifFrameWhoseDataEndsInItsFirstRowIsRefused)
{
    const Bytes gif = HugeGifWithOnePixel();
    ASSERT_EQ(gif.size(), 35u);
    {
        // Its frame fits (and is never touched); its data does not make a row.
        ScopedDecoderMemoryBudget budget(2048 * kMiB);
        const Outcome outcome = Load(gif);
        EXPECT_FALSE(outcome.loaded) << "no black 40000 x 40000 picture";
        EXPECT_EQ(outcome.failure, L"The file is damaged") << "the trailer is there: nothing is missing";
        if (HeapPeak::Available()) {
            EXPECT_LE(outcome.peak, 2048 * kMiB);
        }
    }
    {
        ScopedDecoderMemoryBudget budget(64 * kMiB);
        const Outcome outcome = Load(gif);
        EXPECT_FALSE(outcome.loaded);
        EXPECT_FALSE(outcome.failure.empty());
        if (HeapPeak::Available()) {
            EXPECT_LE(outcome.peak, 64 * kMiB);
        }
    }
}
