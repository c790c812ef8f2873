// Artificial detail: gradient noise added to every output pixel, scaled by how
// much fine texture the source has around it at three scales. Flat areas and
// clean strong edges get none; textured areas keep a natural grain when
// enlarged instead of turning waxy.
#include <algorithm>
#include <cstdlib>

#include "common/trellis/trellisavx2.h"
#include "common/trellis/trellisdetailcolumns.h"
#include "common/trellis/trellisdetailpixel.h"
#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisfixed.h"
#include "common/trellis/trellispixel.h"
#include "common/trellis/trellispyramid.h"

using namespace trellis;

namespace {

// Coarse pyramid rows handed to one thread at a time.
constexpr int kPyramidRowChunk = 4;

// a * b >> 14 on 64-bit values.
inline std::int64_t MulQ14(std::int64_t a, std::int64_t b)
{
    return (a * b) >> kQ14Shift;
}

// Multipliers of the lattice hash along x and y.
constexpr int kHashFactorX = 14629;
constexpr int kHashFactorY = 14633;

// The non-negative remainder of value by the vector count.
inline std::int64_t HashResidue(std::int64_t value)
{
    std::int64_t h = value % kRandomVectorCount;
    return h < 0 ? h + kRandomVectorCount : h;
}

inline std::int64_t LatticeHash(std::int64_t ix, std::int64_t iy)
{
    return HashResidue(kHashFactorX * ix + kHashFactorY * iy);
}

// One step over rows begin..end-1 of a level: its means of the finer
// level's 2 x 2 blocks, or the finer level's differences from them.
using PyramidStep = void (*)(int width, int begin, int end, int channels, const std::uint32_t* finer,
                             std::uint32_t* level);

struct PyramidSteps {
    PyramidStep mean = &DownsampleMean2x2;
    PyramidStep difference = &DetailDifference2x2;
};

PyramidSteps ChoosePyramidSteps([[maybe_unused]] bool wideVectors)
{
    PyramidSteps steps;
#if TRELLIS_HAS_AVX2_PATH
    if (wideVectors) {
        steps.mean = &DownsampleMean2x2Avx2;
        steps.difference = &DetailDifference2x2Avx2;
    }
#endif
    return steps;
}

// Calls level(step, k, finer) for the pyramid's steps in their order: means
// first, coarse to fine differences after, so every mean is still there
// when the level below it needs it. Level 0's finer level is `source`.
template <typename Level>
void ForPyramidSteps(bool wideVectors, const std::uint32_t* source, const std::vector<std::uint32_t>* levels,
                     Level&& level)
{
    const PyramidSteps steps = ChoosePyramidSteps(wideVectors);
    level(steps.mean, 0, source);
    level(steps.mean, 1, levels[0].data());
    level(steps.mean, 2, levels[1].data());
    level(steps.difference, 2, levels[1].data());
    level(steps.difference, 1, levels[0].data());
    level(steps.difference, 0, source);
}

}  // namespace

void TrellisEngine::BuildPyramid()
{
    // One step over a whole level, its rows spread over the threads; the
    // levels themselves go one after the other.
    ForPyramidSteps(m_wideVectors, m_interpSrc, m_level.data(),
                    [&](PyramidStep step, int k, const std::uint32_t* finer) {
                        m_workers->ForChunks(m_levelHeight[k], kPyramidRowChunk, [&](int begin, int end) {
                            step(m_levelWidth[k], begin, end, m_channels, finer, m_level[k].data());
                        });
                    });
}

void TrellisEngine::BuildPyramidOnThisThread()
{
    ForPyramidSteps(m_wideVectors, m_interpSrc, m_level.data(),
                    [&](PyramidStep step, int k, const std::uint32_t* finer) {
                        step(m_levelWidth[k], 0, m_levelHeight[k], m_channels, finer, m_level[k].data());
                    });
}

// Gradient noise on a lattice of Q14 units: each lattice corner has a random
// unit vector; the value is 0 on the corners and blends the corners' slopes
// across the cell (linearly for the near corner, along the S-curve for the
// far ones).
int TrellisEngine::LatticeNoise(std::int64_t x, std::int64_t y) const
{
    const std::int64_t ix = x >> kQ14Shift, iy = y >> kQ14Shift;
    const std::int64_t fx = x & (kQ14One - 1), fy = y & (kQ14One - 1);
    const std::int64_t fx1 = fx - kQ14One, fy1 = fy - kQ14One;
    const RandomVector& g00 = m_randomVectors[LatticeHash(ix, iy)];
    const RandomVector& g10 = m_randomVectors[LatticeHash(ix + 1, iy)];
    const RandomVector& g01 = m_randomVectors[LatticeHash(ix, iy + 1)];
    const RandomVector& g11 = m_randomVectors[LatticeHash(ix + 1, iy + 1)];
    const int curveShift = kQ14Shift - m_bits;
    const std::int64_t sx = m_raisedSine[fx >> curveShift];
    const std::int64_t sy = m_raisedSine[fy >> curveShift];

    std::int64_t n = 0;
    n += MulQ14(MulQ14(fx, g00.u) + MulQ14(fy, g00.v), MulQ14(fx1, fy1));
    n += MulQ14(MulQ14(fx1, g10.u) + MulQ14(fy, g10.v), MulQ14(-fy1, sx));
    n += MulQ14(MulQ14(fx, g01.u) + MulQ14(fy1, g01.v), MulQ14(-fx1, sy));
    n += MulQ14(MulQ14(fx1, g11.u) + MulQ14(fy1, g11.v), MulQ14(sx, sy));
    return static_cast<int>(n);
}

TrellisEngine::NoiseAxis TrellisEngine::MakeNoiseAxis(std::int64_t coordinate, int hashFactor) const
{
    const std::int64_t cell = coordinate >> kQ14Shift;
    NoiseAxis axis;
    axis.hash = static_cast<int>(HashResidue(hashFactor * cell));
    axis.hashNext = static_cast<int>(HashResidue(hashFactor * (cell + 1)));
    axis.fraction = static_cast<int>(coordinate & (kQ14One - 1));
    axis.fractionMinusOne = axis.fraction - kQ14One;
    axis.curve = m_raisedSine[axis.fraction >> (kQ14Shift - m_bits)];
    return axis;
}

std::uint32_t TrellisEngine::AddArtificialDetail(std::uint32_t pixel, std::int64_t x, std::int64_t y,
                                                 int sharedAmplitude) const
{
    // Position relative to the window; 64 bits, since the product with a
    // level width outgrows 32 bits on ordinary photos.
    const std::int64_t xr = x - (static_cast<std::int64_t>(m_originX) << m_bits);
    const std::int64_t yr = y - (static_cast<std::int64_t>(m_view.ringTop) << m_bits);
    std::uint32_t levels[3];
    int noise[3];
    for (int k = 0; k < 3; ++k) {
        const std::int64_t ux = LevelPosition(xr, k);
        const std::int64_t uy = LevelPosition(yr, k);
        const BlockWeights<kBSplineTaps> weights(&m_bspline[(ux & m_phaseMask) * kBSplineTaps],
                                                 &m_bspline[(uy & m_phaseMask) * kBSplineTaps]);
        const int lx = static_cast<int>(ux >> m_bits) - 1, ly = static_cast<int>(uy >> m_bits) - 1;
        levels[k] = WithChannelCount(m_channels, [&](auto channels) {
            return SampleLevel<BaselineConvolver, decltype(channels)::value>(k, lx, ly, weights);
        });
        noise[k] = LatticeNoise(NoiseCoordinate(m_noiseRatioX, x, k), NoiseCoordinate(m_noiseRatioY, y, k));
    }
    return WithChannelCount(m_channels, [&](auto channels) {
        return FinishDetail<decltype(channels)::value>(pixel, levels, noise, sharedAmplitude);
    });
}

void TrellisEngine::PlanDetailColumns()
{
    // The column form multiplies doubled taps as 16-bit numbers and sums
    // shared * amount in 32 bits; both must stay exact.
    const bool tapsFit = std::all_of(m_bspline.begin(), m_bspline.end(), columns8::DoubledTapFits);
    const bool amountFits =
        m_params.m_detail >= -kWideDetailAmountLimit && m_params.m_detail <= kWideDetailAmountLimit;
    m_detailColumnsWide = m_wideVectors && tapsFit && amountFits && m_levelWidth[2] >= 8;
#if TRELLIS_HAS_AVX2_PATH
    m_randomVectorWords.clear();
    for (const RandomVector& vector : m_randomVectors)
        m_randomVectorWords.push_back(noise8::VectorWord(vector));
#endif
}

void TrellisEngine::PlanDetailColumns(int k)
{
    const std::size_t count = m_columnX.size();
    DetailColumns& columns = m_detailColumns[k];
    columns.levelX.resize(count);
    for (auto* field :
         {&columns.noiseHash, &columns.noiseHashNext, &columns.noiseFraction, &columns.noiseCurve})
        field->resize(count);
    for (auto& pairs : columns.doubledTapPairs)
        pairs.assign(m_detailColumnsWide ? count : 0, 0);
    std::vector<int> phases(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t x = m_columnX[i];
        const std::int64_t ux = LevelPosition(x - (static_cast<std::int64_t>(m_originX) << m_bits), k);
        columns.levelX[i] = static_cast<int>(ux >> m_bits) - 1;
        phases[i] = static_cast<int>(ux & m_phaseMask);
        if (m_detailColumnsWide) {
            const std::int32_t* taps = &m_bspline[static_cast<std::size_t>(phases[i]) * kBSplineTaps];
            for (int p = 0; p < 2; ++p)
                columns.doubledTapPairs[p][i] = columns8::DoubledTapPair(taps[2 * p], taps[2 * p + 1]);
        }
        const NoiseAxis axis = MakeNoiseAxis(NoiseCoordinate(m_noiseRatioX, x, k), kHashFactorX);
        columns.noiseHash[i] = axis.hash;
        columns.noiseHashNext[i] = axis.hashNext;
        columns.noiseFraction[i] = axis.fraction;
        columns.noiseCurve[i] = axis.curve;
    }
    columns.weights.Plan(phases);
}

bool TrellisEngine::PrepareDetailRow(std::int64_t y, DetailRow& row, DetailWeights& weights) const
{
    const bool shared = std::all_of(m_detailColumns.begin(), m_detailColumns.end(),
                                    [](const DetailColumns& columns) { return columns.weights.Enabled(); });
    if (!shared && !m_detailColumnsWide)
        return false;
    const std::int64_t yr = y - (static_cast<std::int64_t>(m_view.ringTop) << m_bits);
    for (int k = 0; k < 3; ++k) {
        const std::int64_t uy = LevelPosition(yr, k);
        const int phase = static_cast<int>(uy & m_phaseMask);
        row.levelY[k] = static_cast<int>(uy >> m_bits) - 1;
        row.noiseY[k] = MakeNoiseAxis(NoiseCoordinate(m_noiseRatioY, y, k), kHashFactorY);
        row.weights[k] = nullptr;
        if (shared) {
            m_detailColumns[k].weights.Fill(m_bspline, phase, weights[k]);
            row.weights[k] = weights[k].data();
        }
        const std::int32_t* taps = &m_bspline[static_cast<std::size_t>(phase) * kBSplineTaps];
        for (int j = 0; j < kBSplineTaps; ++j)
            row.doubledRowTaps[k][j] = columns8::DoubledTapPair(taps[j], taps[j]);
    }
    return true;
}
