#pragma once
// Unsharp masking of the rows a resampler produces, on their way to the
// destination.
//
// The mask keeps the last rows it needs, convolves 2r + 1 of them with an
// integer kernel in 4096 fixed point ((1 + amount) x pixel - amount x Gaussian
// blur) and keeps each result inside a band taken from the minimum and maximum
// of its 5 x 5 neighbourhood, so that sharpening adds little overshoot. Output
// rows lag at least r rows behind the input; the last input row releases the
// rest.
// When the mask is off, rows pass straight through.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "common/trellis/columnworkers.h"
#include "vex/geometry.h"
#include "vex/memory.h"
#include "vex/pixelformat.h"

class ImageRowAccess;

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
    // Waits for rows still being sharpened; they are not handed on.
    virtual ~UnsharpMaskPostProcess();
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

    // Where the image row `row` of width pixels of bytesPerPixel each can be
    // written in place, so that ProcessLine, given this address, stores it
    // without a copy. Null when the row would not be stored there (the mask
    // is off, the row comes out of order or lies outside the rectangle, the
    // layout differs): the row then goes to ProcessLine from elsewhere. Valid
    // until the next call of ProcessLine.
    uint16_t* RowToFill(int row, int width, int bytesPerPixel);

    // Frees the stored rows and the kernel. Rows still being sharpened are
    // waited for and dropped.
    void Release();

    // Threads that share the mask's work (not owned, and they must outlive
    // the mask; null: the calling thread alone). With more than one, the rows
    // are sharpened a group at a time, every row and column span of a group
    // on any thread, beside whatever else the threads were given: a group
    // starts once its input rows have come, and ProcessLine goes on taking
    // rows while several groups are sharpened. Finished groups are handed on
    // by ProcessLine, in order, when their places are needed for a new group
    // (so always at the same rows, however fast the threads are); the last
    // row hands on the rest. Alone, each row goes on as soon as it can.
    // Call before Init.
    void SetWorkers(trellis::ColumnWorkers* workers) { m_workers = workers; }

    bool IsEnabled() const { return m_bEnabled; }
    // Whether Init chose the AVX2 loops.
    bool UsesWideVectors() const { return m_bWideVectors; }
    int GetKernelRadius() const { return m_r; }
    const std::vector<int>& GetKernel() const { return m_kernel; }

private:
    // What one thread needs to sharpen one span of a row. Not cleared:
    // every span writes what it reads. So Init only allocates, and each
    // thread first touches its own scratch when it first sharpens, beside
    // the others, rather than all of it on the thread that sets the mask up
    // before the first row (on some virtual machines a first touch costs
    // about 15 us for every 4 KiB, and a thread's scratch is about 170 KiB).
    struct Scratch {
        std::unique_ptr<uint32_t[]> folded;  // rows i and n-1-i added, for i = 0..r
        std::unique_ptr<uint16_t[]> columnMin;
        std::unique_ptr<uint16_t[]> columnMax;
        std::unique_ptr<int32_t[]> sums32;  // one of the two, as m_bWideSums says
        std::unique_ptr<int64_t[]> sums64;
        std::unique_ptr<uint16_t[]> bandMin;  // per output sample
        std::unique_ptr<uint16_t[]> bandMax;
    };

    // Output rows first..last being sharpened together. Its pieces read
    // only the group's own copy of the input row pointers, never the mask's
    // changing state, while ProcessLine takes more rows.
    struct Group {
        int first = 0;
        int last = -1;
        int width = 0;
        int spans = 0;                          // pieces per row
        std::vector<const uint8_t*> inputRows;  // image rows first - r .. last + r
        uint16_t* output = nullptr;             // its rows in m_outputBlock
        trellis::ColumnWorkers::Job job;
    };

    void Emit(int row, int width, uint16_t* data);
    // The stored (widened) input row of image row y, clamped to the rows that came.
    const uint8_t* InputRow(int y) const;
    void StoreRow(int y, const uint8_t* data, int width);
    // Starts sharpening output rows first..last (done before it returns
    // without threads); the oldest group is handed on first when every
    // group is taken.
    void StartGroup(int first, int last, int width);
    // Waits for the oldest started group and hands its rows on.
    void HandOnOldestGroup();
    // The rows of the group that starts at output row `first`.
    int GroupRowsFrom(int first) const;
    void SharpenPieces(Group& group, int begin, int end);
    template <typename Sample> void WidenInto(uint8_t* row, const uint8_t* data, int width) const;
    // Fills scratch.folded and the column minima and maxima for a span of
    // count output samples from begin.
    template <typename Sample>
    void FoldSpan(const uint8_t* const* rows, size_t begin, size_t count, Scratch& scratch) const;
    // Output samples begin..end-1 of the output row whose kernel rows are
    // `rows` into `out` (a whole row).
    void SharpenSpan(const uint8_t* const* rows, uint8_t* out, size_t begin, size_t end,
                     Scratch& scratch) const;
    template <typename Sample, typename Accumulator>
    void SharpenSpan(const uint8_t* const* rows, Sample* out, size_t begin, size_t end,
                     Scratch& scratch) const;
#if defined(__x86_64__) || defined(__i386__)
    // The same with the loops compiled for AVX2 (chosen at run time).
    template <typename Sample, typename Accumulator>
    __attribute__((target("avx2"), flatten)) void SharpenSpanAvx2(const uint8_t* const* rows, Sample* out,
                                                                  size_t begin, size_t end,
                                                                  Scratch& scratch) const;
#endif
    // Rows of the band's window: the central 5 rows and columns, clamped to
    // the kernel for r = 1.
    int BandFirst() const
    {
        return m_r > 2 ? m_r - 2 : 0;
    }
    int BandLast() const
    {
        return m_r + 2 < m_n - 1 ? m_r + 2 : m_n - 1;
    }

    double m_radius = 0.0;
    double m_amount = 0.0;
    ImageRowAccess* m_next;
    int m_x = 0;
    int m_y = 0;
    int m_r = 0;  // kernel radius in whole pixels
    int m_n = 0;  // kernel size, 2r + 1
    bool m_bEnabled = false;
    bool m_bWideSums = false;     // sums may leave the int32 range
    bool m_bWideVectors = false;  // the AVX2 loops
    trellis::ColumnWorkers* m_workers = nullptr;
    int m_bytesPerPixel = 0;
    int m_channels = 0;
    int m_bitsPerChannel = 0;
    int m_width = 0;     // widest row the mask takes
    int m_rowBytes = 0;  // a stored row: (width + 2r) pixels
    int m_height = 0;
    std::vector<int> m_kernel;  // m_n x m_n, row by row

    // The input rows not yet needed by every output row, widened by r edge
    // copies on both sides: image row y lives in slot y % m_slots. Rows above
    // the first that came read as that row, rows below the last as the last.
    vex::MemArray<uint16_t> m_rowBlock;
    std::vector<uint8_t*> m_slotRows;
    int m_slots = 0;
    int m_firstRow = kNoRowYet;  // the first input row that came
    int m_lastRow = kNoRowYet;   // the latest
    int m_nextOutput = 0;        // the first output row not started
    int m_groupRows = 1;         // output rows sharpened together
    int m_spanSamples = 0;       // output samples of one piece of work
    // The sharpened rows of every group, each starting on a 16-bit boundary.
    vex::MemArray<uint16_t> m_outputBlock;
    std::size_t m_outputRowWords = 0;
    std::vector<Scratch> m_scratch;  // one per thread
    // The groups, used in turn: m_groupsStarted of them from m_oldestGroup
    // are being sharpened or wait to be handed on. Last, so that they are
    // waited for before the rows they read go.
    std::vector<std::unique_ptr<Group>> m_groups;
    std::size_t m_oldestGroup = 0;
    std::size_t m_groupsStarted = 0;

    static constexpr int kNoRowYet = -123456;
    // With threads, the first group's rows; the groups after it grow to
    // m_groupRows.
    static constexpr int kFirstGroupRows = 4;
};
