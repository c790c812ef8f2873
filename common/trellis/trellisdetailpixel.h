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

// One corner's term: (fx * g.u + fy * g.v) * blend, each product as Mul.
__attribute__((target("avx2"))) inline __m256i Corner(const RandomVector* vectors, __m256i index, __m256i fx,
                                                      __m256i fy, __m256i blend)
{
    // A vector is a (u, v) pair of ints: u of vector i is int 2i, v is 2i + 1.
    const int* u = &vectors[0].u;
    const __m256i uIndex = _mm256_add_epi32(index, index);
    const __m256i gu = _mm256_i32gather_epi32(u, uIndex, 4);
    const __m256i gv = _mm256_i32gather_epi32(u + 1, uIndex, 4);
    return Mul(_mm256_add_epi32(Mul(fx, gu), Mul(fy, gv)), blend);
}

__attribute__((target("avx2"))) inline __m256i Load(const std::vector<int>& field, int first)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(field.data() + first));
}

}  // namespace trellis::noise8

// Eight columns at a time. Every product fits 32 bits (see LatticeNoise), so
// the low halves of the vector products are the scalar products, and the
// arithmetic shifts match the scalar ones: the same values.
__attribute__((target("avx2"))) inline void TrellisEngine::LatticeNoiseColumnsAvx2(int k, const NoiseAxis& y,
                                                                                  int first, int count,
                                                                                  int* noise) const
{
    using namespace trellis::noise8;
    const DetailColumns& columns = m_detailColumns[k];
    const trellis::RandomVector* vectors = m_randomVectors.data();
    const __m256i yHash = _mm256_set1_epi32(y.hash);
    const __m256i yHashNext = _mm256_set1_epi32(y.hashNext);
    const __m256i fy = _mm256_set1_epi32(y.fraction);
    const __m256i fy1 = _mm256_set1_epi32(y.fractionMinusOne);
    const __m256i minusFy1 = _mm256_set1_epi32(-y.fractionMinusOne);
    const __m256i yCurve = _mm256_set1_epi32(y.curve);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i xHash = Load(columns.noiseHash, first + i);
        const __m256i xHashNext = Load(columns.noiseHashNext, first + i);
        const __m256i fx = Load(columns.noiseFraction, first + i);
        const __m256i xCurve = Load(columns.noiseCurve, first + i);
        const __m256i fx1 = _mm256_sub_epi32(fx, _mm256_set1_epi32(trellis::kQ14One));
        const __m256i minusFx1 = _mm256_sub_epi32(_mm256_setzero_si256(), fx1);
        __m256i n = Corner(vectors, Combine(xHash, yHash), fx, fy, Mul(fx1, fy1));
        n = _mm256_add_epi32(n, Corner(vectors, Combine(xHashNext, yHash), fx1, fy, Mul(minusFy1, xCurve)));
        n = _mm256_add_epi32(n, Corner(vectors, Combine(xHash, yHashNext), fx, fy1, Mul(minusFx1, yCurve)));
        n = _mm256_add_epi32(n, Corner(vectors, Combine(xHashNext, yHashNext), fx1, fy1, Mul(xCurve, yCurve)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(noise + i), n);
    }
    LatticeNoiseColumns(k, y, first + i, count - i, noise + i);
}
#endif
