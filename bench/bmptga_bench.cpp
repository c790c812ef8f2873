// Decoding and encoding speed of the BMP and TGA codecs, from and to memory.
#include <benchmark/benchmark.h>

#include "decode_bench_support.h"

#include <cstring>
#include <vector>

#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "vex/memfile.h"

namespace {

// Side of the square test images: 1024 x 1024 pixels, so each image has 1,048,576 pixels.
constexpr int32_t kSide = 1024;

// Writes a 72-dpi image of kSide identical rows, each holding the bytes i * 31 truncated to 8
// bits, so the encoder sees a fixed, non-flat pattern.
std::vector<uint8_t> Encode(const FormatCodec& codec, vex::PixelFormat format)
{
    ImageInfo info;
    info.Set(kSide, kSide, format, 72, 72);
    vex::MemFile* file = vex::NewEmptyMemFile();
    // The encoder's Close frees the file, so its bytes are copied out first.
    std::vector<uint8_t> row(static_cast<size_t>(kSide) * format.GetBytesPerPixel());
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<uint8_t>(i * 31);
    auto encoder = codec.CreateEncoder();
    encoder->Open(file, info);
    LineBuffer line(kSide, format, row.data());
    for (int32_t y = 0; y < kSide; ++y)
        encoder->WriteLine(line);
    std::vector<uint8_t> bytes(file->Data(), file->Data() + file->GetSize());
    encoder->Close();
    return bytes;
}

void DecodeAll(benchmark::State& state, const FormatCodec& codec, std::vector<uint8_t>& bytes)
{
    DecodeAllRows(state, codec, bytes);
    // Counts 3 bytes per pixel for each iteration, whatever the pixel format: 1024 * 1024 * 3 =
    // 3,145,728 bytes per pass.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}

void BM_BmpDecode24(benchmark::State& state)
{
    BmpCodec codec;
    auto bytes = Encode(codec, vex::kPixelBGR8);
    DecodeAll(state, codec, bytes);
}
BENCHMARK(BM_BmpDecode24)->Unit(benchmark::kMillisecond);

void BM_BmpDecodeRle8(benchmark::State& state)
{
    // Rows of alternating runs and literals.
    std::vector<uint8_t> bytes = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 4, 0, 0, 40, 0, 0, 0};
    // Appends v as four little-endian bytes, the byte order of every BMP header field.
    auto le32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    le32(kSide);
    le32(kSide);
    // Planes = 1 and bits per pixel = 8, as two 16-bit fields.
    bytes.insert(bytes.end(), {1, 0, 8, 0});
    // Compression 1 is BMP's 8-bit RLE, then five zero fields complete the 40-byte info header,
    // making 54 header bytes. The data offset 54 + 4 * 256 = 1078 skips the palette.
    le32(1);
    for (int i = 0; i < 5; ++i)
        le32(0);
    // 256 palette entries of blue, green, red and a reserved byte.
    for (int i = 0; i < 256; ++i)
        bytes.insert(bytes.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
    for (int32_t y = 0; y < kSide; ++y) {
        // Each 64 pixels are an encoded run of 32 pixels of index y, then an absolute block of 32
        // literal indices. 32 is even, so no pad byte is needed, and 1024 / 64 gives 16 such pairs
        // per row.
        for (int32_t x = 0; x < kSide; x += 64) {
            bytes.insert(bytes.end(), {32, uint8_t(y)});
            bytes.insert(bytes.end(), {0, 32});
            for (int i = 0; i < 32; ++i)
                bytes.push_back(static_cast<uint8_t>(x + i));
        }
        // End of line.
        bytes.insert(bytes.end(), {0, 0});
    }
    // End of bitmap.
    bytes.insert(bytes.end(), {0, 1});
    BmpCodec codec;
    DecodeAll(state, codec, bytes);
}
BENCHMARK(BM_BmpDecodeRle8)->Unit(benchmark::kMillisecond);

void BM_TgaDecode32(benchmark::State& state)
{
    TgaCodec codec;
    auto bytes = Encode(codec, vex::kPixelBGRA8);
    DecodeAll(state, codec, bytes);
}
BENCHMARK(BM_TgaDecode32)->Unit(benchmark::kMillisecond);

void BM_BmpEncode24(benchmark::State& state)
{
    BmpCodec codec;
    // Each iteration builds the row and copies the finished file out, so both count in the time.
    for (auto _ : state)
        benchmark::DoNotOptimize(Encode(codec, vex::kPixelBGR8).size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_BmpEncode24)->Unit(benchmark::kMillisecond);

}  // namespace
