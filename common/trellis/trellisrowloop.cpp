// The row loop of a Trellis run: batches of output rows made on the run's
// threads while the batch before is handed on, and the sliding window of
// source rows and maps they are made from. The column loops are in
// trelliscolumnloop.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>

#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisfixed.h"
#include "vex/memory.h"

using namespace trellis;

namespace {

int WindowFlagsFor(int mode)
{
    return mode == kTrellisAdaptive ? kWindowEdge | kWindowEnvelopes | kWindowTemplate | kWindowPyramid
                                    : kWindowTemplate | kWindowPyramid;
}

// Template rows done between two abort tests, per thread of the run.
constexpr int kTemplateRowsPerAbortTest = 2;
// Output rows are made in batches (the rows between two moves of the
// window), and each batch's buffer holds at most this many bytes. While the
// threads make one batch the calling thread hands the previous one on. Every
// batch ends with threads waiting for the last pieces, so batches as long as
// the window allows pay off on wide images.
constexpr std::size_t kBatchBytes = std::size_t{8} << 20;
// The rows of a run's first batch; the batches after it grow to the limit.
constexpr int kFirstBatchRows = 8;
// Pieces of an output row handed to one thread at a time: enough pieces in a
// batch that the threads end it at about the same time (the last pieces are
// what the others wait for), never narrower than this many columns.
constexpr int kMinColumnsPerPiece = 256;
constexpr int kPiecesPerThread = 16;
// Pieces begin on a multiple of the column loops' vector width, so that only
// the row's last piece ends in columns made one at a time.
constexpr int kPieceAlignment = 8;

// Columns of the maps one thread moves at a time when the window moves.
constexpr int kMoveColumnStrip = 256;

// Calls copy(map, column, bytes) for every strip of kMoveColumnStrip columns
// (the last one narrower) of maps 0..maps-1, spread over the threads.
// Strips share no pixel.
template <class Copy> void ForMapStrips(ColumnWorkers& workers, int maps, int width, const Copy& copy)
{
    const int strips = (width + kMoveColumnStrip - 1) / kMoveColumnStrip;
    workers.ForChunks(maps * strips, 1, [&](int begin, int end) {
        for (int item = begin; item < end; ++item) {
            const int column = (item % strips) * kMoveColumnStrip;
            copy(item / strips, column, static_cast<std::size_t>(std::min(kMoveColumnStrip, width - column)) * 4);
        }
    });
}

// Moves rows shift..shift+keptRows-1 of every map up to rows 0..keptRows-1;
// `newRows`, when given, goes below the kept rows of maps[0]. A strip goes
// down its rows in order, so each row is read before it is overwritten.
void MoveRowsUp(ColumnWorkers& workers, const std::vector<std::vector<std::uint32_t>*>& maps, int width,
                int rows, int shift, int keptRows, const std::uint32_t* newRows)
{
    ForMapStrips(workers, static_cast<int>(maps.size()), width, [&](int index, int column, std::size_t bytes) {
        std::uint32_t* map = maps[static_cast<std::size_t>(index)]->data();
        for (int row = 0; row < keptRows; ++row)
            std::memcpy(map + static_cast<std::size_t>(row) * width + column,
                        map + static_cast<std::size_t>(row + shift) * width + column, bytes);
        if (newRows != nullptr && index == 0)
            for (int row = keptRows; row < rows; ++row)
                std::memcpy(map + static_cast<std::size_t>(row) * width + column,
                            newRows + static_cast<std::size_t>(row - keptRows) * width + column, bytes);
    });
}

}  // namespace

void TrellisEngine::RunRows(int mode)
{
    const TrellisSourceRect& src = m_params.m_srcRect;
    const int dstWidth = m_params.m_dstRect.width;
    const int dstHeight = m_params.m_dstRect.height;

    m_originX = FloorToInt(src.x) - kMargin;
    m_windowY0 = FloorToInt(src.y) - kMargin;
    m_windowRowsRequested = FloorToInt(src.height + 64.0f);
    m_error = 0;

    // Fixed-point spans and the position of the first destination pixel's
    // centre: destination pixel i is centred on source x = sx + (i + 0.5) sw/dw - 0.5.
    const double phases = m_phases;
    const std::int64_t heightSpan =
        RoundHalfAway(static_cast<double>(src.height * static_cast<float>(m_phases)));
    const std::int64_t widthSpan =
        RoundHalfAway(static_cast<double>(static_cast<float>(m_phases) * src.width));
    const float ratioX = src.width / static_cast<float>(dstWidth);
    const float ratioY = src.height / static_cast<float>(dstHeight);
    const std::int64_t startX = RoundHalfAway(phases * (src.x + (static_cast<double>(ratioX) - 1.0) * 0.5));
    m_startY = RoundHalfAway(phases * (src.y + (static_cast<double>(ratioY) - 1.0) * 0.5));

    m_params.SetSourceWindow(m_originX, m_windowY0, m_width, m_windowRowsRequested);

    // Every reduction in width uses the cubic Lagrange kernel.
    if (src.width > static_cast<float>(dstWidth))
        mode = kTrellisCubic;
    m_rowMode = mode;
    const int flags = WindowFlagsFor(mode);
    const ColumnProducer produce = ChooseColumnProducer(mode);

    m_params.m_pixelsDone = static_cast<int>(std::int64_t{dstWidth} * m_params.m_row);
    m_params.m_pixelsTotal = static_cast<int>(std::int64_t{dstWidth} * dstHeight);

    // Positions step by one integer division per axis, carried with 2^(bits-4)
    // extra precision. 64 bits keep strongly stretched axes from overflowing.
    m_stepShift = m_bits - 4;
    m_stepY = (heightSpan << m_stepShift) / dstHeight;
    const std::int64_t stepX = (widthSpan << m_stepShift) / dstWidth;
    m_columnX.resize(static_cast<std::size_t>(dstWidth));
    std::vector<int> columnPhases(static_cast<std::size_t>(dstWidth));
    for (int i = 0; i < dstWidth; ++i) {
        m_columnX[i] = startX + ((stepX * i) >> m_stepShift);
        columnPhases[i] = static_cast<int>(m_columnX[i] & m_phaseMask);
    }
    // The column plans depend on nothing but the columns and the kernels,
    // not on each other: on a wide image they take milliseconds before the
    // first row one after the other, so each goes to a thread of its own.
    std::vector<std::function<void()>> plans;
    if (mode == kTrellisAdaptive) {
        plans.emplace_back([&] { m_smoothWeights.Plan(columnPhases, m_bspline); });
        plans.emplace_back([&] { m_sharpWeights.Plan(columnPhases, m_lanczos); });
    }
    if (m_params.m_detail != 0) {
        PlanDetailColumns();
        for (int k = 0; k < 3; ++k)
            plans.emplace_back([this, k] { PlanDetailColumns(k); });
    }
    m_workers->RunSideBySide(plans);
    m_rowTables.assign(static_cast<std::size_t>(m_workers->Threads()), RowTables{});

    // Rows are made in batches (the rows the window holds, up to kBatchBytes)
    // while this thread hands the batch before on, with the abort test before
    // each row; an abort cancels the batch in the making. One thread makes
    // batches of the few rows that share a source row, which are made
    // together (see StartRows), so it never runs more than those ahead.
    int batchLimit = std::min(kMaxGroupRows, dstHeight);
    if (m_workers->Threads() > 1) {
        // No batch is longer than the rows one window position serves.
        const double rowsPerWindow =
            std::ceil((m_windowRows - 2 * kMargin + 1) * static_cast<double>(dstHeight) / src.height) + 1.0;
        const std::size_t byBytes = kBatchBytes / (sizeof(std::uint32_t) * dstWidth);
        batchLimit = static_cast<int>(std::clamp<double>(std::min<double>(rowsPerWindow, byBytes), 1.0, dstHeight));
    }
    // Every pixel of a batch is made before it is handed on, so the buffers
    // start uncleared: their pages are first touched by the threads that
    // make the rows, not all by this thread before the first row. Both lie
    // in one block, which is more often large enough for huge pages.
    const std::size_t batchWords = static_cast<std::size_t>(batchLimit) * dstWidth;
    const vex::MemArray<std::uint32_t> block = vex::NewMemArray<std::uint32_t>(2 * batchWords);
    std::uint32_t* const buffers[2] = {block.get(), block.get() + batchWords};

    // The first batches are short, each twice the one before, so that the
    // first rows go on (and the stages after the engine start) soon; a
    // batch is made while the one before goes on, so they are never idle.
    int limit = std::min(batchLimit, kFirstBatchRows);
    int next = m_params.m_row;  // first row not yet made
    int readyFirst = next;      // the made rows waiting to be handed on
    int readyCount = 0;
    int readyBuffer = 0;
    m_currentRow = next;
    for (;;) {
        int count = 0;
        if (next < dstHeight) {
            const int yi = static_cast<int>(RowY(next) >> m_bits);
            AdvanceWindow(yi - kMargin, yi + kMargin, flags);
            // The rows after it that the window already holds join the batch.
            if (m_error == 0)
                for (count = 1; count < limit && next + count < dstHeight; ++count)
                    if (static_cast<std::int64_t>(m_ringTop) + m_windowRows <=
                        (RowY(next + count) >> m_bits) + kMargin)
                        break;
        }
        std::uint32_t* batch = buffers[1 - readyBuffer];
        if (count > 0) {
            ViewWindow();
            StartRows(next, count, batch, produce);
        }
        bool going = false;
        try {
            going = HandOnRows(readyFirst, readyCount, buffers[readyBuffer]);
            // While the threads still make this batch, the calling thread
            // moves the window on in the second set of maps, with the
            // threads' help where it can be shared; without a second set it
            // reads the next window's source rows. Both after the rows
            // before have gone on, as the move itself would. One thread has
            // made the batch already, so the window moves at the top.
            if (going && count > 0 && m_twoMapSets)
                MakeNextWindow(next + count, flags);
            else if (going && count > 0 && m_workers->Threads() > 1)
                ReadSourceRowsAhead(next + count);
        } catch (...) {
            m_workers->Cancel();
            m_workers->Wait();
            throw;
        }
        if (count > 0) {
            if (!going)
                m_workers->Cancel();
            m_workers->Wait();
        }
        if (!going || count == 0)
            break;
        readyFirst = next;
        readyCount = count;
        limit = std::min(batchLimit, 2 * limit);
        readyBuffer = 1 - readyBuffer;
        next += count;
    }
    m_params.m_row = m_currentRow;
    m_readAhead = ReadAhead{};
}

void TrellisEngine::ReadSourceRowsAhead(int row)
{
    m_readAhead.valid = false;
    if (row >= m_params.m_dstRect.height)
        return;
    // The same move AdvanceWindow will make for the row, if any.
    const int yi = static_cast<int>(RowY(row) >> m_bits);
    const int first = yi - kMargin;
    const int rows = m_windowRows;
    if (static_cast<std::int64_t>(m_ringTop) + rows > yi + kMargin)
        return;
    const int firstNew = KeptWindowRows(first);

    m_readAhead.ringTop = first;
    m_readAhead.firstNew = firstNew;
    m_readAhead.failed = false;
    m_readAhead.pixels.resize(static_cast<std::size_t>(rows - firstNew) * m_width);
    for (int j = firstNew; j < rows; ++j) {
        std::uint32_t* out = m_readAhead.pixels.data() + static_cast<std::size_t>(j - firstNew) * m_width;
        // A row source need not write every byte: what it leaves is what the
        // window row held, as when it writes into the window itself. The
        // threads only read that row meanwhile.
        std::memcpy(out, MapRow(m_rows, j), static_cast<std::size_t>(m_width) * sizeof(std::uint32_t));
        if (!m_params.GetSourceRow(j + first - m_windowY0, reinterpret_cast<std::uint8_t*>(out))) {
            m_readAhead.failed = true;
            break;
        }
    }
    m_readAhead.valid = true;
}

int TrellisEngine::KeptWindowRows(int first) const
{
    const std::int64_t shift = static_cast<std::int64_t>(first) - m_ringTop;
    return (shift > 0 && shift < m_windowRows) ? m_windowRows - static_cast<int>(shift) : 0;
}

bool TrellisEngine::HandOnRows(int first, int count, const std::uint32_t* rows)
{
    const int dstWidth = m_params.m_dstRect.width;
    for (int i = 0; i < count; ++i) {
        m_currentRow = first + i;
        // Asked once per row rather than per pixel: the output is the same
        // and a row takes far less than the 100 ms a waiting GUI allows.
        if (m_params.IsAborted()) {
            m_error = -1;
            m_params.m_pixelsDone += dstWidth;
            return false;
        }
        m_params.m_pixelsDone += dstWidth;
        if (!m_params.PutRow(first + i, rows + static_cast<std::size_t>(i) * dstWidth)) {
            m_error = -1;
            return false;
        }
    }
    m_currentRow = first + count;
    // A window that failed to move stops the run once the rows made before it are on.
    return m_error == 0;
}

void TrellisEngine::StartRows(int first, int count, std::uint32_t* out, ColumnProducer produce)
{
    const int dstWidth = m_params.m_dstRect.width;
    const int threads = m_workers->Threads();
    // Where the column loop can, the rows that share their source row are
    // made together: work items are such groups of rows times column pieces.
    const RowGroupProducer produceGroup = ChooseRowGroupProducer(m_rowMode);
    const int groupRows = produceGroup != nullptr ? kMaxGroupRows : 1;
    std::vector<int> groupBegins;  // offsets of the groups' first rows, then count
    for (int r = 0; r < count;
         r = produceGroup != nullptr ? RowGroupEnd(first + r, first + count) - first : r + 1)
        groupBegins.push_back(r);
    const int groups = static_cast<int>(groupBegins.size());
    groupBegins.push_back(count);
    if (m_rowTables.size() < static_cast<std::size_t>(threads * groupRows))
        m_rowTables.resize(static_cast<std::size_t>(threads * groupRows));
    const int widest = std::max(1, dstWidth / kMinColumnsPerPiece);
    const int asked = std::clamp((kPiecesPerThread * threads + groups - 1) / groups, 1, widest);
    const int pieceWidth = ((dstWidth + asked - 1) / asked + kPieceAlignment - 1) / kPieceAlignment * kPieceAlignment;
    const int pieces = (dstWidth + pieceWidth - 1) / pieceWidth;
    m_workers->Start(groups * pieces, 1, [=, this](int begin, int end) {
        // Each thread keeps the tables of the rows it is on; neighbouring
        // items mostly share them, so they are rarely rebuilt.
        RowTables* tables = &m_rowTables[static_cast<std::size_t>(m_workers->ThisThreadSlot() * groupRows)];
        for (int item = begin; item < end; ++item) {
            const int group = item / pieces;
            const int rowsInGroup = groupBegins[group + 1] - groupBegins[group];
            const int columnBegin = (item % pieces) * pieceWidth;
            const int columnEnd = std::min(columnBegin + pieceWidth, dstWidth);
            const OutputRow* rows[kMaxGroupRows];
            std::uint32_t* rowsOut[kMaxGroupRows];
            for (int k = 0; k < rowsInGroup; ++k) {
                const int r = first + groupBegins[group] + k;
                if (tables[k].row != r)
                    PrepareRowTables(r, RowY(r), tables[k]);
                rows[k] = &tables[k].desc;
                rowsOut[k] = out + static_cast<std::size_t>(r - first) * dstWidth;
            }
            if (produceGroup != nullptr)
                (this->*produceGroup)(rows, rowsInGroup, rowsOut, columnBegin, columnEnd);
            else
                (this->*produce)(*rows[0], rowsOut[0], columnBegin, columnEnd);
        }
    });
}

void TrellisEngine::PrepareRowTables(int row, std::int64_t y, RowTables& tables) const
{
    OutputRow& desc = tables.desc;
    desc = OutputRow{};
    desc.y = y;
    desc.yi = static_cast<int>(y >> m_bits) - m_view.ringTop;
    if (m_rowMode == kTrellisAdaptive && m_allowWeightCache && m_smoothWeights.Enabled()) {
        const int py = static_cast<int>(y & m_phaseMask);
        m_smoothWeights.Fill(m_bspline, py, tables.smooth);
        m_sharpWeights.Fill(m_lanczos, py, tables.sharp);
        desc.sharedWeights = true;
        desc.smooth = tables.smooth.data();
        desc.sharp = tables.sharp.data();
    }
    if (m_params.m_detail != 0)
        desc.detailTables = m_allowWeightCache && PrepareDetailRow(y, desc.detail, tables.detail);
    tables.row = row;
}

std::vector<std::vector<std::uint32_t>*> TrellisEngine::MapsThatMove(int flags)
{
    if (flags & kWindowTemplate)
        flags |= kWindowEdge;
    std::vector<std::vector<std::uint32_t>*> maps{&m_rows};
    if (flags & kWindowEnvelopes) {
        maps.push_back(&m_minEnv);
        maps.push_back(&m_maxEnv);
    }
    if (flags & kWindowEdge)
        maps.push_back(&m_edge);
    if ((flags & kWindowTemplate) && m_params.m_bAntiAliasing)
        maps.push_back(&m_template);
    return maps;
}

void TrellisEngine::AdvanceWindow(int first, int last, int flags, bool intoOtherSet)
{
    // The rows made from here on read the window as it is after the move;
    // a move into the other set of maps waits for the next batch instead.
    struct ViewAfterMove {
        TrellisEngine& engine;
        bool intoOtherSet;
        ~ViewAfterMove()
        {
            if (!intoOtherSet)
                engine.ViewWindow();
        }
    } viewAfterMove{*this, intoOtherSet};
    const int rows = m_windowRows;
    if (static_cast<std::int64_t>(m_ringTop) + rows > last)
        return;
    if (flags & kWindowTemplate)
        flags |= kWindowEdge;

    // Kept rows and their maps move up; only the rows below them are new.
    // When they were read ahead for this position they go in with the move.
    const std::int64_t shift = static_cast<std::int64_t>(first) - m_ringTop;
    const int kept = KeptWindowRows(first);
    const bool readAhead = m_readAhead.valid && m_readAhead.ringTop == first && m_readAhead.firstNew == kept;
    m_readAhead.valid = false;
    const bool readAheadFailed = readAhead && m_readAhead.failed;
    const std::uint32_t* newRows = readAhead && !readAheadFailed ? m_readAhead.pixels.data() : nullptr;
    if ((kept > 0 || newRows != nullptr) && !intoOtherSet) {
        const auto maps = kept > 0 ? MapsThatMove(flags) : std::vector<std::vector<std::uint32_t>*>{&m_rows};
        MoveRowsUp(*m_workers, maps, m_width, rows, static_cast<int>(shift), kept, newRows);
    }
    m_ringTop = first;
    const int firstNew = kept;
    if (readAheadFailed) {
        m_error = -1;
        return;
    }

    for (int j = newRows != nullptr ? rows : firstNew; j < rows; ++j) {
        auto* out = reinterpret_cast<std::uint8_t*>(MapRow(m_rows, j));
        if (!m_params.GetSourceRow(j + m_ringTop - m_windowY0, out)) {
            m_error = -1;
            return;
        }
    }

    // A map row needs its neighbours, so the last rows of the window wait for
    // the next advance, and the rows just above the new ones are redone.
    int lo = std::max(firstNew - 2, 2);
    const int hi = std::max(rows - 2, 2);
    if (m_params.m_bAntiAliasing)
        lo = std::max(FirstTemplateRowToRecompute(firstNew), 2);
    // Each stage's rows depend only on the maps of the stage before, so a
    // stage's rows and columns are spread over the threads together.
    const int lo2 = std::max(lo - 2, 2);
    const int hi2 = std::max(hi - 2, 2);
    // Without the template pass the envelopes read only the source rows, so
    // they are made beside the edge map, in one pass over the threads; so is
    // the detail pyramid, which then reads the source rows too.
    const bool envelopesBeside = (flags & kWindowEdge) && (flags & kWindowEnvelopes) && !m_params.m_bAntiAliasing;
    const bool pyramid = m_params.m_detail != 0 && (flags & kWindowPyramid);
    const bool pyramidBeside = envelopesBeside && pyramid && m_interpSrc == m_rows.data();
    if (envelopesBeside)
        ComputeEdgeAndEnvelopes(lo, hi, lo2, hi2, pyramidBeside);
    else if (flags & kWindowEdge)
        ComputeGradientMap(lo, hi);
    if (m_params.m_bAntiAliasing) {
        // The template pass can be slow on busy pictures: the abort test
        // comes between small groups of rows, as many as keep every thread
        // busy for about the same time.
        const int group = kTemplateRowsPerAbortTest * m_workers->Threads();
        for (int y = lo; y < hi; y += group) {
            if (!EdgeTemplatePass(y, std::min(y + group, hi))) {
                m_error = -1;
                return;
            }
        }
    }
    if ((flags & kWindowEnvelopes) && !envelopesBeside)
        ComputeEnvelopes(lo2, hi2);
    if (pyramid && !pyramidBeside)
        BuildPyramid();
}

void TrellisEngine::MakeNextWindow(int row, int flags)
{
    if (row >= m_params.m_dstRect.height)
        return;
    const int yi = static_cast<int>(RowY(row) >> m_bits);
    if (static_cast<std::int64_t>(m_ringTop) + m_windowRows > yi + kMargin)
        return;  // the rows still fit the window as it stands
    TradeMapSets(yi - kMargin, flags);
    AdvanceWindow(yi - kMargin, yi + kMargin, flags, true);
}

void TrellisEngine::TradeMapSets(int first, int flags)
{
    m_spareAllocation.Wait();
    const int rows = m_windowRows;
    const int shift = static_cast<int>(static_cast<std::int64_t>(first) - m_ringTop);
    const int kept = KeptWindowRows(first);
    // The maps an in-place move moves up (see AdvanceWindow); the others
    // keep their rows where they are.
    const auto moving = MapsThatMove(flags);
    struct Trade {
        std::vector<std::uint32_t>* map;
        std::vector<std::uint32_t>* spare;
        bool moves;
    };
    std::array<Trade, 5> trades{{
        {&m_rows, &m_spare.rows, false},
        {&m_minEnv, &m_spare.minEnv, false},
        {&m_maxEnv, &m_spare.maxEnv, false},
        {&m_edge, &m_spare.edge, false},
        {&m_template, &m_spare.tmpl, false},
    }};
    for (Trade& trade : trades) {
        trade.moves = kept > 0 && std::find(moving.begin(), moving.end(), trade.map) != moving.end();
        trade.map->swap(*trade.spare);
    }
    for (int k = 0; k < 3; ++k)
        m_level[k].swap(m_spare.level[k]);  // rebuilt whole with every move
    m_interpSrc = m_params.m_bAntiAliasing ? m_template.data() : m_rows.data();

    const int width = m_width;
    ForMapStrips(*m_workers, static_cast<int>(trades.size()), width, [&](int index, int column, std::size_t bytes) {
        const Trade& trade = trades[static_cast<std::size_t>(index)];
        if (trade.map->empty())
            return;
        std::uint32_t* to = trade.map->data();
        const std::uint32_t* from = trade.spare->data();
        for (int row = 0; row < rows; ++row) {
            const int source = trade.moves && row < kept ? row + shift : row;
            std::memcpy(to + static_cast<std::size_t>(row) * width + column,
                        from + static_cast<std::size_t>(source) * width + column, bytes);
        }
    });
}

bool RunTrellis(TrellisParams* params, int mode)
{
    if (params == nullptr)
        return false;
    std::unique_ptr<TrellisEngine> engine;
    try {
        engine = std::make_unique<TrellisEngine>(*params);
        if (!engine->Setup(mode))
            return false;
        engine->RunRows(mode);
        const bool complete = engine->m_error == 0;
        engine->Release();
        return complete;
    } catch (...) {
        // Out of memory, or a failure inside the caller's row source or sink:
        // the run fails, the maps go with the engine, nothing reaches a worker
        // thread's top level.
        if (engine)
            params->m_row = engine->m_currentRow;
        return false;
    }
}
