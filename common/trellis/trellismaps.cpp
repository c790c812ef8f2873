// The maps derived from the source rows: edge strength and local envelopes.
#include <algorithm>
#include <cstdlib>

#include "common/trellis/trellisavx2.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisfixed.h"

using namespace trellis;

namespace {

// Columns of a map row handed to one thread at a time: small enough to
// share a window-wide row among the threads, large enough to outweigh the
// hand-over.
constexpr int kMapColumnChunk = 256;

}  // namespace

void TrellisEngine::ForMapRows(int first, int last, const std::function<void(int, int, int)>& work,
                               const std::function<void()>& beside)
{
    const int rowItems = std::max(last - first, 0);
    const int besideItems = beside ? 1 : 0;
    const int chunksPerRow = (m_width + kMapColumnChunk - 1) / kMapColumnChunk;
    const int items = besideItems + rowItems * chunksPerRow;
    if (items == 0)
        return;
    m_workers->ForChunks(items, 1, [&](int begin, int end) {
        for (int item = begin; item < end; ++item) {
            if (item < besideItems) {
                beside();
                continue;
            }
            const int rowItem = item - besideItems;
            const int column = (rowItem % chunksPerRow) * kMapColumnChunk;
            work(first + rowItem / chunksPerRow, column, std::min(column + kMapColumnChunk, m_width));
        }
    });
}

void TrellisEngine::ComputeGradientMap(int first, int last)
{
    ForMapRows(first, last, [&](int row, int begin, int end) {
        WithChannelCount(m_channels,
                         [&](auto channels) { GradientRow<decltype(channels)::value>(row, begin, end); });
    });
}

void TrellisEngine::ComputeEnvelopes(int first, int last)
{
    ForMapRows(first, last, [&](int row, int begin, int end) {
        WithChannelCount(m_channels,
                         [&](auto channels) { EnvelopeRow<decltype(channels)::value>(row, begin, end); });
    });
}

void TrellisEngine::ComputeEdgeAndEnvelopes(int edgeFirst, int edgeLast, int envelopeFirst, int envelopeLast,
                                            bool pyramid)
{
    // One share-out over both: the edge rows first, then the envelope rows.
    // The pyramid, when asked for, is one more item and goes first: it is
    // built from the source rows like the maps, and a whole pyramid takes
    // about as long as one thread's share of the maps, while its own levels
    // spread over the threads would each wait for their slowest piece.
    const int edgeRows = std::max(edgeLast - edgeFirst, 0);
    const int envelopeRows = std::max(envelopeLast - envelopeFirst, 0);
    const auto buildPyramid = [this] { BuildPyramidOnThisThread(); };
    ForMapRows(
        0, edgeRows + envelopeRows,
        [&](int item, int begin, int end) {
            WithChannelCount(m_channels, [&](auto channels) {
                constexpr int C = decltype(channels)::value;
                if (item < edgeRows)
                    GradientRow<C>(edgeFirst + item, begin, end);
                else
                    EnvelopeRow<C>(envelopeFirst + item - edgeRows, begin, end);
            });
        },
        pyramid ? std::function<void()>(buildPyramid) : std::function<void()>());
}

// Edge strength per channel: the larger of a weighted sum of first
// differences across the pixel and a weighted second difference (a Laplacian).
template <int C> void TrellisEngine::GradientRow(int mapRow, int begin, int end)
{
    const int a = m_edgeWeightQ;
    const int aDiagonal = static_cast<int>(static_cast<float>(a) * 0.7f);
    const int b = m_strengthQ;
    const int bDiagonal = static_cast<int>(static_cast<float>(b) * 0.7f);
    const std::uint32_t* above = MapRow(m_rows, mapRow - 1);
    const std::uint32_t* middle = MapRow(m_rows, mapRow);
    const std::uint32_t* below = MapRow(m_rows, mapRow + 1);
    std::uint32_t* out = MapRow(m_edge, mapRow);
    const bool shared = m_params.m_bSharedEdge != 0;

    for (int x = std::max(begin, 1); x < std::min(end, m_width - 1); ++x) {
        std::uint32_t word = 0;
        int strongest = 0;
        for (int c = 0; c < C; ++c) {
            int nw = Channel(above[x - 1], c), n = Channel(above[x], c), ne = Channel(above[x + 1], c);
            int w = Channel(middle[x - 1], c), m = Channel(middle[x], c), e = Channel(middle[x + 1], c);
            int sw = Channel(below[x - 1], c), s = Channel(below[x], c), se = Channel(below[x + 1], c);
            int d1 = a * std::abs(n - s) + a * std::abs(w - e) + aDiagonal * std::abs(nw - se) +
                     aDiagonal * std::abs(ne - sw);
            int d2 =
                std::abs(b * (n + w + e + s) + bDiagonal * (nw + ne + sw + se) - 4 * (b + bDiagonal) * m);
            int strength = std::min(std::max(d1, d2), kQ14Max255);
            strongest = std::max(strongest, strength);
            word += static_cast<std::uint32_t>(strength >> kQ14Shift) << (8 * c);
        }
        if (shared) {
            std::uint32_t value = static_cast<std::uint32_t>(strongest >> kQ14Shift);
            word = 0;
            for (int c = 0; c < C; ++c)
                word |= value << (8 * c);
        }
        out[x] = word;
    }
}

// Lower and upper envelope per channel: the extremes of the 5 x 5
// neighbourhood, each neighbour pulled toward the centre value the more the
// farther away it is (the cone weights).
template <int C> void TrellisEngine::EnvelopeRow(int mapRow, int begin, int end)
{
#if TRELLIS_HAS_AVX2_PATH
    if (m_wideVectors)
        begin = EnvelopeColumnsAvx2<C>(mapRow, begin, end);
#endif
    std::uint32_t* lowerOut = MapRow(m_minEnv, mapRow);
    std::uint32_t* upperOut = MapRow(m_maxEnv, mapRow);
    const NeighbourRows rows = NeighbourRowsOf(mapRow);
    const ConeCell* cells = m_coneCells.data();
    const int cellCount = static_cast<int>(m_coneCells.size());

    for (int x = std::max(begin, 2); x < std::min(end, m_width - 2); ++x) {
        std::uint32_t centre = rows[2][x];
        int base[C], lo[C], hi[C];
        for (int c = 0; c < C; ++c)
            base[c] = lo[c] = hi[c] = Channel(centre, c) << kQ14Shift;
        for (int i = 0; i < cellCount; ++i) {
            std::uint32_t neighbour = rows[cells[i].dy + 2][x + cells[i].dx];
            for (int c = 0; c < C; ++c) {
                int v = Channel(centre, c);
                int t = base[c] + cells[i].weight * (Channel(neighbour, c) - v);
                lo[c] = std::min(lo[c], t);
                hi[c] = std::max(hi[c], t);
            }
        }
        std::uint32_t lower = 0, upper = 0;
        for (int c = 0; c < C; ++c) {
            lower |= static_cast<std::uint32_t>(lo[c] >> kQ14Shift) << (8 * c);
            upper |= static_cast<std::uint32_t>(hi[c] >> kQ14Shift) << (8 * c);
        }
        lowerOut[x] = lower;
        upperOut[x] = upper;
    }
}

#if TRELLIS_HAS_AVX2_PATH
// EnvelopeRow for eight neighbouring pixels at a time, one channel after the
// other: the same integer steps in 32-bit lanes. Answers the first column it
// left for the plain loop.
template <int C> __attribute__((target("avx2"))) int TrellisEngine::EnvelopeColumnsAvx2(int mapRow, int begin, int end)
{
    std::uint32_t* lowerOut = MapRow(m_minEnv, mapRow);
    std::uint32_t* upperOut = MapRow(m_maxEnv, mapRow);
    const NeighbourRows rows = NeighbourRowsOf(mapRow);
    const ConeCell* cells = m_coneCells.data();
    const int cellCount = static_cast<int>(m_coneCells.size());
    const __m256i byteMask = _mm256_set1_epi32(255);

    int x = std::max(begin, 2);
    const int last = std::min(end, m_width - 2);
    for (; x + 8 <= last; x += 8) {
        const __m256i centre = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[2] + x));
        __m256i lower = _mm256_setzero_si256();
        __m256i upper = _mm256_setzero_si256();
        for (int c = 0; c < C; ++c) {
            const __m256i value = _mm256_and_si256(_mm256_srli_epi32(centre, 8 * c), byteMask);
            const __m256i base = _mm256_slli_epi32(value, kQ14Shift);
            __m256i lo = base;
            __m256i hi = base;
            for (int i = 0; i < cellCount; ++i) {
                const __m256i neighbour = _mm256_loadu_si256(
                    reinterpret_cast<const __m256i*>(rows[cells[i].dy + 2] + x + cells[i].dx));
                const __m256i difference =
                    _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(neighbour, 8 * c), byteMask), value);
                const __m256i t =
                    _mm256_add_epi32(base, _mm256_mullo_epi32(_mm256_set1_epi32(cells[i].weight), difference));
                lo = _mm256_min_epi32(lo, t);
                hi = _mm256_max_epi32(hi, t);
            }
            lower = _mm256_or_si256(lower, _mm256_slli_epi32(_mm256_srai_epi32(lo, kQ14Shift), 8 * c));
            upper = _mm256_or_si256(upper, _mm256_slli_epi32(_mm256_srai_epi32(hi, kQ14Shift), 8 * c));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lowerOut + x), lower);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(upperOut + x), upper);
    }
    return x;
}
#endif
