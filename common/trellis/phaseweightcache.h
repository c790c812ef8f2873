#pragma once
// Pair weights of every distinct column phase of a run, refreshed once per
// destination row. Within a row the vertical phase is fixed and columns
// repeat a small set of horizontal phases (four at an exact 4x), so the
// weights are computed once per phase instead of once per pixel.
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
        m_weights.clear();
        if (!m_enabled)
            return;
        m_slot.resize(columnPhases.size());
        for (std::size_t i = 0; i < columnPhases.size(); ++i)
            m_slot[i] = static_cast<int>(std::lower_bound(m_phases.begin(), m_phases.end(), columnPhases[i]) -
                                         m_phases.begin());
        m_weights.reserve(m_phases.size());
    }

    bool Enabled() const { return m_enabled; }

    // Weights for the row whose vertical phase is rowPhase.
    void Fill(const KernelTable& table, int rowPhase)
    {
        m_weights.clear();
        for (int phase : m_phases)
            m_weights.emplace_back(&table[phase * N], &table[rowPhase * N]);
    }

    const BlockWeights<N>& ForColumn(int column) const { return m_weights[m_slot[column]]; }

private:
    bool m_enabled = false;
    std::vector<int> m_phases;  // distinct, ascending
    std::vector<int> m_slot;    // column -> index into m_phases
    std::vector<BlockWeights<N>> m_weights;
};

}  // namespace trellis
