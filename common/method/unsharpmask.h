#pragma once
// Unsharp masking of the rows a resampler produces, on their way to the
// destination.
//
// The mask keeps a ring of the last 2r + 1 rows, convolves them with an
// integer kernel in 4096 fixed point ((1 + amount) x pixel - amount x Gaussian
// blur) and keeps each result inside a band taken from the minimum and maximum
// of its 5 x 5 neighbourhood, so that sharpening adds little overshoot. Output
// rows lag r rows behind the input; the last input row releases the rest.
// When the mask is off, rows pass straight through.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vex/geometry.h"
#include "vex/pixelformat.h"

class ImageRowAccess;
namespace trellis {
class ColumnWorkers;
}

// The integer kernel for a blur radius and an amount: (2r + 1)^2 entries, row
// by row, with 4096 = 1.0 and r = trunc(radius + 0.99). Entries are truncated
// toward zero, so they add up to a little more than 4096.
std::vector<int> MakeUnsharpKernel(double radius, double amount);

class UnsharpMaskPostProcess {
public:
    // Radii above this are taken as this; larger ones would only cost time and
    // memory (the kernel grows with the square of the radius).
    static constexpr double kMaxRadius = 100.0;
    // Amounts above this are taken as this; the band limiter clips any
    // stronger result anyway.
    static constexpr double kMaxAmount = 1000.0;

    // next receives the finished rows (not owned; it must outlive the mask).
    explicit UnsharpMaskPostProcess(ImageRowAccess* next);
    virtual ~UnsharpMaskPostProcess() = default;
    UnsharpMaskPostProcess(const UnsharpMaskPostProcess&) = delete;
    UnsharpMaskPostProcess& operator=(const UnsharpMaskPostProcess&) = delete;

    void SetRadius(double radius) { m_radius = radius; }
    void SetAmount(double amount) { m_amount = amount; }

    // Prepares for one image of rect's size whose rows are in format (8 or 16
    // bits per channel, whole samples). The mask is off for a radius or an
    // amount below 0.01, a rectangle not taller than the kernel radius, or a
    // format it cannot read. Returns false when its buffers could not be
    // allocated; rows then pass through unchanged.
    bool Init(const vex::IntRect& rect, const vex::PixelFormat& format);

    // Takes the image row `row` (in image coordinates) of width pixels and
    // hands on every row that is finished. Rows must come in increasing order
    // from the rectangle's first row. A row is read in the format given to
    // Init, so for 8-bit formats data points at bytes.
    void ProcessLine(int row, int width, uint16_t* data);

    // Frees the ring and the kernel.
    void Release();

    // Threads that share the columns of every output row (not owned; null:
    // the calling thread alone).
    void SetWorkers(trellis::ColumnWorkers* workers) { m_workers = workers; }

    bool IsEnabled() const { return m_bEnabled; }
    // Whether Init chose the AVX2 loops.
    bool UsesWideVectors() const { return m_bWideVectors; }
    int GetKernelRadius() const { return m_r; }
    const std::vector<int>& GetKernel() const { return m_kernel; }

private:
    void Emit(int row, int width, uint16_t* data);
    void PushRow(const uint8_t* data, int width);
    void RepeatLastRow();
    template <typename Sample> void WidenInto(uint8_t* ringRow, const uint8_t* data, int width) const;
    template <typename Sample, typename Accumulator> void ComputeOutputRow(int width);
    template <typename Sample, typename Accumulator> void PrepareRow(int width);
    template <typename Sample, typename Accumulator>
    void OutputSpan(int width, std::size_t begin, std::size_t end);
#if defined(__x86_64__) || defined(__i386__)
    // The same with the loops compiled for AVX2 (chosen at run time).
    template <typename Sample, typename Accumulator>
    __attribute__((target("avx2"), flatten)) void PrepareRowAvx2(int width);
    template <typename Sample, typename Accumulator>
    __attribute__((target("avx2"), flatten)) void OutputSpanAvx2(int width, std::size_t begin,
                                                                 std::size_t end);
#endif
    // Rows of the band's window: the central 5 rows and columns, clamped to
    // the ring for r = 1.
    int BandFirst() const
    {
        return m_r > 2 ? m_r - 2 : 0;
    }
    int BandLast() const
    {
        return m_r + 2 < m_n - 1 ? m_r + 2 : m_n - 1;
    }
    void ComputeOutputRow(int width);

    double m_radius = 0.0;
    double m_amount = 0.0;
    ImageRowAccess* m_next;
    int m_x = 0;
    int m_y = 0;
    int m_r = 0;  // kernel radius in whole pixels
    int m_n = 0;  // kernel size and ring length, 2r + 1
    bool m_bEnabled = false;
    bool m_bWideSums = false;     // sums may leave the int32 range
    bool m_bWideVectors = false;  // the AVX2 loops
    trellis::ColumnWorkers* m_workers = nullptr;
    int m_bytesPerPixel = 0;
    int m_channels = 0;
    int m_bitsPerChannel = 0;
    int m_width = 0;     // widest row the ring holds
    int m_rowBytes = 0;  // a ring row: (width + 2r) pixels
    int m_height = 0;
    int m_lastRow = kNoRowYet;
    std::vector<int> m_kernel;  // m_n x m_n, row by row

    // All ring rows and the output row live in one block; the ring is rotated
    // by moving the row pointers.
    std::vector<uint16_t> m_block;
    std::vector<uint8_t*> m_ring;
    uint8_t* m_output = nullptr;
    // Per-row scratch, allocated once in Init.
    std::vector<int32_t> m_sums32;
    std::vector<int64_t> m_sums64;
    std::vector<uint32_t> m_folded;  // rows i and n-1-i added, for i = 0..r
    std::vector<uint16_t> m_columnMin;
    std::vector<uint16_t> m_columnMax;
    std::vector<uint16_t> m_bandMin;  // per output sample
    std::vector<uint16_t> m_bandMax;

    static constexpr int kNoRowYet = -123456;
};
