// Rows of the oriented source: what every source row of a resize costs
// before the resampling sees it. A 3000 x 2000 24-bit file is decoded once;
// each iteration reads all its oriented rows, either freshly turned and
// converted (ReadTransformedLine) or again from the line cache.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/source/pixelcaches.h"
#include "common/source/sourceimage.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"

namespace {

constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

void PutLE(std::vector<uint8_t>& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A 24-bit BMP in the temporary folder and its record, made once per run
// and cleaned up at exit.
struct BenchSource {
    std::string path;
    SourceImage record;

    BenchSource() : path((std::filesystem::temp_directory_path() / "grandix_sourcerows_bench.bmp").string())
    {
        const uint32_t rowBytes = (kWidth * 3 + 3) & ~3u;
        std::vector<uint8_t> b = {'B', 'M'};
        PutLE(b, 54 + rowBytes * kHeight, 4);
        PutLE(b, 0, 4);
        PutLE(b, 54, 4);
        PutLE(b, 40, 4);
        PutLE(b, kWidth, 4);
        PutLE(b, kHeight, 4);
        PutLE(b, 1, 2);
        PutLE(b, 24, 2);
        for (int i = 0; i < 6; ++i)
            PutLE(b, 0, 4);
        for (int y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < rowBytes; ++x)
                b.push_back(static_cast<uint8_t>(x * 7 + static_cast<uint32_t>(y) * 13));
        }
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        RegisterCodec(&CreateBmpCodec);
        record = SourceImage(wxString::FromUTF8(path), wxString());
    }
    ~BenchSource()
    {
        ReleasePixelCaches();
        DeleteAllCodecs();
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

SourceImage& Record(int orientation, int displayFormat)
{
    static BenchSource source;
    SourceImage& record = source.record;
    ImageTransform& transform = record.GetTransform();
    transform.Init(record.GetImageInfo());
    transform.SetMirrored(orientation >= 4);
    transform.Rotate(90.0f * static_cast<float>(orientation & 3));
    record.ConfigureLineCache();
    // Without pixels the rows would be zero fills and the timings meaningless.
    if (!record.Load(vex::PixelFormat(displayFormat)))
        std::abort();
    return record;
}

// {orientation index, display format}: unturned, mirrored and quarter-turned
// rows, in the file's format and converted to 16-bit RGB.
void BM_ReadTransformedLine(benchmark::State& state)
{
    SourceImage& record = Record(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const OrientedSize size = record.GetSize();
    std::vector<uint8_t> row(static_cast<size_t>(size.width) * 8);
    for (auto _ : state) {
        for (uint32_t y = 0; y < size.height; ++y)
            record.ReadTransformedLine(0, static_cast<int32_t>(y), static_cast<int32_t>(size.width),
                                       row.data());
        benchmark::DoNotOptimize(row.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(size.width) * size.height);
}
BENCHMARK(BM_ReadTransformedLine)
    ->Args({0, vex::kPixelBGR8})
    ->Args({4, vex::kPixelBGR8})
    ->Args({1, vex::kPixelBGR8})
    ->Args({0, vex::kPixelRGB16})
    ->Args({4, vex::kPixelRGB16})
    ->Args({1, vex::kPixelRGB16});

// Rows asked for again, as the resampling's window of neighbouring rows does.
void BM_LineCacheHits(benchmark::State& state)
{
    SourceImage& record = Record(1, vex::kPixelBGR8);
    const OrientedSize size = record.GetSize();
    for (uint32_t y = 0; y < 64; ++y)
        record.GetPixelAddress(0, static_cast<int32_t>(y), static_cast<int32_t>(size.width));
    for (auto _ : state) {
        for (uint32_t y = 0; y < 64; ++y)
            benchmark::DoNotOptimize(
                record.GetPixelAddress(0, static_cast<int32_t>(y), static_cast<int32_t>(size.width)));
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_LineCacheHits);

}  // namespace
