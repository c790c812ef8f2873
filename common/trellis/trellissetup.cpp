// Set-up and teardown of a Trellis run: geometry, maps and tables.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "common/trellis/columnworkers.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisfixed.h"
#include "common/trellis/trellisthreads.h"
#include "vex/memory.h"

using namespace trellis;

namespace {

// Source extents beyond this are refused, which keeps every fixed-point
// position and map index comfortably inside its integer type.
constexpr float kMaxSourceExtent = 16777216.0f;
// The phase count is capped at 2^14; larger ratios only need to stay finite.
constexpr float kMaxPhaseRatio = 1048576.0f;
// With threads, a second set of maps lets the window move while the rows of
// its last position are made; only for maps up to this size in all, which
// keeps large pictures within their memory.
constexpr std::size_t kTwoMapSetsBytes = std::size_t{4} << 20;

int TruncatedRatio(std::int64_t numerator, float denominator)
{
    float ratio = static_cast<float>(numerator) / denominator;
    return static_cast<int>(std::min(ratio, kMaxPhaseRatio));
}

template <typename T> std::vector<T> ZeroFilled(std::size_t count)
{
    // A map's pages are backed in one call before it is cleared: clearing
    // fresh pages one fault at a time costs several times more.
    std::vector<T> map;
    map.reserve(count);
    vex::PrefaultPages(map.data(), count * sizeof(T));
    map.resize(count);
    return map;
}

}  // namespace

bool ComputeTrellisGeometry(const TrellisSourceRect& src, int dstWidth, int dstHeight,
                            TrellisGeometry& geometry)
{
    if (dstWidth <= 0 || dstHeight <= 0)
        return false;
    for (float value : {src.x, src.y, src.width, src.height})
        if (!std::isfinite(value) || std::fabs(value) > kMaxSourceExtent)
            return false;
    if (!(src.width > 0.0f) || !(src.height > 0.0f))
        return false;

    // Map rows cover the source width plus a margin on both sides.
    int width = static_cast<int>(src.width) + 2 * TrellisEngine::kMargin;
    width = (width + 7) & ~7;

    // As many rows as fit the budget of one map, within 80..240.
    int rows = FloorToInt(src.height) + 2 * TrellisEngine::kMargin;
    unsigned budgetRows = TrellisEngine::kMapBudgetBytes / (4u * static_cast<unsigned>(width));
    rows = std::min<std::int64_t>(rows, budgetRows);
    rows = std::max(rows, 76);
    rows = std::min(rows, 240);
    rows = (rows + 7) & ~7;

    // Enough phases for the larger enlargement; the height only counts when it
    // stretches more than four times the width's test would.
    int p = 64;
    if (static_cast<float>(dstWidth) > src.width)
        p = TruncatedRatio(std::int64_t{64} * dstWidth, src.width);
    if (TruncatedRatio(std::int64_t{16} * dstHeight, src.height) > p)
        p = TruncatedRatio(std::int64_t{64} * dstHeight, src.height);
    int bits = std::bit_width(static_cast<unsigned>(p));
    bits = std::min(bits, 14);

    geometry.width = width;
    geometry.windowRows = rows;
    geometry.bits = bits;
    geometry.phases = 1 << bits;
    return true;
}

TrellisEngine::TrellisEngine(TrellisParams& params) : m_params(params) {}

bool TrellisEngine::Setup(int mode)
{
    m_error = -1;
    m_currentRow = m_params.m_row;
    TrellisGeometry geometry;
    if (mode < kTrellisNearest || mode > kTrellisAdaptive)
        return false;
    if (m_params.m_channels < 1 || m_params.m_channels > 4 || m_params.m_row < 0)
        return false;
    if (!ComputeTrellisGeometry(m_params.m_srcRect, m_params.m_dstRect.width, m_params.m_dstRect.height,
                                geometry))
        return false;

    m_channels = m_params.m_channels;
    m_workers = m_params.m_workers;
    if (m_workers == nullptr) {
        m_ownWorkers = std::make_unique<ColumnWorkers>(RunThreads());
        m_workers = m_ownWorkers.get();
    }
    m_wideVectors = UseWideVectors();
    m_params.m_usedWideVectors = m_wideVectors;
    m_width = geometry.width;
    m_windowRows = geometry.windowRows;
    m_phases = geometry.phases;
    m_bits = geometry.bits;
    m_phaseMask = m_phases - 1;

    // Clearing the maps (mostly first touches of fresh pages) and building
    // the tables depend on nothing but the geometry: done one after the
    // other they take milliseconds before the first row, so they are done
    // side by side on the run's threads.
    // Each map is noted with its twin in the second set (see below).
    std::vector<std::function<void()>> pieces;
    std::vector<std::pair<std::vector<std::uint32_t>*, std::size_t>> spare;
    const auto clear = [&pieces, &spare](std::vector<std::uint32_t>& map, std::vector<std::uint32_t>& twin,
                                         std::size_t size) {
        pieces.emplace_back([&map, size] { map = ZeroFilled<std::uint32_t>(size); });
        spare.emplace_back(&twin, size);
    };
    const std::size_t mapSize = static_cast<std::size_t>(m_width) * m_windowRows;
    clear(m_minEnv, m_spare.minEnv, mapSize);
    clear(m_maxEnv, m_spare.maxEnv, mapSize);
    clear(m_edge, m_spare.edge, mapSize);
    clear(m_rows, m_spare.rows, mapSize);
    if (m_params.m_bAntiAliasing) {
        clear(m_template, m_spare.tmpl, mapSize);
        pieces.emplace_back([this] {
            m_templates = BuildEdgeTemplates();
            BuildTemplateProbes();
        });
    }
    if (m_params.m_detail != 0) {
        for (int k = 0; k < 3; ++k) {
            m_levelWidth[k] = m_width >> (k + 1);
            m_levelHeight[k] = m_windowRows >> (k + 1);
            // The detail stage relies on each level being an exact power-of-two fraction.
            assert(m_levelWidth[k] << (k + 1) == m_width && m_levelHeight[k] << (k + 1) == m_windowRows);
            clear(m_level[k], m_spare.level[k], static_cast<std::size_t>(m_levelWidth[k]) * m_levelHeight[k]);
        }
        pieces.emplace_back([this] {
            TrellisRandom random;
            m_randomVectors = BuildRandomVectors(random);
        });
        // Integer enlargement factors: one noise cell per destination pixel at
        // the finest level; below 2x the factor is 1, below 1x the noise is 0.
        double ratioX = static_cast<double>(m_params.m_dstRect.width) / m_params.m_srcRect.width;
        double ratioY = static_cast<double>(m_params.m_dstRect.height) / m_params.m_srcRect.height;
        m_noiseRatioX = static_cast<std::int64_t>(std::min(ratioX, 1048576.0));
        m_noiseRatioY = static_cast<std::int64_t>(std::min(ratioY, 1048576.0));
    }
    std::size_t setWords = 0;
    for (const auto& twin : spare)
        setWords += twin.second;
    m_twoMapSets = m_workers->Threads() > 1 && setWords * sizeof(std::uint32_t) <= kTwoMapSetsBytes;
    if (!m_twoMapSets)
        spare.clear();
    pieces.emplace_back([this] { m_bspline = BuildBSplineKernel(m_phases); });
    pieces.emplace_back([this] { m_cubic = BuildCubicKernel(m_phases); });
    pieces.emplace_back([this] { m_lanczos = BuildLanczosKernel(m_phases); });
    pieces.emplace_back([this] { m_raisedSine = BuildRaisedSineCurve(m_phases); });
    pieces.emplace_back([this] { m_sinc8 = BuildSincKernel(m_phases); });
    m_workers->RunSideBySide(pieces);
    // Nothing reads the second set before the first move into it, which
    // comes once the first rows are being made: its pages are first touched
    // until then by threads that would otherwise wait.
    m_workers->Start(m_spareAllocation, static_cast<int>(spare.size()), 1, [spare](int begin, int end) {
        for (int i = begin; i < end; ++i)
            *spare[static_cast<std::size_t>(i)].first =
                ZeroFilled<std::uint32_t>(spare[static_cast<std::size_t>(i)].second);
    });
    m_interpSrc = m_params.m_bAntiAliasing ? m_template.data() : m_rows.data();

    m_ringTop = -m_windowRows - 64;  // so the first request loads every row
    ViewWindow();

    m_edgeWeightQ = RoundToInt(static_cast<double>(m_params.m_edgeWeight) * kQ14One);
    m_strengthQ = RoundToInt(static_cast<double>(m_params.m_strength) * kQ14One);
    m_sensitivityQ = RoundToInt(static_cast<double>(m_params.m_sensitivity) * kQ14One);

    m_cone = BuildConeKernel(m_sensitivityQ);
    m_coneCells.clear();
    for (int i = 0; i < 25; ++i)
        if (m_cone[i] != 0)
            m_coneCells.push_back({i % 5 - 2, i / 5 - 2, m_cone[i]});

    m_error = 0;
    return true;
}

void TrellisEngine::ViewWindow()
{
    m_view.minEnv = m_minEnv.data();
    m_view.maxEnv = m_maxEnv.data();
    m_view.edge = m_edge.data();
    m_view.interp = m_interpSrc;
    for (int k = 0; k < 3; ++k)
        m_view.level[k] = m_level[k].data();
    m_view.ringTop = m_ringTop;
}

void TrellisEngine::Release()
{
    // Swapping with empty vectors returns the memory now, not at destruction.
    for (auto* map : {&m_minEnv, &m_maxEnv, &m_edge, &m_rows, &m_template})
        std::vector<std::uint32_t>().swap(*map);
    for (auto& level : m_level)
        std::vector<std::uint32_t>().swap(level);
    m_spareAllocation.Cancel();
    try {
        m_spareAllocation.Wait();
    } catch (...) {
        // Out of memory for a set that is let go anyway.
    }
    m_spare = SpareMaps();
    m_twoMapSets = false;
    m_view = WindowView();
    m_interpSrc = nullptr;
    for (auto* table : {&m_cubic, &m_bspline, &m_lanczos, &m_sinc8, &m_raisedSine})
        KernelTable().swap(*table);
    std::vector<RandomVector>().swap(m_randomVectors);
    std::vector<std::uint32_t>().swap(m_randomVectorWords);
    m_templates = EdgeTemplateSet();
    for (auto& probes : m_probes)
        std::vector<TemplateProbe>().swap(probes);
    std::vector<std::int64_t>().swap(m_columnX);
    m_smoothWeights = {};
    m_sharpWeights = {};
    for (auto& columns : m_detailColumns)
        columns = {};
    m_workers = nullptr;
    m_ownWorkers.reset();
}
