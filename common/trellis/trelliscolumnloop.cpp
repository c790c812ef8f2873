// Which column loop a run uses. The loops are compiled in pieces beside
// this file (see trelliscolumnloop.h); it only takes their addresses.
#include <algorithm>
#include <cstdint>

#include "common/trellis/trellisavx2.h"
#include "common/trellis/trellisengine.h"

TrellisEngine::RowGroupProducer TrellisEngine::ChooseRowGroupProducer(int mode) const
{
#if TRELLIS_HAS_AVX2_PATH
    // Rows share their unpacked pixels only in the eight-column loop.
    if (mode != kTrellisAdaptive || !m_wideVectors || !m_allowRowGroups || !m_allowWeightCache ||
        !m_smoothWeights.HasColumnTaps())
        return nullptr;
#define TRELLIS_ROW(C)                                                                                       \
    {                                                                                                        \
        &TrellisEngine::ProduceRowGroupAvx2<C, false>, &TrellisEngine::ProduceRowGroupAvx2<C, true>          \
    }
    static constexpr RowGroupProducer wide[4][2] = {TRELLIS_ROW(1), TRELLIS_ROW(2), TRELLIS_ROW(3),
                                                    TRELLIS_ROW(4)};
#undef TRELLIS_ROW
    return wide[m_channels - 1][m_params.m_detail != 0 ? 1 : 0];
#else
    (void)mode;
    return nullptr;
#endif
}

int TrellisEngine::RowGroupEnd(int r, int end) const
{
    const std::int64_t yi = RowY(r) >> m_bits;
    const int last = std::min(end, r + kMaxGroupRows);
    int next = r + 1;
    while (next < last && (RowY(next) >> m_bits) == yi)
        ++next;
    return next;
}

TrellisEngine::ColumnProducer TrellisEngine::ChooseColumnProducer(int mode) const
{
    // One specialised column loop per mode, channel count and detail switch,
    // so the per-pixel path has no indirect calls and fixed channel loops.
#define TRELLIS_ROW(F, M, C) {&TrellisEngine::F<M, C, false>, &TrellisEngine::F<M, C, true>}
#define TRELLIS_MODE(F, M) {TRELLIS_ROW(F, M, 1), TRELLIS_ROW(F, M, 2), TRELLIS_ROW(F, M, 3), TRELLIS_ROW(F, M, 4)}
#define TRELLIS_TABLE(F)                                                                                     \
    {                                                                                                        \
        TRELLIS_MODE(F, kTrellisNearest), TRELLIS_MODE(F, kTrellisCubic), TRELLIS_MODE(F, kTrellisBSpline),  \
            TRELLIS_MODE(F, kTrellisLanczos), TRELLIS_MODE(F, kTrellisAdaptive)                              \
    }
    const int detail = m_params.m_detail != 0 ? 1 : 0;
#if TRELLIS_HAS_AVX2_PATH
    static constexpr ColumnProducer wide[5][4][2] = TRELLIS_TABLE(ProduceColumnsAvx2);
    if (m_wideVectors)
        return wide[mode][m_channels - 1][detail];
#endif
    static constexpr ColumnProducer baseline[5][4][2] = TRELLIS_TABLE(ProduceColumnsBaseline);
    return baseline[mode][m_channels - 1][detail];
#undef TRELLIS_TABLE
#undef TRELLIS_MODE
#undef TRELLIS_ROW
}
