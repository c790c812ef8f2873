#pragma once
// common/trellis: the Trellis engine, the adaptive edge-directed resampler with anti-aliasing and artificial
// detail.
//
// The Trellis engine: adaptive, edge-directed resampling of one source
// rectangle into a destination raster, row by row.
//
// Pixels are 32-bit words with channel c in byte c; all pixel arithmetic is
// Q14 fixed point, so a given input and settings give the same bytes on every
// machine. Source positions are fixed point with m_bits fraction bits.
//
// A run keeps a window ("ring") of R source rows with maps derived from them:
// the edge map, the lower and upper envelopes and, with anti-aliasing, the
// smoothed template map. As output rows advance, kept rows and their maps move
// up and only new rows are read and processed.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/trellis/columnworkers.h"
#include "common/trellis/edgetemplates.h"
#include "common/trellis/phaseweightcache.h"
#include "common/trellis/trelliskernels.h"
#include "common/trellis/trellisparams.h"
#include "common/trellis/trellisrandom.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Interpolator modes of a run.
enum TrellisMode : int {
    kTrellisNearest = 0,
    kTrellisCubic = 1,  // cubic Lagrange, also used for every reduction
    kTrellisBSpline = 2,
    kTrellisLanczos = 3,
    kTrellisAdaptive = 4,  // what the application uses
};

// Maps refreshed by TrellisEngine::AdvanceWindow.
enum TrellisWindowFlags : int {
    kWindowEdge = 1,
    kWindowEnvelopes = 2,
    kWindowTemplate = 4,  // implies kWindowEdge
    kWindowPyramid = 8,
};

// Size of the maps and the sub-pixel resolution chosen for one run.
struct TrellisGeometry {
    int width = 0;       // W: map row width in pixels, multiple of 8
    int windowRows = 0;  // R: rows in every map, 80..240, multiple of 8
    int phases = 0;      // sub-pixel positions, a power of two, 128..16384
    int bits = 0;        // log2(phases)
};

// False when the rectangles cannot be resampled (empty, not finite or too large).
bool ComputeTrellisGeometry(const TrellisSourceRect& src, int dstWidth, int dstHeight,
                            TrellisGeometry& geometry);

#if defined(__x86_64__) || defined(__i386__)
namespace trellis::noise8 {
class ColumnNoise;
}
#endif

class TrellisEngine {
public:
    // Margin of source pixels kept around the source rectangle on every side.
    static constexpr int kMargin = 32;
    // One map holds at most this many bytes; the window height adapts to it.
    static constexpr unsigned kMapBudgetBytes = 262144;

    explicit TrellisEngine(TrellisParams& params);

    // Checks the parameters and mode, computes the geometry, allocates the
    // maps and builds every table. Answers false (with m_error = -1) when the
    // run cannot start. Allocation failure throws std::bad_alloc.
    bool Setup(int mode);

    // Produces rows m_params.m_row .. height-1 and hands each on. On return
    // m_params.m_row is the first row not handed on.
    void RunRows(int mode);

    // Makes the ring hold at least source rows first..last and refreshes the
    // maps named by `flags` for the rows that changed. `intoOtherSet`: the
    // maps are the second set, which already holds the kept rows (see
    // TradeMapSets), and the rows being made still read the first.
    void AdvanceWindow(int first, int last, int flags, bool intoOtherSet = false);

    // Frees every map and table.
    void Release();

    // Map rows first..last-1, building blocks of AdvanceWindow. The rows of
    // one call do not depend on each other, so their columns are spread over
    // the run's threads together.
    void ComputeGradientMap(int first, int last);
    void ComputeEnvelopes(int first, int last);
    // Both at once, for when the envelopes read the source rows (no
    // template map): edge rows edgeFirst..edgeLast-1 and envelope rows
    // envelopeFirst..envelopeLast-1 in one pass over the threads. With
    // `pyramid`, the detail pyramid is built in the same pass (it then
    // reads the source rows as well).
    void ComputeEdgeAndEnvelopes(int edgeFirst, int edgeLast, int envelopeFirst, int envelopeLast,
                                 bool pyramid);
    // Fills rows of m_template and marks matched pixels as full edges.
    // Answers false (leaving the rows alone) when the run was aborted.
    bool EdgeTemplatePass(int first, int last);
    // The detail pyramid of the window, each level's rows spread over the
    // threads, or all of it on the calling thread.
    void BuildPyramid();
    void BuildPyramidOnThisThread();

    // Artificial detail for the output pixel at fixed-point source (x, y).
    std::uint32_t AddArtificialDetail(std::uint32_t pixel, std::int64_t x, std::int64_t y,
                                      int sharedAmplitude) const;
    // Gradient noise at Q14 lattice coordinates; a Q14 value.
    int LatticeNoise(std::int64_t x, std::int64_t y) const;

    std::uint32_t* MapRow(std::vector<std::uint32_t>& map, int row)
    {
        return map.data() + static_cast<std::size_t>(row) * m_width;
    }
    const std::uint32_t* MapRow(const std::vector<std::uint32_t>& map, int row) const
    {
        return map.data() + static_cast<std::size_t>(row) * m_width;
    }
    std::uint32_t* InterpRow(int row) const { return m_interpSrc + static_cast<std::size_t>(row) * m_width; }

    // What the rows being made read of the window: the maps of the position
    // they were started at. With two sets of maps the next position is made
    // in the other set meanwhile, so the row loops never read the members.
    struct WindowView {
        const std::uint32_t* minEnv = nullptr;
        const std::uint32_t* maxEnv = nullptr;
        const std::uint32_t* edge = nullptr;
        const std::uint32_t* interp = nullptr;
        std::array<const std::uint32_t*, 3> level{};
        int ringTop = 0;
        const std::uint32_t* InterpRow(int row, int width) const
        {
            return interp + static_cast<std::size_t>(row) * width;
        }
    };
    WindowView m_view;
    // Points m_view at the maps of the window as it stands.
    void ViewWindow();

    TrellisParams& m_params;
    int m_channels = 0;

    // Maps of R x W pixel words, zero-filled when allocated.
    std::vector<std::uint32_t> m_minEnv;
    std::vector<std::uint32_t> m_maxEnv;
    std::vector<std::uint32_t> m_edge;
    std::vector<std::uint32_t> m_rows;
    std::vector<std::uint32_t> m_template;  // only with anti-aliasing
    std::uint32_t* m_interpSrc = nullptr;   // m_template when present, else m_rows

    // Pyramid levels 1..3 of the artificial detail (index 0..2).
    std::array<std::vector<std::uint32_t>, 3> m_level;
    std::array<int, 3> m_levelWidth{};
    std::array<int, 3> m_levelHeight{};

    // The second set of maps (with threads, and when the maps are small):
    // the window's next position is made here while the threads make the
    // rows of the current one, then the sets trade places.
    struct SpareMaps {
        std::vector<std::uint32_t> minEnv, maxEnv, edge, rows, tmpl;
        std::array<std::vector<std::uint32_t>, 3> level;
    };
    SpareMaps m_spare;
    bool m_twoMapSets = false;

    int m_width = 0;       // W
    int m_windowRows = 0;  // R
    int m_ringTop = 0;     // image row held in map row 0
    int m_originX = 0;     // image column held in map column 0
    int m_windowY0 = 0;    // image row of window index 0
    int m_windowRowsRequested = 0;

    int m_phases = 0;
    int m_bits = 0;
    int m_phaseMask = 0;

    trellis::KernelTable m_cubic;
    trellis::KernelTable m_bspline;
    trellis::KernelTable m_lanczos;
    trellis::KernelTable m_sinc8;
    trellis::KernelTable m_raisedSine;
    trellis::ConeKernel m_cone{};

    int m_edgeWeightQ = 0;
    int m_strengthQ = 0;
    int m_sensitivityQ = 0;
    int m_error = 0;

    // Tables of the run: unit vectors of the lattice noise (only with
    // detail) and the staircase templates (only with anti-aliasing).
    std::vector<trellis::RandomVector> m_randomVectors;
    trellis::EdgeTemplateSet m_templates;

    // Integer destination-to-source ratios that scale the noise lattice.
    std::int64_t m_noiseRatioX = 0;
    std::int64_t m_noiseRatioY = 0;

    // The row being produced; what m_params.m_row becomes if a run is cut short.
    int m_currentRow = 0;

    // Row loops reuse pair weights across columns of equal phase and form
    // them for eight columns at once. Switching this off computes them per
    // pixel; the output is the same either way.
    bool m_allowWeightCache = true;
    // The adaptive AVX2 row loop makes the output rows that share their
    // source row together, unpacking the source pixels once for all of
    // them. Switching this off makes every row on its own; the output is
    // the same either way.
    bool m_allowRowGroups = true;
    // Whether the run's row loops add the detail eight columns at a time
    // (known once RunRows has planned the columns).
    bool AddsDetailByColumns() const { return m_detailColumnsWide; }

    // The run's threads: the caller's (TrellisParams::m_workers) or, without
    // them, the run's own, made by Setup with trellis::RunThreads().
    trellis::ColumnWorkers* m_workers = nullptr;
    std::unique_ptr<trellis::ColumnWorkers> m_ownWorkers;

private:
    // Output columns begin..end-1 of one row, given the row's tables; one
    // specialisation per mode, channel count, detail switch and vector width.
    struct OutputRow;
    using ColumnProducer = void (TrellisEngine::*)(const OutputRow& row, std::uint32_t* out, int begin,
                                                   int end) const;
    ColumnProducer ChooseColumnProducer(int mode) const;
    // Output columns begin..end-1 of `count` consecutive rows that share
    // their source row, row k into out[k]. Only the adaptive AVX2 loop has
    // one; ChooseRowGroupProducer answers null where rows go one by one.
    static constexpr int kMaxGroupRows = 4;
    using RowGroupProducer = void (TrellisEngine::*)(const OutputRow* const* rows, int count,
                                                     std::uint32_t* const* out, int begin, int end) const;
    RowGroupProducer ChooseRowGroupProducer(int mode) const;
    // Where the group of rows that begins at row r ends: the first row after
    // it with another source row, at most kMaxGroupRows on and never past
    // row `end`.
    int RowGroupEnd(int r, int end) const;

    template <int C> void GradientRow(int mapRow, int begin, int end);
    // The rows of the interpolated map from two above mapRow to two below.
    struct NeighbourRows {
        const std::uint32_t* row[5];
        const std::uint32_t* operator[](int index) const { return row[index]; }
    };
    NeighbourRows NeighbourRowsOf(int mapRow) const
    {
        NeighbourRows rows;
        for (int dy = -2; dy <= 2; ++dy)
            rows.row[dy + 2] = InterpRow(mapRow + dy);
        return rows;
    }
    template <int C> void EnvelopeRow(int mapRow, int begin, int end);
#if defined(__x86_64__) || defined(__i386__)
    template <int C>
    __attribute__((target("avx2"))) int EnvelopeColumnsAvx2(int mapRow, int begin, int end);
#endif
    void TemplateColumns(int mapRow, int begin, int end);

    // Calls work(mapRow, begin, end) for map rows first..last-1, in column
    // chunks spread over the run's threads. Rows must not depend on each other.
    // `beside`, when given, is one more item of the same share-out, handed
    // out first and run whole by one thread.
    void ForMapRows(int first, int last, const std::function<void(int, int, int)>& work,
                    const std::function<void()>& beside = {});

    // Whether pattern `index` of size s matches the binarised neighbourhood of
    // channel c at map (x, y), and its correlation when it does.
    bool MatchEdgeTemplate(int s, int index, int c, int x, int y) const;
    int CorrelateTemplate(const trellis::EdgeTemplate& t, int c, int x, int y) const;
    // Whether template t laid with its anchor over map (x, y) lies inside the map.
    bool TemplateFits(const trellis::EdgeTemplate& t, int x, int y) const
    {
        return t.anchorX <= x && t.anchorY <= y && t.width - t.anchorX - 1 < m_width - x &&
               t.height - t.anchorY - 1 < m_windowRows - y;
    }
    int FirstTemplateRowToRecompute(int firstNewRow) const;

    // Fixed-point x position of every destination column.
    std::vector<std::int64_t> m_columnX;
    trellis::PhaseWeightCache<trellis::kBSplineTaps> m_smoothWeights;
    trellis::PhaseWeightCache<trellis::kLanczosTaps> m_sharpWeights;

    // One axis of a lattice-noise position: the hash terms of the cell's two
    // lattice lines (as residues, so corners combine without a division),
    // the fraction within the cell, the fraction minus one, and the S-curve
    // of the fraction.
    struct NoiseAxis {
        int hash = 0;
        int hashNext = 0;
        int fraction = 0;
        int fractionMinusOne = 0;
        int curve = 0;
    };
    NoiseAxis MakeNoiseAxis(std::int64_t coordinate, int hashFactor) const;
    // LatticeNoise from precomputed axes; the same value.
    int LatticeNoise(const NoiseAxis& x, const NoiseAxis& y) const;

    // Artificial detail, per pyramid level: what depends only on the column
    // (computed once per run) and only on the row (once per row).
    struct DetailColumns {
        std::vector<int> levelX;
        // The noise axis of every column, field by field, so that vector
        // code loads neighbouring columns at once.
        std::vector<int> noiseHash;
        std::vector<int> noiseHashNext;
        std::vector<int> noiseFraction;
        std::vector<int> noiseCurve;
        // The column form's horizontal taps (AddDetailColumnsAvx2): entry p
        // holds taps 2p and 2p + 1 of every column, doubled, as the low and
        // high 16-bit halves of a word.
        std::array<std::vector<std::uint32_t>, 2> doubledTapPairs;
        trellis::PhaseWeightCache<trellis::kBSplineTaps> weights;
        NoiseAxis NoiseAt(int column) const
        {
            return {noiseHash[column], noiseHashNext[column], noiseFraction[column],
                    noiseFraction[column] - (1 << 14), noiseCurve[column]};
        }
    };
    std::array<DetailColumns, 3> m_detailColumns;
    struct DetailRow {
        int levelY[3];
        NoiseAxis noiseY[3];
        // By column slot; null when the columns' phases hardly repeat.
        const trellis::BlockWeights<trellis::kBSplineTaps>* weights[3];
        // The vertical taps of every level, doubled, in both 16-bit halves.
        std::uint32_t doubledRowTaps[3][trellis::kBSplineTaps];
    };
    using DetailWeights = std::array<std::vector<trellis::BlockWeights<trellis::kBSplineTaps>>, 3>;
    // What the detail levels' column plans share; then the plan of level k,
    // which is independent of the other levels'.
    void PlanDetailColumns();
    void PlanDetailColumns(int k);
    // Fills the row's part of the detail tables (weights into `weights`,
    // when the columns share them); false when neither the shared weights
    // nor the column form can serve the row.
    bool PrepareDetailRow(std::int64_t y, DetailRow& row, DetailWeights& weights) const;
    // Whether the row loops add the detail eight columns at a time: AVX2
    // is on, doubled B-spline taps fit 16 bits and the amount keeps the
    // column form's 32-bit sums exact (see trellisdetailcolumns.h).
    bool m_detailColumnsWide = false;
    static constexpr int kWideDetailAmountLimit = 2047;
    template <class Conv, int C>
    std::uint32_t AddDetailFromTables(std::uint32_t pixel, int column, const DetailRow& row,
                                      const int* noise) const;
    // m_randomVectors as trellis::noise8::VectorWord, so the AVX2 path
    // fetches a vector with one gather.
    std::vector<std::uint32_t> m_randomVectorWords;
    // The lattice noise of level k for columns first..first+count-1 of a row.
    void LatticeNoiseColumns(int k, const NoiseAxis& y, int first, int count, int* noise) const;
#if defined(__x86_64__) || defined(__i386__)
    __attribute__((target("avx2"))) void LatticeNoiseColumnsAvx2(int k, const NoiseAxis& y, int first, int count,
                                                                 int* noise) const;
    // The same for columns first..first+7, as eight lanes.
    __attribute__((target("avx2"))) __m256i LatticeNoise8(int k, const NoiseAxis& y, int first) const;
    // The noise of level k under columns first..first+7, for any rows.
    __attribute__((target("avx2"))) trellis::noise8::ColumnNoise DetailNoise8(int k, int first) const;
    // Adds the detail to out[r][column..column+7] of R rows that share
    // their level rows (rows of one source row do); false (leaving them
    // alone) when their level taps are too far apart for the column form.
    template <int C, int R>
    __attribute__((target("avx2"))) bool AddDetailColumnsAvx2(const DetailRow* const* rows,
                                                              std::uint32_t* const* out, int column) const;
#endif
    template <class Conv, int C>
    std::uint32_t SampleLevel(int k, int levelX, int levelY,
                              const trellis::BlockWeights<trellis::kBSplineTaps>& weights) const;

    // What the columns of one output row share: its position and the
    // row's tables.
    struct OutputRow {
        std::int64_t y = 0;  // fixed-point source row
        int yi = 0;          // its map row
        bool sharedWeights = false;
        bool detailTables = false;
        const trellis::BlockWeights<trellis::kBSplineTaps>* smooth = nullptr;  // by column slot
        const trellis::BlockWeights<trellis::kLanczosTaps>* sharp = nullptr;
        DetailRow detail{};
    };
    // One thread's tables of the row it works on. Threads take rows in any
    // order, so each keeps its own and refills it when its row changes.
    struct RowTables {
        int row = -1;
        OutputRow desc;
        std::vector<trellis::BlockWeights<trellis::kBSplineTaps>> smooth;
        std::vector<trellis::BlockWeights<trellis::kLanczosTaps>> sharp;
        DetailWeights detail;
    };
    std::vector<RowTables> m_rowTables;  // one per thread of the run
    int m_rowMode = kTrellisAdaptive;    // the interpolator of the row loop
    void PrepareRowTables(int row, std::int64_t y, RowTables& tables) const;

    // Fixed-point source y of destination row r (set up by RunRows).
    std::int64_t m_startY = 0;
    std::int64_t m_stepY = 0;
    int m_stepShift = 0;
    std::int64_t RowY(int r) const { return m_startY + ((m_stepY * r) >> m_stepShift); }

    // Produces destination rows first..first+count-1 into `out` (dstWidth
    // words per row), spread over the threads. Starts the work and returns;
    // m_workers->Wait() finishes it. With one thread it is done on return.
    void StartRows(int first, int count, std::uint32_t* out, ColumnProducer produce);
    // Hands rows first..first+count-1 of `rows` on in order, with the abort
    // test before each. False (m_error set) when the run must stop.
    bool HandOnRows(int first, int count, const std::uint32_t* rows);

    // The source rows the window's next move brings in, read by the calling
    // thread while the run's threads make the rows of the current position,
    // so that the move itself only copies them in (see AdvanceWindow).
    struct ReadAhead {
        bool valid = false;
        bool failed = false;  // a row source refused a row: the move fails
        int ringTop = 0;      // the window position they are for
        int firstNew = 0;     // the map row of the first of them
        std::vector<std::uint32_t> pixels;
    };
    ReadAhead m_readAhead;
    // Reads the rows the window needs for output row `row` (when it has to
    // move for it) into m_readAhead. Does nothing past the last row.
    void ReadSourceRowsAhead(int row);
    // With two sets of maps: moves the window for output row `row` into the
    // other set while the threads still read this one (see m_spare).
    void MakeNextWindow(int row, int flags);
    // Trades the sets and fills the new one as an in-place move to `first`
    // leaves the maps: kept rows moved up, the others as they were.
    void TradeMapSets(int first, int flags);
    // The maps whose rows move up with the window, the source rows first;
    // the others keep their rows where they are. `flags` as AdvanceWindow's.
    std::vector<std::vector<std::uint32_t>*> MapsThatMove(int flags);
    // Allocates the second set on the run's threads from Setup on; the
    // first move into it waits for it. Declared after the maps and the
    // threads, so that it is over before either goes.
    trellis::ColumnWorkers::Job m_spareAllocation;
    // The window rows a move of the window's top to `first` keeps (they move
    // up); the rows below them are read anew.
    int KeptWindowRows(int first) const;

    // Output pixel i of the row, without detail, computed on its own.
    template <class Conv, int Mode, int C>
    std::uint32_t InterpolatePixel(const OutputRow& row, int i) const;
    // Output pixels begin..end-1 of the row, without detail, into out[i].
    template <class Conv, int Mode, int C>
    void InterpolateSpan(const OutputRow& row, std::uint32_t* out, int begin, int end) const;
#if defined(__x86_64__) || defined(__i386__)
    // The adaptive interpolator on eight columns at a time
    // (trellisadaptivecolumns.h), the same bytes as the per-pixel one, for
    // R rows that share their source row, row k into out[k], from column
    // begin on; answers the first column it left, alike for every row: the
    // end, or the start of fewer than eight, or of a group too near the
    // map's edge.
    template <int C, int R>
    __attribute__((target("avx2"), flatten)) int
    AdaptiveRowsAvx2(const OutputRow* const* rows, std::uint32_t* const* out, int begin, int end) const;
    // Output pixels begin..end-1 of `count` (1 to kMaxGroupRows) rows that
    // share their source row, without detail.
    template <int C>
    __attribute__((target("avx2"))) void InterpolateRowsSpanAvx2(const OutputRow* const* rows, int count,
                                                                 std::uint32_t* const* out, int begin,
                                                                 int end) const;
    template <int C, bool Detail>
    __attribute__((target("avx2"), flatten)) void ProduceRowGroupAvx2(const OutputRow* const* rows, int count,
                                                                      std::uint32_t* const* out, int begin,
                                                                      int end) const;
#endif
    // Adds the artificial detail to out[begin..end-1] in place (at most
    // kNoiseSpan columns).
    template <class Conv, int C>
    void AddDetailToSpan(const OutputRow& row, std::uint32_t* out, int begin, int end) const;
    // The same one pixel at a time, for out[first..first+count-1].
    template <class Conv, int C>
    void AddDetailToPixels(const OutputRow& row, std::uint32_t* out, int first, int count) const;
#if defined(__x86_64__) || defined(__i386__)
    // AddDetailToSpan for `count` rows that share their source row, row k
    // in out[k], the rows of each group of eight columns together.
    template <int C>
    __attribute__((target("avx2"))) void AddDetailToRowsSpanAvx2(const OutputRow* const* rows, int count,
                                                                 std::uint32_t* const* out, int begin,
                                                                 int end) const;
#endif
    template <class Conv, int Mode, int C, bool Detail>
    void ProduceColumns(const OutputRow& row, std::uint32_t* out, int begin, int end) const;
    template <int Mode, int C, bool Detail>
    void ProduceColumnsBaseline(const OutputRow& row, std::uint32_t* out, int begin, int end) const;
#if defined(__x86_64__) || defined(__i386__)
    // The same compiled for AVX2, everything it calls inlined.
    template <int Mode, int C, bool Detail>
    __attribute__((target("avx2"), flatten)) void ProduceColumnsAvx2(const OutputRow& row, std::uint32_t* out,
                                                                     int begin, int end) const;
#endif
    // Whether the row loops take the AVX2 path (set up per run).
    bool m_wideVectors = false;
    template <int C>
    std::uint32_t FinishDetail(std::uint32_t pixel, const std::uint32_t* levels, const int* noise,
                               int sharedAmplitude) const;

    // Position within pyramid level k (0-based) of a window-relative
    // position: pos * levelSize / mapSize. Map sizes are multiples of 8, so
    // that is exactly one division by 2^(k+1).
    static std::int64_t LevelPosition(std::int64_t windowPosition, int k)
    {
        return windowPosition / (std::int64_t{2} << k);
    }
    // Noise lattice coordinate (Q14) of a source position at level k: one
    // cell per destination pixel at the finest level for integral factors.
    std::int64_t NoiseCoordinate(std::int64_t ratio, std::int64_t position, int k) const
    {
        return ((ratio * position) << (14 - m_bits)) >> k;
    }
    // Cone cells with a non-zero weight: offsets and weights.
    struct ConeCell {
        int dx;
        int dy;
        int weight;
    };
    std::vector<ConeCell> m_coneCells;

    // A few cells of each pattern next to its anchor, as offsets into the
    // row map: a match needs all of the dark ones below all of the bright
    // ones (or the reverse), which rejects most candidates cheaply.
    static constexpr int kProbeCells = 5;
    struct TemplateProbe {
        std::array<std::ptrdiff_t, kProbeCells> dark{};
        std::array<std::ptrdiff_t, kProbeCells> bright{};
    };
    std::array<std::vector<TemplateProbe>, trellis::kTemplateSizes> m_probes;
    void BuildTemplateProbes();
    bool ProbeAllows(const TemplateProbe& probe, const std::uint32_t* anchor, int c) const;
};

// Runs one resampling: sets the engine up, produces the rows from
// params->m_row on, and frees everything. Answers true when every row was
// handed on. Failure (bad parameters or mode, abort, a refused row, or
// allocation failure) answers false with params->m_row at the first row not
// handed on; no exception leaves this function.
bool RunTrellis(TrellisParams* params, int mode);

// Each run builds its own random vectors and templates, so there is nothing
// to prepare or free around a run any more; these stay for callers that
// bracket their runs with them.
inline void CreateTrellisTables() {}
inline void FreeTrellisTables() {}
