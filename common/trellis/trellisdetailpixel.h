#pragma once
// The per-pixel part of the artificial detail, inline so that the row loops
// (plain and AVX2) compile it into their column loops.
#include <algorithm>
#include <cstdint>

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
    std::int64_t amplitude[C];
    std::int64_t sum[C] = {};
    for (int k = 0; k < 3; ++k) {
        std::int64_t shared = 0;
        for (int c = 0; c < C; ++c) {
            amplitude[c] = 64 * trellis::Channel(levels[k], c);
            shared += amplitude[c];
        }
        if (sharedAmplitude != 0)
            for (int c = 0; c < C; ++c)
                amplitude[c] = shared >> 2;
        for (int c = 0; c < C; ++c)
            sum[c] += (2 * static_cast<std::int64_t>(noise[k]) * amplitude[c]) >> trellis::kQ14Shift;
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
inline std::uint32_t TrellisEngine::AddDetailFromTables(std::uint32_t pixel, int column,
                                                        const DetailRow& row) const
{
    std::uint32_t levels[3];
    int noise[3];
    bool anyDetail = false;
    for (int k = 0; k < 3; ++k) {
        const DetailColumns& columns = m_detailColumns[k];
        levels[k] =
            SampleLevel<Conv, C>(k, columns.levelX[column], row.levelY[k], row.weights[k][columns.weights.Slot(column)]);
        // A level without texture here adds exactly nothing, whatever its noise.
        noise[k] = levels[k] != 0 ? LatticeNoise(columns.noiseX[column], row.noiseY[k]) : 0;
        anyDetail = anyDetail || levels[k] != 0;
    }
    return anyDetail ? FinishDetail<C>(pixel, levels, noise, 1) : pixel;
}
