// Throughput of the TIFF codec through the codec frame: decoding rows in the
// reported format (uncompressed and LZW; RGBA with its sample reordering),
// and encoding. Items are pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decode_bench_support.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "vex/memfile.h"

namespace {

// A file that writes into a vector the caller keeps, so the bytes survive
// the encoder closing the file.
class VectorFile : public vex::VexFile {
public:
    // Holds only a reference, so the caller's vector keeps the bytes after this object is gone.
    explicit VectorFile(std::vector<uint8_t>& bytes) : vex::VexFile(kModeWrite), bytes_(bytes) {}
    int64_t Read(void*, int64_t) override { return 0; }
    // Writes at the current position and grows the vector when the write passes its end. For
    // example, position 10 with count 8 on 12 bytes resizes to 18 and overwrites bytes 10 and 11.
    int64_t Write(const void* source, int64_t count) override
    {
        if (position_ + count > int64_t(bytes_.size()))
            bytes_.resize(size_t(position_ + count));
        std::memcpy(bytes_.data() + position_, source, size_t(count));
        position_ += count;
        return count;
    }
    int64_t Tell() override { return position_; }
    int64_t GetSize() override { return int64_t(bytes_.size()); }
    int64_t Seek(int64_t offset, int origin) override
    {
        // Positions from the current offset or from the end. Any other origin counts from the
        // start.
        const int64_t base = origin == kFromPosition ? position_ : origin == kFromEnd ? GetSize() : 0;
        // A seek is clamped to the written size: seeking past the end stops at the end rather than
        // leaving a gap.
        position_ = std::clamp<int64_t>(base + offset, 0, GetSize());
        return position_;
    }
    // The destructor is private, so the object can only be created with new and ends through
    // Destroy.
    bool Destroy() override
    {
        delete this;
        return true;
    }

private:
    ~VectorFile() override = default;
    std::vector<uint8_t>& bytes_;
    int64_t position_ = 0;
};

// A busy image written by our own encoder with the given compression option.
std::vector<uint8_t> EncodeToBytes(int width, int height, vex::PixelFormat format, int compression)
{
    // Compression is a global setting. It is saved and put back afterwards, so later encodes in
    // the run, such as BM_TifEncode, keep the previous setting.
    const int previous = GetTiffCompression();
    SetTiffCompression(compression);
    ImageInfo info;
    info.Set(width, height, format, 300.0, 300.0);
    std::vector<uint8_t> bytes;
    {
        TifEncoder encoder;
        encoder.Open(new VectorFile(bytes), info);
        LineBuffer line(width, format);
        const int64_t rowBytes = int64_t(width) * format.GetBytesPerPixel();
        for (int y = 0; y < height; ++y) {
            for (int64_t i = 0; i < rowBytes; ++i)
                line.GetData()[i] = static_cast<uint8_t>((i * 7 + y * 3 + (i * y) / 97) & 0xFF);
            encoder.WriteLine(line);
        }
        encoder.Close();
    }
    SetTiffCompression(previous);
    return bytes;
}

void Decode(benchmark::State& state, vex::PixelFormat format, int compression)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    // Encoded once, before the timed loop, so only decoding is measured.
    std::vector<uint8_t> bytes = EncodeToBytes(width, height, format, compression);
    DecodeAllRows(state, TifCodec(), bytes);
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}

void BM_TifDecodeRgb8(benchmark::State& state)
{
    Decode(state, vex::kPixelRGB8, TiffCompressionNone);
}
BENCHMARK(BM_TifDecodeRgb8)->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void BM_TifDecodeRgb8Lzw(benchmark::State& state)
{
    Decode(state, vex::kPixelRGB8, TiffCompressionLzw);
}
BENCHMARK(BM_TifDecodeRgb8Lzw)->Args({4000, 3000})->Unit(benchmark::kMillisecond);

void BM_TifDecodeRgba16(benchmark::State& state)
{
    // A 16-bit four-sample source, so decoding includes the sample reordering.
    Decode(state, vex::kPixelBGRA16, TiffCompressionNone);
}
BENCHMARK(BM_TifDecodeRgba16)->Args({4000, 3000})->Unit(benchmark::kMillisecond);

// Encodes one row repeated height times into a fresh memory file on each iteration, with whatever
// compression is currently set.
void BM_TifEncode(benchmark::State& state, vex::PixelFormat format)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    ImageInfo info;
    info.Set(width, height, format, 300.0, 300.0);
    LineBuffer line(width, format);
    const int64_t rowBytes = int64_t(width) * format.GetBytesPerPixel();
    for (int64_t i = 0; i < rowBytes; ++i)
        line.GetData()[i] = static_cast<uint8_t>((i * 7) & 0xFF);
    for (auto _ : state) {
        TifEncoder encoder;
        encoder.Open(vex::NewEmptyMemFile(), info);
        for (int y = 0; y < height; ++y)
            encoder.WriteLine(line);
        encoder.Close();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(width) * height);
}
// BENCHMARK_CAPTURE names the variant and passes the pixel format as the extra argument.
BENCHMARK_CAPTURE(BM_TifEncode, rgb8, vex::PixelFormat(vex::kPixelRGB8))
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TifEncode, rgba16, vex::PixelFormat(vex::kPixelBGRA16))
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
