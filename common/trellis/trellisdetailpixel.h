#pragma once
// The per-pixel part of the artificial detail, inline so that the row loops
// (plain and AVX2) compile it into their column loops.
#include <algorithm>
#include <cstdint>

#include "common/trellis/trellisavx2.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisfixed.h"
#include "common/trellis/trellispixel.h"

namespace trellis {

// Residues add like the numbers they stand for: the hash of a corner is the
// sum of its axes' residues, less the count once when it reaches it.
inline int CombineResidues(int a, int b)
{
    const int sum = a + b;
    return sum >= kRandomVectorCount ? sum - kRandomVectorCount : sum;
}

}  // namespace trellis

// The same terms as LatticeNoise(x, y), with everything that depends
// on one coordinate alone taken from the axes. Every intermediate fits 32 bits.
inline int TrellisEngine::LatticeNoise(const NoiseAxis& x, const NoiseAxis& y) const
{
    const trellis::RandomVector& g00 = m_randomVectors[trellis::CombineResidues(x.hash, y.hash)];
    const trellis::RandomVector& g10 = m_randomVectors[trellis::CombineResidues(x.hashNext, y.hash)];
    const trellis::RandomVector& g01 = m_randomVectors[trellis::CombineResidues(x.hash, y.hashNext)];
    const trellis::RandomVector& g11 = m_randomVectors[trellis::CombineResidues(x.hashNext, y.hashNext)];
    const int fx = x.fraction, fy = y.fraction, fx1 = x.fractionMinusOne, fy1 = y.fractionMinusOne;
    auto mul = [](int a, int b) { return (a * b) >> trellis::kQ14Shift; };

    int n = 0;
    n += mul(mul(fx, g00.u) + mul(fy, g00.v), mul(fx1, fy1));
    n += mul(mul(fx1, g10.u) + mul(fy, g10.v), mul(-fy1, x.curve));
    n += mul(mul(fx, g01.u) + mul(fy1, g01.v), mul(-fx1, y.curve));
    n += mul(mul(fx1, g11.u) + mul(fy1, g11.v), mul(x.curve, y.curve));
    return n;
}

template <class Conv, int C>
inline std::uint32_t
TrellisEngine::SampleLevel(int k, int levelX, int levelY,
                           const trellis::BlockWeights<trellis::kBSplineTaps>& weights) const
{
    return Conv::template Apply<C, trellis::kBSplineTaps>(m_view.level[k], levelX, levelY, m_levelWidth[k],
                                                          weights);
}

template <int C>
inline std::uint32_t TrellisEngine::FinishDetail(std::uint32_t pixel, const std::uint32_t* levels,
                                                 const int* noise, int sharedAmplitude) const
{
    std::int64_t sum[C] = {};
    if (sharedAmplitude != 0) {
        // Every channel takes a quarter of the level's summed amplitude, so
        // every channel gets the same sum.
        std::int64_t shared = 0;
        for (int k = 0; k < 3; ++k) {
            std::int64_t levelTotal = 0;
            for (int c = 0; c < C; ++c)
                levelTotal += 64 * trellis::Channel(levels[k], c);
            shared += (2 * static_cast<std::int64_t>(noise[k]) * (levelTotal >> 2)) >> trellis::kQ14Shift;
        }
        for (int c = 0; c < C; ++c)
            sum[c] = shared;
    } else {
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < C; ++c) {
                const std::int64_t amplitude = 64 * trellis::Channel(levels[k], c);
                sum[c] += (2 * static_cast<std::int64_t>(noise[k]) * amplitude) >> trellis::kQ14Shift;
            }
    }

    std::uint32_t result = pixel;
    for (int c = 0; c < C; ++c) {
        std::int64_t value = ((static_cast<std::int64_t>(trellis::Channel(pixel, c)) << trellis::kQ14Shift) +
                              sum[c] * m_params.m_detail) >>
                             trellis::kQ14Shift;
        int clamped = static_cast<int>(std::clamp<std::int64_t>(value, 0, 255));
        result = (result & ~(255u << (8 * c))) | (static_cast<std::uint32_t>(clamped) << (8 * c));
    }
    return result;
}

template <class Conv, int C>
inline std::uint32_t TrellisEngine::AddDetailFromTables(std::uint32_t pixel, int column, const DetailRow& row,
                                                        const int* noise) const
{
#if TRELLIS_HAS_AVX2_PATH
    if constexpr (Conv::kWide && C > 1) {
        // FinishDetail with a shared amplitude, the levels kept as lanes.
        std::int64_t shared = 0;
        bool anyDetail = false;
        for (int k = 0; k < 3; ++k) {
            const DetailColumns& columns = m_detailColumns[k];
            const __m128i level = trellis::lanes::FromSums<C>(
                trellis::Avx2Convolver::Sums(m_view.level[k], columns.levelX[column], row.levelY[k],
                                             m_levelWidth[k], row.weights[k][columns.weights.Slot(column)]));
            const std::int64_t levelTotal = 64 * static_cast<std::int64_t>(trellis::lanes::Sum(level));
            // A level without texture here adds exactly nothing, whatever its noise.
            if (levelTotal != 0) {
                shared += (2 * static_cast<std::int64_t>(noise[k]) * (levelTotal >> 2)) >> trellis::kQ14Shift;
                anyDetail = true;
            }
        }
        if (!anyDetail)
            return pixel;
        // (channel << 14 + shared * amount) >> 14 is channel + (shared * amount) >> 14; a
        // change beyond +-1024 clamps the same way as the exact one.
        const std::int64_t change =
            std::clamp<std::int64_t>((shared * m_params.m_detail) >> trellis::kQ14Shift, -1024, 1024);
        return trellis::lanes::AddToChannels<C>(pixel, static_cast<int>(change));
    }
#endif
    std::uint32_t levels[3];
    int levelNoise[3];
    bool anyDetail = false;
    for (int k = 0; k < 3; ++k) {
        const DetailColumns& columns = m_detailColumns[k];
        levels[k] = SampleLevel<Conv, C>(k, columns.levelX[column], row.levelY[k],
                                         row.weights[k][columns.weights.Slot(column)]);
        // A level without texture here adds exactly nothing, whatever its noise.
        levelNoise[k] = levels[k] != 0 ? noise[k] : 0;
        anyDetail = anyDetail || levels[k] != 0;
    }
    return anyDetail ? FinishDetail<C>(pixel, levels, levelNoise, 1) : pixel;
}

inline void TrellisEngine::LatticeNoiseColumns(int k, const NoiseAxis& y, int first, int count, int* noise) const
{
    const DetailColumns& columns = m_detailColumns[k];
    for (int i = 0; i < count; ++i)
        noise[i] = LatticeNoise(columns.NoiseAt(first + i), y);
}

#if TRELLIS_HAS_AVX2_PATH
namespace trellis::noise8 {

// Residue sums, as CombineResidues.
__attribute__((target("avx2"))) inline __m256i Combine(__m256i a, __m256i b)
{
    const __m256i sum = _mm256_add_epi32(a, b);
    const __m256i tooLarge = _mm256_cmpgt_epi32(sum, _mm256_set1_epi32(kRandomVectorCount - 1));
    return _mm256_sub_epi32(sum, _mm256_and_si256(tooLarge, _mm256_set1_epi32(kRandomVectorCount)));
}

// (a * b) >> 14 per lane.
__attribute__((target("avx2"))) inline __m256i Mul(__m256i a, __m256i b)
{
    return _mm256_srai_epi32(_mm256_mullo_epi32(a, b), kQ14Shift);
}

// A random vector as one word for gathers: u + 2^14 in the low 16 bits and
// v + 2^14 in the high ones. Unit vectors of length 2^14 have components
// within -2^14..2^14, so both fit.
inline std::uint32_t VectorWord(const RandomVector& vector)
{
    return static_cast<std::uint32_t>(vector.u + kQ14One) | static_cast<std::uint32_t>(vector.v + kQ14One)
                                                                << 16;
}

__attribute__((target("avx2"))) inline __m256i Load(const int* field)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(field));
}

// The lattice noise of eight columns, for any rows.
//
// A row's noise has four corner terms (fx * g.u + fy * g.v) * blend, each
// product as Mul, g being the random vector of a corner: the column's own
// lattice column or the next one, on the row's own lattice row or the next
// one. The vectors of one lattice row and their x products belong to the
// lattice row alone, and rows of one source row mostly share lattice rows
// (the next row of one is the own row of another, or both are the same), so
// each lattice row's vectors are fetched once for all of them.
//
// Every product fits 32 bits (see LatticeNoise), so the low halves of the
// vector products are the scalar products, and the arithmetic shifts match
// the scalar ones: the same values.
class ColumnNoise {
public:
    // The columns whose axis fields start at the given pointers. Rows come in
    // order, so a row needs at most one lattice row that the row before did
    // not; three kept lines cover the two of the row before.
    static constexpr int kMaxLines = 3;

    __attribute__((target("avx2"))) ColumnNoise(const std::uint32_t* vectorWords, const int* xHash,
                                                const int* xHashNext, const int* xFraction, const int* xCurve)
        : m_vectorWords(vectorWords), m_hash(Load(xHash)), m_hashNext(Load(xHashNext)),
          m_fraction(Load(xFraction)), m_fractionMinusOne(_mm256_sub_epi32(m_fraction, _mm256_set1_epi32(kQ14One))),
          m_curve(Load(xCurve))
    {}

    // The noise of the row whose axis has these fields.
    __attribute__((target("avx2"))) __m256i Row(int hash, int hashNext, int fraction, int curve)
    {
        const __m256i fy = _mm256_set1_epi32(fraction);
        const __m256i fy1 = _mm256_set1_epi32(fraction - kQ14One);
        const __m256i sy = _mm256_set1_epi32(curve);
        const __m256i minusFy1 = _mm256_set1_epi32(kQ14One - fraction);
        const __m256i minusFx1 = _mm256_sub_epi32(_mm256_setzero_si256(), m_fractionMinusOne);
        const Line& own = LineOf(hash);
        __m256i n = Term(own.own, own.ownV, fy, Mul(m_fractionMinusOne, fy1));
        n = _mm256_add_epi32(n, Term(own.next, own.nextV, fy, Mul(minusFy1, m_curve)));
        const Line& next = LineOf(hashNext);
        n = _mm256_add_epi32(n, Term(next.own, next.ownV, fy1, Mul(minusFx1, sy)));
        return _mm256_add_epi32(n, Term(next.next, next.nextV, fy1, Mul(m_curve, sy)));
    }

private:
    // One lattice row under the eight columns: for the column's own lattice
    // column and the next, fx * g.u (fx - 1 for the next) and g.v.
    struct Line {
        __m256i own, ownV, next, nextV;
    };

    // A corner's term from its line's x product and g.v.
    __attribute__((target("avx2"))) static __m256i Term(__m256i xProduct, __m256i gv, __m256i fy, __m256i blend)
    {
        return Mul(_mm256_add_epi32(xProduct, Mul(fy, gv)), blend);
    }

    // The vectors at the columns' lattice column (hash) on the lattice row
    // with hash `rowHash`: fx * g.u and g.v.
    __attribute__((target("avx2"))) void Fetch(__m256i columnHash, __m256i fx, __m256i rowHash, __m256i& xProduct,
                                               __m256i& gv) const
    {
        const __m256i word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(m_vectorWords),
                                                    Combine(columnHash, rowHash), 4);
        const __m256i offset = _mm256_set1_epi32(kQ14One);
        const __m256i gu = _mm256_sub_epi32(_mm256_and_si256(word, _mm256_set1_epi32(0xFFFF)), offset);
        gv = _mm256_sub_epi32(_mm256_srli_epi32(word, 16), offset);
        xProduct = Mul(fx, gu);
    }

    __attribute__((target("avx2"))) const Line& LineOf(int rowHash)
    {
        for (int i = 0; i < kMaxLines; ++i)
            if (m_lineHash[i] == rowHash)
                return m_lines[i];
        // The line fetched longest ago is the one to give up.
        const int slot = m_replace;
        m_replace = slot + 1 < kMaxLines ? slot + 1 : 0;
        Line& line = m_lines[slot];
        const __m256i hash = _mm256_set1_epi32(rowHash);
        Fetch(m_hash, m_fraction, hash, line.own, line.ownV);
        Fetch(m_hashNext, m_fractionMinusOne, hash, line.next, line.nextV);
        m_lineHash[slot] = rowHash;
        return line;
    }

    const std::uint32_t* m_vectorWords;
    __m256i m_hash, m_hashNext, m_fraction, m_fractionMinusOne, m_curve;
    Line m_lines[kMaxLines];
    // Hashes are residues, never negative: -1 marks an empty slot.
    int m_lineHash[kMaxLines] = {-1, -1, -1};
    int m_replace = 0;
};

}  // namespace trellis::noise8

__attribute__((target("avx2"))) inline __m256i TrellisEngine::LatticeNoise8(int k, const NoiseAxis& y,
                                                                            int first) const
{
    return DetailNoise8(k, first).Row(y.hash, y.hashNext, y.fraction, y.curve);
}

__attribute__((target("avx2"))) inline trellis::noise8::ColumnNoise TrellisEngine::DetailNoise8(int k,
                                                                                            int first) const
{
    const DetailColumns& columns = m_detailColumns[k];
    return trellis::noise8::ColumnNoise(m_randomVectorWords.data(), &columns.noiseHash[first],
                                        &columns.noiseHashNext[first], &columns.noiseFraction[first],
                                        &columns.noiseCurve[first]);
}

// Eight columns at a time, the rest one by one.
__attribute__((target("avx2"))) inline void TrellisEngine::LatticeNoiseColumnsAvx2(int k, const NoiseAxis& y,
                                                                                  int first, int count,
                                                                                  int* noise) const
{
    int i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(noise + i), LatticeNoise8(k, y, first + i));
    LatticeNoiseColumns(k, y, first + i, count - i, noise + i);
}
#endif
