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
    return Conv::template Apply<C, trellis::kBSplineTaps>(m_level[k].data(), levelX, levelY, m_levelWidth[k],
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
            const __m128i level = trellis::lanes::FromSums<C>(trellis::Avx2Convolver::Sums(
                m_level[k].data(), columns.levelX[column], row.levelY[k], m_levelWidth[k],
                row.weights[k][columns.weights.Slot(column)]));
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

// One corner's term: (fx * g.u + fy * g.v) * blend, each product as Mul.
__attribute__((target("avx2"))) inline __m256i Corner(const std::uint32_t* vectorWords, __m256i index,
                                                      __m256i fx, __m256i fy, __m256i blend)
{
    const __m256i word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(vectorWords), index, 4);
    const __m256i offset = _mm256_set1_epi32(kQ14One);
    const __m256i gu = _mm256_sub_epi32(_mm256_and_si256(word, _mm256_set1_epi32(0xFFFF)), offset);
    const __m256i gv = _mm256_sub_epi32(_mm256_srli_epi32(word, 16), offset);
    return Mul(_mm256_add_epi32(Mul(fx, gu), Mul(fy, gv)), blend);
}

__attribute__((target("avx2"))) inline __m256i Load(const int* field)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(field));
}

// What the lattice noise of a row's columns shares: the row's axis.
struct RowAxis {
    __m256i hash, hashNext, fraction, fractionMinusOne, minusFractionMinusOne, curve;
    __attribute__((target("avx2"))) RowAxis(int rowHash, int rowHashNext, int rowFraction, int rowCurve)
        : hash(_mm256_set1_epi32(rowHash)), hashNext(_mm256_set1_epi32(rowHashNext)),
          fraction(_mm256_set1_epi32(rowFraction)),
          fractionMinusOne(_mm256_set1_epi32(rowFraction - kQ14One)),
          minusFractionMinusOne(_mm256_set1_epi32(kQ14One - rowFraction)), curve(_mm256_set1_epi32(rowCurve))
    {}
};

// The lattice noise of eight columns whose axis fields start at the given
// pointers. Every product fits 32 bits (see LatticeNoise), so the low halves
// of the vector products are the scalar products, and the arithmetic shifts
// match the scalar ones: the same values.
__attribute__((target("avx2"))) inline __m256i Columns(const std::uint32_t* vectorWords, const RowAxis& y,
                                                       const int* xHash, const int* xHashNext,
                                                       const int* xFraction, const int* xCurve)
{
    const __m256i hash = Load(xHash), hashNext = Load(xHashNext), fx = Load(xFraction), curve = Load(xCurve);
    const __m256i fx1 = _mm256_sub_epi32(fx, _mm256_set1_epi32(kQ14One));
    const __m256i minusFx1 = _mm256_sub_epi32(_mm256_setzero_si256(), fx1);
    __m256i n = Corner(vectorWords, Combine(hash, y.hash), fx, y.fraction, Mul(fx1, y.fractionMinusOne));
    n = _mm256_add_epi32(n, Corner(vectorWords, Combine(hashNext, y.hash), fx1, y.fraction,
                                   Mul(y.minusFractionMinusOne, curve)));
    n = _mm256_add_epi32(
        n, Corner(vectorWords, Combine(hash, y.hashNext), fx, y.fractionMinusOne, Mul(minusFx1, y.curve)));
    return _mm256_add_epi32(
        n, Corner(vectorWords, Combine(hashNext, y.hashNext), fx1, y.fractionMinusOne, Mul(curve, y.curve)));
}

}  // namespace trellis::noise8

__attribute__((target("avx2"))) inline __m256i TrellisEngine::LatticeNoise8(int k, const NoiseAxis& y,
                                                                            int first) const
{
    const DetailColumns& columns = m_detailColumns[k];
    return trellis::noise8::Columns(m_randomVectorWords.data(),
                                    trellis::noise8::RowAxis(y.hash, y.hashNext, y.fraction, y.curve),
                                    &columns.noiseHash[first], &columns.noiseHashNext[first],
                                    &columns.noiseFraction[first], &columns.noiseCurve[first]);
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
