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

    bool Enabled() const { return m_enabled; }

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
};

}  // namespace trellis
