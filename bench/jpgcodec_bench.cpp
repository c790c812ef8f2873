// Throughput of the JPEG codec through the codec frame: decoding rows into the
// reported format (and CMYK through its conversion), encoding RGB rows.
// Items are pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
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

}  // namespace
