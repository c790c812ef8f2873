// Speed of the Trellis engine on a generated photo-like image, reported as
// output megapixels per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisthreads.h"

namespace {

// A 3-channel image with smooth shading, hard shapes and fine grain, so the
// edge, envelope and detail paths all have work to do.
std::vector<std::uint32_t> MakePhoto(int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int grain = static_cast<int>(seed >> 28) - 8;
            double shade = 0.5 + 0.4 * std::sin(x * 0.01) * std::cos(y * 0.013);
            bool inShape = ((x / 97 + y / 61) % 4 == 0) || (std::abs(x - 2 * y + 300) % 400 < 40);
            std::uint32_t word = 0;
            for (int c = 0; c < 3; ++c) {
                int v = static_cast<int>(255.0 * shade * (0.7 + 0.15 * c)) + grain;
                if (inShape)
                    v = 255 - v / 2;
                v = v < 0 ? 0 : (v > 255 ? 255 : v);
                word |= static_cast<std::uint32_t>(v) << (8 * c);
            }
            pixels[static_cast<std::size_t>(y) * width + x] = word;
        }
    }
    return pixels;
}

class BenchParams : public TrellisParams {
public:
    BenchParams(const std::vector<std::uint32_t>& pixels, int width, int height)
        : m_pixels(pixels), m_width(width), m_height(height)
    {}

    void SetSourceWindow(int x0, int y0, int width, int) override
    {
        m_x0 = x0;
        m_y0 = y0;
        m_windowWidth = width;
    }

    bool GetSourceRow(int i, std::uint8_t* out) override
    {
        int y = std::clamp(m_y0 + i, 0, m_height - 1);
        const std::uint32_t* row = m_pixels.data() + static_cast<std::size_t>(y) * m_width;
        for (int k = 0; k < m_windowWidth; ++k) {
            std::uint32_t word = row[std::clamp(m_x0 + k, 0, m_width - 1)];
            std::memcpy(out + 4 * k, &word, 4);
        }
        return true;
    }

    bool PutRow(int, const std::uint32_t* pixels) override
    {
        m_checksum += pixels[0] + pixels[m_dstRect.width / 2];
        return true;
    }

    std::uint64_t m_checksum = 0;

private:
    const std::vector<std::uint32_t>& m_pixels;
    int m_width, m_height;
    int m_x0 = 0, m_y0 = 0, m_windowWidth = 0;
};

struct Preset {
    float sensitivity, edgeWeight, strength;
    int detail;
    bool antiAliasing;
};

// The engine parameters the method derives from three of its presets.
constexpr Preset kGeneric{0.2304f, 0.493686f, 0.375f, 2, false};
constexpr Preset kText{0.0f, 1.0f, 1.0f, 0, true};
constexpr Preset kGrained{0.4306640625f, 0.404575f, 0.28f, 12, false};

constexpr int kSourceWidth = 1500;
constexpr int kSourceHeight = 1000;

// `threads` 0 uses every core, as the application does; 1 shows the cost per
// pixel without the machine's other work in the way.
void Enlarge(benchmark::State& state, Preset preset, double factor, int threads)
{
    static const std::vector<std::uint32_t> photo = MakePhoto(kSourceWidth, kSourceHeight);
    const int dw = static_cast<int>(std::lround(kSourceWidth * factor));
    const int dh = static_cast<int>(std::lround(kSourceHeight * factor));
    trellis::SetRunThreads(threads);
    for (auto _ : state) {
        BenchParams params(photo, kSourceWidth, kSourceHeight);
        params.m_channels = 3;
        params.m_srcRect = {0.0f, 0.0f, static_cast<float>(kSourceWidth), static_cast<float>(kSourceHeight)};
        params.m_dstRect = {0, 0, dw, dh};
        params.m_sensitivity = preset.sensitivity;
        params.m_edgeWeight = preset.edgeWeight;
        params.m_strength = preset.strength;
        params.m_detail = preset.detail;
        params.m_bAntiAliasing = preset.antiAliasing;
        if (!RunTrellis(&params, kTrellisAdaptive))
            state.SkipWithError("run failed");
        benchmark::DoNotOptimize(params.m_checksum);
    }
    state.counters["output_MPix_per_s"] =
        benchmark::Counter(static_cast<double>(dw) * dh * 1e-6 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    trellis::SetRunThreads(0);
}

}  // namespace

BENCHMARK_CAPTURE(Enlarge, Generic_4x, kGeneric, 4.0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Enlarge, Generic_2x, kGeneric, 2.0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Enlarge, Text_4x, kText, 4.0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Enlarge, PhotoGrained_4x, kGrained, 4.0, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
// One thread: the column loops' own cost, at an integer factor (few phases)
// and at one whose phases hardly repeat.
BENCHMARK_CAPTURE(Enlarge, Generic_4x_OneThread, kGeneric, 4.0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Enlarge, Generic_3_37x_OneThread, kGeneric, 3.37, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Two threads: the rows a source row serves are made together (one thread
// makes a row at a time), so against Generic_4x_OneThread this shows what
// sharing the unpacked source pixels saves per core.
BENCHMARK_CAPTURE(Enlarge, Generic_4x_TwoThreads, kGeneric, 4.0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Four threads: with Generic_4x (every core), OneThread and TwoThreads it
// shows how the engine's time falls with the threads.
BENCHMARK_CAPTURE(Enlarge, Generic_4x_FourThreads, kGeneric, 4.0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
