// Anti-aliasing pass (placeholder until the template matcher lands).
#include <cstring>

#include "common/trellis/trellisengine.h"

bool TrellisEngine::EdgeTemplatePass(int mapRow)
{
    std::memcpy(MapRow(m_template, mapRow), MapRow(m_rows, mapRow), sizeof(std::uint32_t) * m_width);
    return !m_params.IsAborted();
}

int TrellisEngine::FirstTemplateRowToRecompute(int firstNewRow) const { return firstNewRow - 2; }
bool TrellisEngine::MatchEdgeTemplate(int, int, int, int, int) { return false; }
int TrellisEngine::CorrelateTemplate(const trellis::EdgeTemplate&, int, int, int) const { return 0; }
