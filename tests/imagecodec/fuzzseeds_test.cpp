// The fuzz targets' seeds and steps (tests/fuzz). A seed that its decoder
// refuses would start the fuzzer from a refusal, far from the layout it stands
// for, so every seed must decode to its last row. The targets' own steps run
// over every seed here too, built with the ordinary compiler and sanitizers,
// so a change that breaks them shows in the test run and not first in a fuzz
// run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "fuzz/fuzz_decode.h"
#include "fuzz/fuzz_seeds.h"

namespace {

class MetadataEnvironment : public ::testing::Environment {
public:
    void SetUp() override { InitMetadataSupport(); }
    void TearDown() override { ShutdownMetadataSupport(); }
};
const auto* const metadataEnvironment = ::testing::AddGlobalTestEnvironment(new MetadataEnvironment);

std::string TestData()
{
    const char* folder = std::getenv("GRANDIX_TEST_DATA");
    return folder != nullptr ? folder : "";
}

const std::vector<fuzzing::SeedSet>& SeedSets()
{
    static const std::vector<fuzzing::SeedSet> sets = fuzzing::AllSeedSets(TestData());
    return sets;
}

TEST(FuzzSeeds, EveryCodecSeedDecodesToTheLastRow)
{
    for (const fuzzing::SeedSet& set : SeedSets()) {
        if (set.codec == nullptr)
            continue;
        const std::unique_ptr<FormatCodec> codec = set.codec();
        for (const fuzzing::Seed& seed : set.seeds) {
            SCOPED_TRACE(set.target + " " + seed.name);
            ASSERT_FALSE(seed.bytes.empty());
            EXPECT_LE(seed.bytes.size(), 4096u);  // small, so that mutants stay quick
            const codectest::Decoded decoded = codectest::DecodeBytes(*codec, seed.bytes);
            ASSERT_TRUE(decoded.ok) << decoded.message;
            EXPECT_EQ(decoded.rows.size(), static_cast<size_t>(decoded.info.GetHeight()));
        }
    }
}

TEST(FuzzSeeds, RegistrySeedsAreRecognised)
{
    fuzzing::RegisterCodecsOnce();
    for (const fuzzing::SeedSet& set : SeedSets()) {
        if (set.target != "registry")
            continue;
        EXPECT_GT(set.seeds.size(), 50u);
        for (const fuzzing::Seed& seed : set.seeds) {
            const fuzzing::InputFile input(seed.bytes.data(), seed.bytes.size());
            EXPECT_NE(FindCodecForFile(input.get()), nullptr) << seed.name;
        }
    }
}

TEST(FuzzSeeds, MetadataSeedsOfEveryContainerCarryAllThreeKinds)
{
    std::set<std::string> containers;
    for (const fuzzing::SeedSet& set : SeedSets()) {
        if (set.target != "metadata")
            continue;
        for (const fuzzing::Seed& seed : set.seeds) {
            if (seed.name.find("exif-iptc-xmp") == std::string::npos)
                continue;
            const fuzzing::InputFile input(seed.bytes.data(), seed.bytes.size());
            std::unique_ptr<dmMetadata> metadata = CreateMetadata();
            EXPECT_TRUE(metadata->Read(input.get())) << seed.name;
            EXPECT_TRUE(metadata->HasExif() && metadata->HasIptc() && metadata->HasXmp()) << seed.name;
            containers.insert(seed.name.substr(0, seed.name.find('-')));
        }
    }
    EXPECT_EQ(containers, (std::set<std::string>{"jpeg", "png", "tiff"}));
}

TEST(FuzzSeeds, TheTargetsStepsRunOverEverySeed)
{
    for (const fuzzing::SeedSet& set : SeedSets()) {
        const std::unique_ptr<FormatCodec> codec = set.codec ? set.codec() : nullptr;
        for (const fuzzing::Seed& seed : set.seeds) {
            SCOPED_TRACE(set.target + " " + seed.name);
            if (codec)
                fuzzing::FuzzCodec(*codec, seed.bytes.data(), seed.bytes.size());
            else if (set.target == "registry")
                fuzzing::FuzzRegistry(seed.bytes.data(), seed.bytes.size());
            else
                fuzzing::FuzzMetadata(seed.bytes.data(), seed.bytes.size());
        }
    }
}

}  // namespace
