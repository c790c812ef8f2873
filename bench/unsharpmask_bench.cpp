// Throughput of the unsharp mask on 16-bit RGB rows, as the resampler hands
// them on: items are output pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/method/imagerowaccess.h"
#include "common/method/unsharpmask.h"
#include "common/trellis/columnworkers.h"

namespace {

class DiscardRows : public ImageRowAccess {
public:
    vex::PixelFormat GetWorkingFormat() const override { return vex::kPixelRGB16; }
    void ReadRows(int, int, int, uint16_t*, void*) override {}
    void WriteRows(int, int, int width, const uint16_t* data, void*) override
    {
        benchmark::DoNotOptimize(data[width - 1]);
    }
};

// Arguments: width, height, radius x 100, amount x 100, and the threads that
// share the mask's groups of rows (1: the calling thread alone, as in a job
// run on one thread; a job with more shares the resampler's threads).
void BM_UnsharpMask(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const double radius = double(state.range(2)) / 100.0;
    const double amount = double(state.range(3)) / 100.0;
    const int threads = state.range(4) > 1 ? int(state.range(4)) : 1;
    trellis::ColumnWorkers workers(threads);

    std::mt19937 random(1);
    std::vector<uint16_t> rows(size_t(width) * 3 * 16);
    for (uint16_t& sample : rows) {
        sample = uint16_t(random());
    }

    DiscardRows sink;
    for (auto _ : state) {
        UnsharpMaskPostProcess mask(&sink);
        if (threads > 1) {
            mask.SetWorkers(&workers);
        }
        mask.SetRadius(radius);
        mask.SetAmount(amount);
        mask.Init(vex::IntRect(0, 0, width, height), vex::kPixelRGB16);
        for (int y = 0; y < height; ++y) {
            mask.ProcessLine(y, width, rows.data() + size_t(y % 16) * width * 3);
        }
        mask.Release();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

}  // namespace

// "Generic" (radius 2.5, intensity 1), "Text" (3.5, 3) and the largest radius.
BENCHMARK(BM_UnsharpMask)
    ->Args({1500, 64, 250, 100, 1})
    ->Args({1500, 64, 350, 300, 1})
    ->Args({1500, 64, 1000, 500, 1})
    ->Args({6000, 64, 250, 100, 1})
    ->Args({6000, 64, 250, 100, 4})
    ->Args({6000, 64, 250, 100, 8})
    // Tall enough for several groups being sharpened while rows come.
    ->Args({6000, 1024, 250, 100, 1})
    ->Args({6000, 1024, 250, 100, 8})
    ->UseRealTime();
