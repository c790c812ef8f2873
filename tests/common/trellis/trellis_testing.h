/*
 * Test doubles for the Trellis engine. TestImage holds row-major pixel words, and free functions
 * build textured, flat, mirrored and transposed images. MemoryParams answers the engine's
 * callbacks: it serves source rows relative to the window it was last given, copies each delivered
 * row into m_output, and records counts and index ranges. It can also be told to abort or to fail
 * reads or writes. Resample wraps one run with optional preset settings, and the presets only
 * carry settings values.
 */
#pragma once
// In-memory row source and sink for driving the Trellis engine in tests.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/trellis/trellisengine.h"

namespace trellis_testing {

// An image of pixel words with `channels` meaningful bytes per word.
struct TestImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<std::uint32_t> pixels;

    TestImage() = default;
    // The pixels are zero-filled. The size_t cast keeps the w × h product from overflowing int.
    TestImage(int w, int h, int c) : width(w), height(h), channels(c), pixels(static_cast<std::size_t>(w) * h)
    {}

    std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Pixels outside the image repeat the nearest border pixel.
    std::uint32_t Clamped(int x, int y) const
    {
        // Needs width and height of at least 1; Clamped(−3, 2) reads At(0, 2).
        return At(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    }
    // Keeps the low 8 × channels bits: 3 channels give 0x00ffffff. Four or more use the whole
    // word, since shifting by 32 is undefined.
    std::uint32_t Mask() const { return channels >= 4 ? 0xffffffffu : (1u << (8 * channels)) - 1u; }
};

// c0 is the lowest byte. Values above 255 spill into the next channel's byte.
inline std::uint32_t Word(int c0, int c1 = 0, int c2 = 0, int c3 = 0)
{
    return static_cast<std::uint32_t>(c0) | static_cast<std::uint32_t>(c1) << 8 |
           static_cast<std::uint32_t>(c2) << 16 | static_cast<std::uint32_t>(c3) << 24;
}

// Deterministic pseudo-random bytes for test images.
class TestNoise {
public:
    // The seed is scrambled first, so neighbouring seeds do not start the same sequence.
    explicit TestNoise(std::uint32_t seed) : m_state(seed * 2654435761u + 1u) {}
    int Byte()
    {
        // A 32-bit linear congruential step; unsigned arithmetic wraps modulo 2^32.
        m_state = m_state * 1664525u + 1013904223u;
        // Returns the top byte, 0 to 255.
        return static_cast<int>(m_state >> 24);
    }

private:
    std::uint32_t m_state;
};

// A busy test picture: soft gradients, hard edges, a diagonal and noise, in
// every channel slightly differently.
inline TestImage MakeTexturedImage(int width, int height, int channels, std::uint32_t seed = 1)
{
    TestImage image(width, height, channels);
    TestNoise noise(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t word = 0;
            for (int c = 0; c < channels; ++c) {
                // A diagonal ramp, offset by 40 per channel.
                int v = (x * 7 + y * 3 + c * 40) % 256;
                if ((x / 5 + y / 7 + c) % 3 == 0)
                    v = 255 - v / 2;
                if (x + 2 * y > width + c * 3)
                    v = v / 3;
                // Byte() % 31 − 15 adds noise in −15..15, and the clamp keeps the value in a byte.
                v = std::clamp(v + noise.Byte() % 31 - 15, 0, 255);
                word |= static_cast<std::uint32_t>(v) << (8 * c);
            }
            image.At(x, y) = word;
        }
    }
    return image;
}

inline TestImage Flat(int width, int height, int channels, std::uint32_t word)
{
    TestImage image(width, height, channels);
    // Bytes beyond the channel count are cleared, as PutRow does for output.
    std::fill(image.pixels.begin(), image.pixels.end(), word & image.Mask());
    return image;
}

inline TestImage MirrorX(const TestImage& src)
{
    TestImage out(src.width, src.height, src.channels);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            out.At(x, y) = src.At(src.width - 1 - x, y);
    return out;
}

inline TestImage MirrorY(const TestImage& src)
{
    TestImage out(src.width, src.height, src.channels);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            out.At(x, y) = src.At(x, src.height - 1 - y);
    return out;
}

inline TestImage Transpose(const TestImage& src)
{
    TestImage out(src.height, src.width, src.channels);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            out.At(y, x) = src.At(x, y);
    return out;
}

// Serves rows of an in-memory image (clamped to it, whatever index is asked)
// and collects the destination rows.
class MemoryParams : public TrellisParams {
public:
    // Keeps a reference, so the source must outlive this object. Negative destination sizes give
    // an empty output image rather than a bad allocation.
    MemoryParams(const TestImage& source, int dstWidth, int dstHeight) : m_source(source)
    {
        m_channels = source.channels;
        m_srcRect = {0.0f, 0.0f, static_cast<float>(source.width), static_cast<float>(source.height)};
        m_dstRect = {0, 0, dstWidth, dstHeight};
        m_output = TestImage(std::max(dstWidth, 0), std::max(dstHeight, 0), source.channels);
    }

    void SetSourceWindow(int x0, int y0, int width, int rows) override
    {
        m_windowX0 = x0;
        m_windowY0 = y0;
        m_windowWidth = width;
        m_windowRows = rows;
        ++m_windowCalls;
    }

    // i counts from the window's top row, and any index is clamped to the image. Each pixel writes
    // 4 bytes, so out needs 4 × window width bytes. Until SetSourceWindow is called the width is 0
    // and nothing is written.
    bool GetSourceRow(int i, std::uint8_t* out) override
    {
        // Checked before counting, so m_sourceRowsRead stops at the limit.
        if (m_refuseSourceAfter >= 0 && m_sourceRowsRead >= m_refuseSourceAfter)
            return false;
        ++m_sourceRowsRead;
        m_lowestIndex = std::min(m_lowestIndex, i);
        m_highestIndex = std::max(m_highestIndex, i);
        for (int k = 0; k < m_windowWidth; ++k) {
            std::uint32_t word = m_source.Clamped(m_windowX0 + k, m_windowY0 + i);
            std::memcpy(out + 4 * k, &word, 4);
        }
        return true;
    }

    bool PutRow(int row, const std::uint32_t* pixels) override
    {
        // The row is recorded and stored even when it is refused. It must lie inside the output
        // image.
        m_rowsPut.push_back(row);
        for (int x = 0; x < m_dstRect.width; ++x)
            m_output.At(x, row) = pixels[x] & m_output.Mask();
        return !(m_refusePutAt >= 0 && row == m_refusePutAt);
    }

    bool IsAborted() override
    {
        ++m_abortQueries;
        // Compares rows already handed on; a value of 0 aborts at the first query.
        return m_abortAtRow >= 0 && static_cast<int>(m_rowsPut.size()) >= m_abortAtRow;
    }

    const TestImage& m_source;
    TestImage m_output;
    std::vector<int> m_rowsPut;
    int m_windowX0 = 0, m_windowY0 = 0, m_windowWidth = 0, m_windowRows = 0, m_windowCalls = 0;
    int m_sourceRowsRead = 0;
    // Sentinels, so the first row read sets both bounds.
    int m_lowestIndex = 1 << 30, m_highestIndex = -(1 << 30);
    int m_abortQueries = 0;
    int m_abortAtRow = -1;         // abort once this many rows were handed on
    int m_refuseSourceAfter = -1;  // refuse source rows after this many
    int m_refusePutAt = -1;        // refuse this destination row
};

// Runs the engine over `source` into a dstWidth x dstHeight image.
inline TestImage Resample(const TestImage& source, int dstWidth, int dstHeight, int mode,
                          const TrellisParams* settings = nullptr)
{
    // Only five settings fields are copied from settings; the rectangles and channels stay those
    // of the source.
    MemoryParams params(source, dstWidth, dstHeight);
    if (settings) {
        params.m_sensitivity = settings->m_sensitivity;
        params.m_edgeWeight = settings->m_edgeWeight;
        params.m_strength = settings->m_strength;
        params.m_bAntiAliasing = settings->m_bAntiAliasing;
        params.m_detail = settings->m_detail;
    }
    // RunTrellis's result is not checked; callers compare the output.
    RunTrellis(&params, mode);
    return params.m_output;
}

// The settings of the default preset, as the method hands them to the engine.
struct PresetSettings : TrellisParams {
    PresetSettings(float sensitivity, float edgeWeight, float strength, int detail, bool antiAliasing)
    {
        m_sensitivity = sensitivity;
        m_edgeWeight = edgeWeight;
        m_strength = strength;
        m_detail = detail;
        m_bAntiAliasing = antiAliasing;
    }
    // The callbacks supply no rows and refuse every row, so these objects only carry settings into
    // Resample.
    void SetSourceWindow(int, int, int, int) override {}
    bool GetSourceRow(int, std::uint8_t*) override { return false; }
    bool PutRow(int, const std::uint32_t*) override { return false; }
};

inline PresetSettings GenericPreset()
{
    return PresetSettings(0.2304f, 0.493686f, 0.375f, 2, false);
}
inline PresetSettings TextPreset()
{
    return PresetSettings(0.0f, 1.0f, 1.0f, 0, true);
}
inline PresetSettings GrainedPreset()
{
    return PresetSettings(0.4306640625f, 0.404575f, 0.28f, 12, false);
}

}  // namespace trellis_testing
