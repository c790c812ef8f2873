// Row conversion and scaled drawing: the work done for every preview row.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "vex/pixelconvert.h"
#include "vex/veximage.h"

namespace {

constexpr int kRow = 4096;

std::vector<uint8_t> RandomBytes(size_t n)
{
    std::mt19937 rng(42);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

vex::VexImage RandomImage(int width, int height, int id)
{
    vex::VexImage image(width, height, vex::PixelFormat(id));
    const auto bytes = RandomBytes(static_cast<size_t>(image.GetStride()) * static_cast<size_t>(height));
    std::copy(bytes.begin(), bytes.end(), image.GetFirstRow());
    return image;
}

// {source code, destination code}: a table path, Little CMS, the pixel-by-pixel
// fallback and 3-byte samples unpacked for Little CMS.
void BM_ConvertRow(benchmark::State& state)
{
    const vex::PixelFormat in(static_cast<int>(state.range(0))), out(static_cast<int>(state.range(1)));
    const auto src = RandomBytes(static_cast<size_t>(kRow) * static_cast<size_t>(in.GetBytesPerPixel()));
    std::vector<uint8_t> dst(static_cast<size_t>(kRow) * static_cast<size_t>(out.GetBytesPerPixel()));
    for (auto _ : state) {
        vex::ConvertPixels(in, src.data(), dst.data(), out, false, kRow, true);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kRow);
}
BENCHMARK(BM_ConvertRow)
    ->Args({22, 27})
    ->Args({27, 22})
    ->Args({19, 24})
    ->Args({19, 22})
    ->Args({18, 22})
    ->Args({0x4001B, 25});

// CMYK rows as a CMYK JPEG or TIFF hands them to the line cache, into the
// working formats: 8-bit and 16-bit sources to BGR, RGB, BGRA and 48/64-bit
// RGB; and the way back when a CMYK file is written.
void BM_ConvertCmykRow(benchmark::State& state)
{
    constexpr int kCmykRow = 4000;
    const vex::PixelFormat in(static_cast<int>(state.range(0))), out(static_cast<int>(state.range(1)));
    const auto src = RandomBytes(static_cast<size_t>(kCmykRow) * static_cast<size_t>(in.GetBytesPerPixel()));
    std::vector<uint8_t> dst(static_cast<size_t>(kCmykRow) * static_cast<size_t>(out.GetBytesPerPixel()));
    for (auto _ : state) {
        vex::ConvertPixels(in, src.data(), dst.data(), out, false, kCmykRow, true);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * kCmykRow);
}
BENCHMARK(BM_ConvertCmykRow)
    ->Args({vex::kPixelCMYK8, vex::kPixelBGR8})
    ->Args({vex::kPixelCMYK8, vex::kPixelRGB8})
    ->Args({vex::kPixelCMYK8, vex::kPixelBGRA8})
    ->Args({vex::kPixelCMYK8, vex::kPixelRGB16})
    ->Args({vex::kPixelCMYK8, vex::kPixelBGRA16})
    ->Args({vex::kPixelCMYK16, vex::kPixelBGR8})
    ->Args({vex::kPixelCMYK16, vex::kPixelBGRA8})
    ->Args({vex::kPixelCMYK16, vex::kPixelRGB16})
    ->Args({vex::kPixelCMYK16, vex::kPixelBGRA16})
    ->Args({vex::kPixelBGR8, vex::kPixelCMYK8})
    ->Args({vex::kPixelRGB16, vex::kPixelCMYK16});

// Reductions: the 2 x 2 box path, a general 3.33 area average, and an
// enlargement with nearest sampling.
void BM_DrawScaled(benchmark::State& state)
{
    const int from = 1024, to = static_cast<int>(state.range(0));
    const vex::VexImage source = RandomImage(from, from, 22);
    vex::VexImage destination(to, to, vex::PixelFormat(22));
    for (auto _ : state) {
        source.DrawAllScaled(destination, 0, 0, to, to, 0);
        benchmark::DoNotOptimize(destination.GetFirstRow());
    }
    state.SetItemsProcessed(state.iterations() * to * to);
}
BENCHMARK(BM_DrawScaled)->Arg(512)->Arg(307)->Arg(2048);

}  // namespace
