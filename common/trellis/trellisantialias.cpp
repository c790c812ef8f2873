// Anti-aliasing pass: strong edge pixels that sit on a staircase are replaced
// by a weighted average across the edge, so enlarged diagonals come out
// smooth instead of stepped.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "common/trellis/trellisengine.h"
#include "common/trellis/trellisfixed.h"

using namespace trellis;

namespace {

// Pixels with a weaker edge than this are never tested against templates.
constexpr int kMinTemplateEdge = 17;
// The taller templates reach this many rows below their anchor.
constexpr int kTemplateReachBelow = kMaxRunLength - 1;

}  // namespace

bool TrellisEngine::EdgeTemplatePass(int first, int last)
{
    // Asked once per call, in the run's own thread: callers pass as many rows
    // as keep the threads busy for a short while.
    if (m_params.IsAborted())
        return false;
    ForMapRows(first, last, [&](int row, int begin, int end) { TemplateColumns(row, begin, end); });
    return true;
}

// Each column reads the source rows around it and writes only its own
// template and edge words, so columns can be done in any order.
void TrellisEngine::TemplateColumns(int mapRow, int begin, int end)
{
    const std::uint32_t* source = MapRow(m_rows, mapRow);
    std::uint32_t* edges = MapRow(m_edge, mapRow);
    std::uint32_t* out = MapRow(m_template, mapRow);

    for (int x = begin; x < end; ++x) {
        std::uint32_t word = 0;
        std::uint32_t edgeWord = edges[x];
        for (int c = 0; c < m_channels; ++c) {
            int value = Channel(source[x], c);
            if (Channel(edgeWord, c) >= kMinTemplateEdge) {
                // Longest runs first; the first size with any match decides,
                // and within it the strongest correlation (first on ties).
                int bestSize = -1, bestIndex = -1, bestCorrelation = -1;
                for (int s = kTemplateSizes - 1; s >= 0 && bestSize < 0; --s) {
                    const EdgeTemplateSize& size = m_templates.sizes[s];
                    for (int index = 0; index < size.count; ++index) {
                        if (!TemplateFits(size.pattern[index], x, mapRow) ||
                            !ProbeAllows(m_probes[s][index], source + x, c) ||
                            !MatchEdgeTemplate(s, index, c, x, mapRow))
                            continue;
                        int correlation = std::abs(CorrelateTemplate(size.pattern[index], c, x, mapRow));
                        if (correlation > bestCorrelation) {
                            bestCorrelation = correlation;
                            bestIndex = index;
                            bestSize = s;
                        }
                    }
                }
                // Too little contrast across the step: leave the pixel alone.
                if (bestSize >= 0 && (m_templates.sizes[bestSize].threshold >> 4) < bestCorrelation) {
                    value =
                        CorrelateTemplate(m_templates.sizes[bestSize].weight[bestIndex], c, x, mapRow) / 512;
                    edgeWord |= 255u << (8 * c);
                }
            }
            word |= static_cast<std::uint32_t>(value & 255) << (8 * c);
        }
        edges[x] = edgeWord;
        out[x] = word;
    }
}

// The neighbourhood under the template is reduced to dark (0), middle (128)
// and bright (255) around its own mean, so the match does not depend on the
// edge's contrast; a match must reproduce the template's perfect score.
bool TrellisEngine::MatchEdgeTemplate(int s, int index, int c, int x, int y) const
{
    const EdgeTemplate& t = m_templates.sizes[s].pattern[index];
    if (!TemplateFits(t, x, y))
        return false;

    // Binarised neighbourhood; on the stack, since threads match at once.
    std::array<int, kMaxTemplateCells> scratch;
    int* window = scratch.data();
    int sum = 0, lowest = 255, highest = 0;
    for (int ty = 0; ty < t.height; ++ty) {
        const std::uint32_t* row = MapRow(m_rows, y - t.anchorY + ty) + (x - t.anchorX);
        for (int tx = 0; tx < t.width; ++tx) {
            int v = Channel(row[tx], c);
            window[ty * t.width + tx] = v;
            sum += v;
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    const int cells = t.width * t.height;
    const int mean = sum / cells;
    const int darkBelow = (mean + lowest) / 2;
    const int brightAbove = (mean + highest) / 2;
    int dot = 0;
    for (int i = 0; i < cells; ++i) {
        int v = window[i];
        int level = v < darkBelow ? 0 : (v > brightAbove ? 255 : 128);
        dot += t.cells[i] * level;
    }
    return std::abs(dot) == m_templates.sizes[s].threshold;
}

void TrellisEngine::BuildTemplateProbes()
{
    for (int s = 0; s < kTemplateSizes; ++s) {
        const EdgeTemplateSize& size = m_templates.sizes[s];
        m_probes[s].assign(size.count, TemplateProbe{});
        for (int index = 0; index < size.count; ++index) {
            const EdgeTemplate& t = size.pattern[index];
            // The cells nearest the anchor, dark (negative) and bright
            // (positive) separately.
            struct Cell {
                int distance;
                std::ptrdiff_t offset;
            };
            std::vector<Cell> dark, bright;
            for (int ty = 0; ty < t.height; ++ty) {
                for (int tx = 0; tx < t.width; ++tx) {
                    int dx = tx - t.anchorX, dy = ty - t.anchorY;
                    Cell cell{dx * dx + dy * dy, static_cast<std::ptrdiff_t>(dy) * m_width + dx};
                    if (t.Cell(tx, ty) < 0)
                        dark.push_back(cell);
                    else if (t.Cell(tx, ty) > 0)
                        bright.push_back(cell);
                }
            }
            auto nearer = [](const Cell& a, const Cell& b) { return a.distance < b.distance; };
            std::stable_sort(dark.begin(), dark.end(), nearer);
            std::stable_sort(bright.begin(), bright.end(), nearer);
            // The shortest patterns have only three dark cells; repeating
            // the last one changes no comparison.
            for (int k = 0; k < kProbeCells; ++k) {
                m_probes[s][index].dark[k] = dark[std::min<std::size_t>(k, dark.size() - 1)].offset;
                m_probes[s][index].bright[k] = bright[std::min<std::size_t>(k, bright.size() - 1)].offset;
            }
        }
    }
}

// Binarising puts every dark cell of a match strictly below the midpoint
// between mean and minimum and every bright cell strictly above the one
// between mean and maximum (or all the other way round), so a candidate whose
// probe cells overlap cannot match. This is exact: it rejects nothing that
// the full test would accept. Only called where the template fits.
bool TrellisEngine::ProbeAllows(const TemplateProbe& probe, const std::uint32_t* anchor, int c) const
{
    // Whether every cell of the `low` group stays strictly below every cell
    // of the `high` group. Most candidates fail within a few cells.
    auto groupsApart = [anchor, c](const auto& low, const auto& high) {
        int lowMax = Channel(anchor[low[0]], c);
        int highMin = Channel(anchor[high[0]], c);
        for (int k = 1; k < kProbeCells; ++k) {
            lowMax = std::max(lowMax, Channel(anchor[low[k]], c));
            highMin = std::min(highMin, Channel(anchor[high[k]], c));
            if (lowMax >= highMin)
                return false;
        }
        return true;
    };
    // The nearest dark and bright cells set the polarity.
    const int dark = Channel(anchor[probe.dark[0]], c);
    const int bright = Channel(anchor[probe.bright[0]], c);
    if (dark == bright)
        return false;
    return dark < bright ? groupsApart(probe.dark, probe.bright) : groupsApart(probe.bright, probe.dark);
}

int TrellisEngine::CorrelateTemplate(const EdgeTemplate& t, int c, int x, int y) const
{
    if (!TemplateFits(t, x, y))
        return -1;
    int sum = 0;
    for (int ty = 0; ty < t.height; ++ty) {
        const std::uint32_t* row = MapRow(m_rows, y - t.anchorY + ty) + (x - t.anchorX);
        for (int tx = 0; tx < t.width; ++tx)
            sum += t.Cell(tx, ty) * Channel(row[tx], c);
    }
    return sum;
}

// Rows near the bottom of the window were matched before the rows below them
// existed, so tall (vertical) templates could not fit there. After the window
// moves, those rows are matched again, now with everything a template can
// reach, so the result depends only on the image and never on where the
// window happened to stop. The gradient of those rows is recomputed first,
// which also clears the full-edge marks the earlier pass left.
int TrellisEngine::FirstTemplateRowToRecompute(int firstNewRow) const
{
    return firstNewRow - (kTemplateReachBelow + 2);
}
