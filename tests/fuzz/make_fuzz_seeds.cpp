// Writes the seed corpora of the fuzz targets: OUTPUT/<target>/<layout> for
// every target. The second argument is the folder of the tests' checked-in
// files, whose samples join the seeds.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz/fuzz_seeds.h"
#include "imagecodec/metadata.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [TEST_DATA_FOLDER]\n", argv[0]);
        return 2;
    }
    InitMetadataSupport();
    const std::filesystem::path output = argv[1];
    int written = 0;
    for (const fuzzing::SeedSet& set : fuzzing::AllSeedSets(argc > 2 ? argv[2] : "")) {
        const std::filesystem::path folder = output / set.target;
        std::filesystem::create_directories(folder);
        for (const fuzzing::Seed& seed : set.seeds) {
            if (seed.bytes.empty()) {
                std::fprintf(stderr, "%s: seed %s could not be made\n", set.target.c_str(),
                             seed.name.c_str());
                return 1;
            }
            std::ofstream out(folder / seed.name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                      static_cast<std::streamsize>(seed.bytes.size()));
            if (!out) {
                std::fprintf(stderr, "cannot write %s\n", (folder / seed.name).c_str());
                return 1;
            }
            ++written;
        }
    }
    ShutdownMetadataSupport();
    std::printf("%d seeds written to %s\n", written, output.c_str());
    return 0;
}
