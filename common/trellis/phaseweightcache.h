#pragma once
// Pair weights of every distinct column phase of a run, computed once per
// destination row. Within a row the vertical phase is fixed and columns
// repeat a small set of horizontal phases (four at an exact 4x), so the
// weights are computed once per phase instead of once per pixel.
//
// The plan (which column has which phase) is made once per run and shared;
// the weights of one row are filled into a vector the caller owns, so
// threads working on different rows each keep their own.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/trellis/trelliskernels.h"
#include "common/trellis/trellispixel.h"

namespace trellis {

template <int N> class PhaseWeightCache {
public:
    // Records the phase of every column. The cache stays off when phases
    // hardly repeat, where it would only cost memory.
    void Plan(const std::vector<int>& columnPhases)
    {
        m_phases = columnPhases;
        std::sort(m_phases.begin(), m_phases.end());
        m_phases.erase(std::unique(m_phases.begin(), m_phases.end()), m_phases.end());
        m_enabled = !columnPhases.empty() && m_phases.size() * 4 <= columnPhases.size();
        m_slot.clear();
        if (!m_enabled)
            return;
        m_slot.resize(columnPhases.size());
        for (std::size_t i = 0; i < columnPhases.size(); ++i)
            m_slot[i] = static_cast<int>(std::lower_bound(m_phases.begin(), m_phases.end(), columnPhases[i]) -
                                         m_phases.begin());
    }

    // The same, and also keeps the taps of every column's phase in `table`,
    // for code that forms the weights of many columns at once.
    void Plan(const std::vector<int>& columnPhases, const KernelTable& table)
    {
        Plan(columnPhases);
        m_columns = static_cast<int>(columnPhases.size());
        m_columnTaps.resize(columnPhases.size() * N);
        for (int t = 0; t < N; ++t)
            for (int i = 0; i < m_columns; ++i)
                m_columnTaps[static_cast<std::size_t>(t) * m_columns + i] = table[columnPhases[i] * N + t];
    }

    bool Enabled() const { return m_enabled; }

    // Whether the column taps were kept, and tap t of every column (tap by
    // tap, so the taps of neighbouring columns lie side by side).
    bool HasColumnTaps() const { return !m_columnTaps.empty(); }
    const std::int32_t* ColumnTaps(int t) const
    {
        return m_columnTaps.data() + static_cast<std::size_t>(t) * m_columns;
    }

    // Fills `weights` for the row whose vertical phase is rowPhase: entry
    // Slot(column) holds the weights of that column. Reusing the vector keeps
    // its memory, so only a run's first rows allocate.
    void Fill(const KernelTable& table, int rowPhase, std::vector<BlockWeights<N>>& weights) const
    {
        weights.clear();
        weights.reserve(m_phases.size());
        for (int phase : m_phases)
            weights.emplace_back(&table[phase * N], &table[rowPhase * N]);
    }

    int Slot(int column) const { return m_slot[column]; }
    // The slots of every column, for loading several at once.
    const int* Slots() const { return m_slot.data(); }
    // How many weight blocks Fill makes per row.
    int SlotCount() const { return static_cast<int>(m_phases.size()); }

private:
    bool m_enabled = false;
    std::vector<int> m_phases;  // distinct, ascending
    std::vector<int> m_slot;    // column -> index into m_phases
    int m_columns = 0;
    std::vector<std::int32_t> m_columnTaps;  // N rows of m_columns taps
};

}  // namespace trellis
