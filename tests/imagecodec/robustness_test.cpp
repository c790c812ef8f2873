// Every decoder against hostile files.
//
// Each fixture is a small valid file. A seeded generator derives a bounded
// number of mutants from it (flipped bits, overwritten bytes, inflated size
// fields, truncations) and every mutant goes through the paths that meet
// outside files: probing, a header-only read, and a full decode. Each must
// either decode or fail with a report; under the sanitizers a read or write
// outside a buffer, a leak or a crash fails the test. The memory budget is
// lowered so that inflated sizes are refused quickly instead of allocated.
//
// Adding a codec (see also /work/notes/robustness-howto.md):
//   1. Put a generator `std::vector<codectest::Bytes> XxxRobustnessFixtures()`
//      of small valid files (a few hundred bytes each, many layouts) into a
//      header tests/imagecodec/xxx_test_files.h, or write the files with the
//      codec's own encoder inside the generator.
//   2. Include that header and add one line to kFixtureSets below.
// Nothing else changes. Keep the set's run short through its mutant count.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "bmp_test_files.h"
#include "codec_test_support.h"
#include "gif_test_files.h"
#include "jpg_test_files.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/memorybudget.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "png_test_files.h"
#include "tga_test_files.h"
#include "tif_test_files.h"

namespace {

using codectest::Bytes;
using codectest::BytesFile;

struct FixtureSet {
    const char* name;
    std::unique_ptr<FormatCodec> (*createCodec)();
    std::vector<Bytes> (*fixtures)();
    // Mutants per fixture: as many as keep the set's run well under a second
    // or two with the sanitizers on.
    int mutantsPerFixture;
};

// One line per codec.
const FixtureSet kFixtureSets[] = {
    {"bmp", &CreateBmpCodec, &codectest::BmpRobustnessFixtures, 1000},
    {"tga", &CreateTgaCodec, &codectest::TgaRobustnessFixtures, 1000},
    {"jpg", &CreateJpgCodec, &codectest::JpgRobustnessFixtures, 300},
    {"gif", &CreateGifCodec, &codectest::GifRobustnessFixtures, 1000},
    {"png", &CreatePngCodec, &codectest::PngRobustnessFixtures, 300},
    {"tif", &CreateTifCodec, &codectest::TifRobustnessFixtures, 200},
};

constexpr int32_t kMaxRowsRead = 512;
constexpr uint64_t kTestBudget = 16u << 20;

// Derives one mutant. Header bytes are hit more often than pixel bytes,
// since that is where sizes, offsets and counts live.
Bytes Mutate(const Bytes& original, std::mt19937& random)
{
    Bytes file = original;
    if (file.empty())
        return file;
    auto position = [&](bool headerOnly) {
        const size_t limit = headerOnly ? std::min<size_t>(file.size(), 80) : file.size();
        return std::uniform_int_distribution<size_t>(0, limit - 1)(random);
    };
    const int edits = std::uniform_int_distribution<int>(1, 4)(random);
    for (int e = 0; e < edits && !file.empty(); ++e) {
        switch (std::uniform_int_distribution<int>(0, 4)(random)) {
        case 0:  // flip one bit anywhere
            file[position(false)] ^=
                static_cast<uint8_t>(1u << std::uniform_int_distribution<int>(0, 7)(random));
            break;
        case 1: {  // an extreme byte in the header
            const uint8_t values[] = {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF};
            file[position(true)] = values[std::uniform_int_distribution<size_t>(0, 5)(random)];
            break;
        }
        case 2: {  // inflate a 16- or 32-bit little-endian field
            const uint32_t values[] = {0xFFFF, 0x8000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x10000};
            const uint32_t value = values[std::uniform_int_distribution<size_t>(0, 5)(random)];
            const size_t at = position(true);
            const size_t width = std::uniform_int_distribution<int>(0, 1)(random) ? 4 : 2;
            for (size_t i = 0; i < width && at + i < file.size(); ++i)
                file[at + i] = static_cast<uint8_t>(value >> (8 * i));
            break;
        }
        case 3:  // cut the file
            file.resize(position(false));
            break;
        default:  // a random byte anywhere
            file[position(false)] = static_cast<uint8_t>(random());
            break;
        }
    }
    return file;
}

// Runs a mutant through probing, a header read and a full decode; answers
// whether the decoder opened it.
bool Exercise(const FormatCodec& codec, const Bytes& file, const std::string& label)
{
    Bytes copy = file;
    vex::VexFilePtr handle(BytesFile::Create(copy));

    auto probe = codec.CreateDecoderFor(handle.get());
    probe->Test();
    EXPECT_EQ(handle->Tell(), 0) << label;

    ImageInfo info;
    auto headerOnly = codec.CreateDecoderFor(handle.get());
    headerOnly->ResetInfo();
    headerOnly->ReadHeader(HeaderLevelInfo);
    headerOnly->Close();
    handle->Seek(0, vex::VexFile::kFromStart);

    auto decoder = codec.CreateDecoderFor(handle.get());
    ClearLastReportMessage();
    if (!decoder->Open()) {
        EXPECT_FALSE(GetLastReportMessage().empty()) << label << ": failed without saying why";
        return false;
    }
    const ImageInfo& opened = *decoder->GetInfo();
    EXPECT_GT(opened.GetWidth(), 0) << label;
    EXPECT_GT(opened.GetHeight(), 0) << label;
    // Rows in the reported format and converted to 32-bit colour.
    LineBuffer reported(opened);
    LineBuffer argb(opened.GetWidth(), vex::kPixelBGRA8);
    const int32_t rows = std::min(opened.GetHeight(), kMaxRowsRead);
    for (int32_t y = 0; y < rows; ++y) {
        ClearLastReportMessage();
        const bool ok = (y % 2 == 0) ? decoder->ReadLine(reported) : decoder->ReadLine(argb);
        if (!ok) {
            EXPECT_FALSE(GetLastReportMessage().empty())
                << label << ": row " << y << " failed without saying why";
            break;
        }
    }
    decoder->Close();
    return true;
}

TEST(DecoderRobustness, MutatedFixturesDecodeOrFailCleanly)
{
    ScopedDecoderMemoryBudget budget(kTestBudget);
    for (size_t set = 0; set < std::size(kFixtureSets); ++set) {
        const FixtureSet& fixtureSet = kFixtureSets[set];
        const std::unique_ptr<FormatCodec> codec = fixtureSet.createCodec();
        const std::vector<Bytes> fixtures = fixtureSet.fixtures();
        ASSERT_FALSE(fixtures.empty()) << fixtureSet.name;
        int opened = 0;
        int refused = 0;
        for (size_t f = 0; f < fixtures.size(); ++f) {
            // The unmutated fixture must decode: otherwise the mutants test little.
            const codectest::Decoded clean = codectest::DecodeBytes(*codec, fixtures[f]);
            EXPECT_TRUE(clean.ok) << fixtureSet.name << " fixture " << f << ": " << clean.message;
            for (int m = 0; m < fixtureSet.mutantsPerFixture; ++m) {
                std::mt19937 random(
                    static_cast<uint32_t>(set * 1000003u + f * 7919u + static_cast<uint32_t>(m)));
                const Bytes mutant = Mutate(fixtures[f], random);
                const bool open = Exercise(*codec, mutant,
                                           std::string(fixtureSet.name) + " fixture " + std::to_string(f) +
                                               " mutant " + std::to_string(m));
                (open ? opened : refused)++;
            }
        }
        // A generator that only ever breaks files, or never does, tests little.
        EXPECT_GT(opened, 0) << fixtureSet.name;
        EXPECT_GT(refused, 0) << fixtureSet.name;
        std::printf("%s: %d mutants opened, %d refused\n", fixtureSet.name, opened, refused);
    }
}

TEST(DecoderRobustness, EveryTruncationOfEveryFixture)
{
    ScopedDecoderMemoryBudget budget(kTestBudget);
    for (const FixtureSet& fixtureSet : kFixtureSets) {
        const std::unique_ptr<FormatCodec> codec = fixtureSet.createCodec();
        for (const Bytes& fixture : fixtureSet.fixtures()) {
            for (size_t length = 0; length < fixture.size(); ++length) {
                const Bytes cut(fixture.begin(), fixture.begin() + static_cast<std::ptrdiff_t>(length));
                Exercise(*codec, cut, std::string(fixtureSet.name) + " cut at " + std::to_string(length));
            }
        }
    }
}

}  // namespace
