// Throughput of the JPEG codec through the codec frame: decoding rows into the
// reported format (and CMYK through its conversion), encoding RGB rows.
// Items are pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "decode_bench_support.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/jpgcodec/jpgdecoder.h"
#include "imagecodec/jpgcodec/jpgencoder.h"
#include "vex/memfile.h"

namespace {

// A busy image written by our own encoder, so the decoder sees a typical file.
std::vector<uint8_t> MakeFile(int width, int height)
{
    ImageInfo info;
    info.Set(width, height, vex::kPixelRGB8, 300.0, 300.0);
    vex::MemFile* file = vex::NewEmptyMemFile();
    JpgEncoder encoder;
    encoder.Open(file, info);
    LineBuffer line(width, vex::kPixelRGB8);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < width * 3; ++i)
            line.GetData()[i] = static_cast<uint8_t>((i * 7 + y * 3 + (i * y) / 97) & 0xFF);
        encoder.WriteLine(line);
    }
    // Take the bytes before Close hands the file back to the memory allocator.
    std::vector<uint8_t> bytes(file->Data(), file->Data() + file->GetSize());
    encoder.Close();
    return bytes;
}

void BM_JpgDecodeRgb(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    std::vector<uint8_t> bytes = MakeFile(width, height);
    DecodeAllRows(state, JpgCodec(), bytes);
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_JpgDecodeRgb)->Args({1024, 768})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void BM_JpgEncodeRgb(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    ImageInfo info;
    info.Set(width, height, vex::kPixelRGB8, 300.0, 300.0);
    LineBuffer line(width, vex::kPixelRGB8);
    for (int i = 0; i < width * 3; ++i)
        line.GetData()[i] = static_cast<uint8_t>((i * 7) & 0xFF);
    for (auto _ : state) {
        JpgEncoder encoder;
        encoder.Open(vex::NewEmptyMemFile(), info);
        for (int y = 0; y < height; ++y)
            encoder.WriteLine(line);
        encoder.Close();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_JpgEncodeRgb)->Args({1024, 768})->Args({4000, 3000})->Unit(benchmark::kMillisecond);

// The whole-file case at quality 100 (a photo enlarged four times): busy rows,
// coded by one thread or in strips by several. Wall time counts here; the
// CPU time shows what the strips cost on top.
void BM_JpgEncodeRgbThreads(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    ImageInfo info;
    info.Set(width, height, vex::kPixelRGB8, 300.0, 300.0);
    constexpr int kDistinctRows = 61;
    std::vector<std::unique_ptr<LineBuffer>> lines;
    for (int r = 0; r < kDistinctRows; ++r) {
        lines.push_back(std::make_unique<LineBuffer>(width, vex::kPixelRGB8));
        uint32_t noise = uint32_t(r) * 2654435761u + 1;
        for (int i = 0; i < width * 3; ++i) {
            noise = noise * 1664525u + 1013904223u;
            const int smooth = (i / 3) * 255 / width + r;
            lines.back()->GetData()[i] = static_cast<uint8_t>((smooth + int(noise >> 28)) & 0xFF);
        }
    }
    for (auto _ : state) {
        JpgEncoder encoder;
        encoder.SetEncodeThreads(int(state.range(2)));
        encoder.Open(vex::NewEmptyMemFile(), info);
        for (int y = 0; y < height; ++y)
            encoder.WriteLine(*lines[std::size_t(y % kDistinctRows)]);
        encoder.Close();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
BENCHMARK(BM_JpgEncodeRgbThreads)
    ->Args({6000, 4000, 1})
    ->Args({6000, 4000, 2})
    ->Args({6000, 4000, 8})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
