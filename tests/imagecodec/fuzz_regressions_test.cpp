// Inputs that once made a decoder or the metadata reader misbehave (hang,
// crash, allocate without bound). Each is a small file that showed the fault,
// kept as bytes or built from a valid file by one patch; the test checks that
// it now ends promptly with a clean answer and, where the fault was an
// allocation, that no single allocation came near what the file claimed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmp_test_files.h"
#include "codec_test_support.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/metadata.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "png_test_files.h"
#include "vex/memfile.h"

// The sanitizer runtime can report every allocation to a hook; the test tree
// is built with it, so the largest single allocation of a decode is known.
#if defined(__SANITIZE_ADDRESS__)
#define GRANDIX_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRANDIX_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef GRANDIX_ALLOCATION_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#endif

namespace {

using codectest::Bytes;
using codectest::BytesFile;

class MetadataEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitMetadataSupport(); }
    void TearDown() override { ShutdownMetadataSupport(); }
};
const auto* const metadataEnvironment = ::testing::AddGlobalTestEnvironment(new MetadataEnvironment);

// ---- the largest single allocation while a function runs ----

std::atomic<bool> gTracking{false};
std::atomic<size_t> gLargest{0};

#ifdef GRANDIX_ALLOCATION_HOOKS
void RecordAllocation(const volatile void*, size_t size)
{
    if (!gTracking.load(std::memory_order_relaxed))
        return;
    size_t seen = gLargest.load(std::memory_order_relaxed);
    while (size > seen && !gLargest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}
void IgnoreFree(const volatile void*) {}
#endif

// The largest block allocated while `work` ran; 0 when the build cannot tell
// (no sanitizer runtime), which every bound below accepts.
size_t LargestAllocationDuring(const std::function<void()>& work)
{
#ifdef GRANDIX_ALLOCATION_HOOKS
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(&RecordAllocation, &IgnoreFree) != 0;
    (void)installed;
#endif
    gLargest = 0;
    gTracking = true;
    work();
    gTracking = false;
    return gLargest;
}

// ---- metadata ----

struct MetadataCase {
    const char* name;
    Bytes bytes;
};

// Containers the metadata library recognises but that are no image of ours.
// Its video parser looped for minutes (and allocated per chunk) on these.
const MetadataCase kForeignContainers[] = {
    {"riff info chunk with a huge tag size",
     {0x52, 0x49, 0x3c, 0x3f, 0x78, 0x6d, 0x6c, 0x46, 0x46, 0x47, 0x50, 0x53, 0x49, 0x6e, 0x66, 0x6f, 0x89,
      0x50, 0x4e, 0x47, 0x00, 0x21, 0x00, 0x00, 0x81, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2b,
      0x58, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0x3b, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x52, 0x49, 0x3c, 0x00, 0x3f, 0x78, 0x6d, 0x6c, 0x46, 0x46, 0x00}},
};

TEST(FuzzRegressionMetadata, ForeignContainersAreNotParsed)
{
    for (const MetadataCase& c : kForeignContainers) {
        Bytes bytes = c.bytes;
        vex::VexFilePtr file(
            new vex::MemFile(bytes.data(), static_cast<int64_t>(bytes.size()), vex::VexFile::kModeRead));
        file->Seek(5, vex::VexFile::kFromStart);
        std::unique_ptr<dmMetadata> metadata = CreateMetadata();
        EXPECT_FALSE(metadata->Read(file.get())) << c.name;
        EXPECT_FALSE(metadata->HasExif() || metadata->HasIptc() || metadata->HasXmp()) << c.name;
        EXPECT_EQ(file->Tell(), 5) << c.name;
    }
}

// ---- BMP ----

// A run-length file of 1 KB that describes three rows of 14 million pixels and
// ends its data at once (the fuzzer's reproducer, rebuilt). Within the budget
// it opens and reads as the zero index throughout; below it, it is refused
// before the image is allocated.
TEST(FuzzRegressionBmp, WideRunLengthImageOpensOnlyWithinTheBudget)
{
    const std::unique_ptr<FormatCodec> codec = CreateBmpCodec();
    codectest::BmpFields fields = codectest::BmpImage(14286852, 3, 8, {0, 1});
    fields.compression = 1;
    fields.palette = codectest::GreyRampPalette();
    const Bytes file = codectest::BuildBmp(fields);
    ASSERT_LT(file.size(), 1100u);
    {
        ScopedDecoderMemoryBudget budget(64u << 20);
        const codectest::Decoded decoded = codectest::DecodeBytes(*codec, file);
        ASSERT_TRUE(decoded.ok) << decoded.message;
        ASSERT_EQ(decoded.rows.size(), 3u);
        for (const Bytes& row : decoded.rows) {
            EXPECT_EQ(row.size(), 14286852u);
            EXPECT_TRUE(std::all_of(row.begin(), row.end(), [](uint8_t v) { return v == 0; }));
        }
    }
    {
        ScopedDecoderMemoryBudget budget(16u << 20);
        codectest::Decoded decoded;
        const size_t largest =
            LargestAllocationDuring([&] { decoded = codectest::DecodeBytes(*codec, file); });
        EXPECT_FALSE(decoded.ok);
        EXPECT_EQ(decoded.message, "Not enough memory");
        EXPECT_LT(largest, size_t{1} << 20);
    }
}

// ---- PNG ----

Bytes SmallRgbPng()
{
    codectest::PngSpec spec = codectest::PngLayout(2, 2, PNG_COLOR_TYPE_RGB, 8);
    spec.rows = {{10, 20, 30, 40, 50, 60}, {70, 80, 90, 100, 110, 120}};
    spec.phys = std::array<uint32_t, 2>{11811, 11811};  // 300 dpi
    spec.icc = codectest::MakeIccProfile(false);
    return codectest::MakePng(spec);
}

// A chunk whose length field claims far more than the file holds was read
// into a buffer of the claimed size (the library only warns about chunk
// limits when reading). It must fail as a short file, allocating little.
TEST(FuzzRegressionPng, ChunkClaimingGigabytesIsNotAllocated)
{
    const std::unique_ptr<FormatCodec> codec = CreatePngCodec();
    const Bytes plain = SmallRgbPng();
    const Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'};
    struct Case {
        const char* type;
        uint32_t claimed;
    };
    const Case cases[] = {
        {"tEXt", 0x45587425}, {"zTXt", 0x7FFFFFF0}, {"iTXt", 0x40000000},
        {"eXIf", 0x7FFFFFFF}, {"sPLT", 0x30000000}, {"vpAg", 0x7FFFFFFF},  // unknown to the library
    };
    ScopedDecoderMemoryBudget budget(256u << 20);
    for (const Case& c : cases) {
        const Bytes file = codectest::WithPngChunk(plain, "IDAT", c.type, text, c.claimed);
        codectest::Decoded decoded;
        const size_t largest =
            LargestAllocationDuring([&] { decoded = codectest::DecodeBytes(*codec, file); });
        EXPECT_FALSE(decoded.ok) << c.type;
        EXPECT_FALSE(decoded.message.empty()) << c.type;
        EXPECT_LT(largest, size_t{64} << 20) << c.type;
    }
}

// Skipping the chunks the decoder has no use for changes nothing it reads:
// pixels, profile and resolution are those of the plain file.
TEST(FuzzRegressionPng, SkippedChunksLeaveTheImageAsItWas)
{
    const std::unique_ptr<FormatCodec> codec = CreatePngCodec();
    const Bytes plain = SmallRgbPng();
    Bytes busy = plain;
    busy = codectest::WithPngChunk(busy, "IDAT", "gAMA", {0, 0, 0xB1, 0x8F});
    busy = codectest::WithPngChunk(busy, "IDAT", "sRGB", {0});
    busy = codectest::WithPngChunk(busy, "IDAT", "bKGD", {0, 1, 0, 2, 0, 3});
    busy = codectest::WithPngChunk(busy, "IDAT", "tEXt", {'T', 'i', 't', 'l', 'e', 0, 'x'});
    busy = codectest::WithPngChunk(busy, "IDAT", "tIME", {0x07, 0xEA, 12, 14, 11, 0, 0});
    busy = codectest::WithPngChunk(busy, "IDAT", "vpAg", {1, 2, 3});
    busy = codectest::WithPngChunk(busy, "IEND", "tEXt", {'A', 0, 'b'});

    const codectest::Decoded expected = codectest::DecodeBytes(*codec, plain);
    const codectest::Decoded decoded = codectest::DecodeBytes(*codec, busy);
    ASSERT_TRUE(expected.ok) << expected.message;
    ASSERT_TRUE(decoded.ok) << decoded.message;
    EXPECT_EQ(decoded.rows, expected.rows);
    EXPECT_DOUBLE_EQ(decoded.info.GetXResolution(), 300.0);
    EXPECT_DOUBLE_EQ(decoded.info.GetYResolution(), 300.0);
    ASSERT_TRUE(decoded.info.HasIccProfile());
    EXPECT_EQ(decoded.info.GetIccProfile()->data, expected.info.GetIccProfile()->data);
}

}  // namespace
