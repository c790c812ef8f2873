#include "common/trellis/edgetemplates.h"

#include <algorithm>

namespace trellis {
namespace {

EdgeTemplate MakeTemplate(int width, int height, int anchorX, int anchorY)
{
    EdgeTemplate t;
    t.width = width;
    t.height = height;
    t.anchorX = anchorX;
    t.anchorY = anchorY;
    t.cells.assign(static_cast<std::size_t>(width) * height, 0);
    return t;
}

// A horizontal staircase step: a dark row above a run of L bright pixels
// whose row ends in a dark cell, with a bright row below.
EdgeTemplate HorizontalPattern(int runLength, int j)
{
    int width = runLength + 1;
    EdgeTemplate t = MakeTemplate(width, 3, runLength - 1 - j, 1);
    for (int x = 0; x < width; ++x) {
        bool inRun = x < runLength;
        t.cells[0 * width + x] = inRun ? -2 : 0;
        t.cells[1 * width + x] = inRun ? 1 : -1;
        t.cells[2 * width + x] = 1;
    }
    return t;
}

// The vertical average across the edge at position j of the run: the further
// along the run, the more the pixel borrows from the dark side above.
EdgeTemplate HorizontalWeights(int runLength, int j)
{
    EdgeTemplate t = MakeTemplate(3, 3, 1, 1);
    double a = 0.5 - static_cast<double>(j) / runLength;
    double b = 0.5 - static_cast<double>(j + 1) / runLength;
    if (b < 0.0) {
        a *= 0.5;
        b = 0.0;
    }
    double w = std::min(256.0, ((a + b) * -0.5 + 1.0) * 0.9 * 256.0);
    t.cells[0 * 3 + 1] = static_cast<int>(2.0 * (256.0 - w));
    t.cells[1 * 3 + 1] = static_cast<int>(w);
    t.cells[2 * 3 + 1] = static_cast<int>(w);
    return t;
}

}  // namespace

EdgeTemplate MirrorTemplate(const EdgeTemplate& source)
{
    EdgeTemplate t =
        MakeTemplate(source.width, source.height, source.width - 1 - source.anchorX, source.anchorY);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            t.cells[y * t.width + x] = source.Cell(source.width - 1 - x, y);
    return t;
}

EdgeTemplate TurnTemplate(const EdgeTemplate& source)
{
    EdgeTemplate t =
        MakeTemplate(source.height, source.width, source.anchorY, source.width - 1 - source.anchorX);
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x)
            t.cells[(source.width - 1 - x) * t.width + y] = source.Cell(x, y);
    return t;
}

EdgeTemplateSet BuildEdgeTemplates()
{
    EdgeTemplateSet set;
    for (int s = 0; s < kTemplateSizes; ++s) {
        int runLength = s + kMinRunLength;
        int c = (runLength + 1) / 2;
        EdgeTemplateSize& size = set.sizes[s];
        size.count = 8 * c;
        size.threshold = 1275 + 510 * s;
        size.pattern.reserve(size.count);
        size.weight.reserve(size.count);
        for (int j = 0; j < c; ++j) {
            size.pattern.push_back(HorizontalPattern(runLength, j));
            size.weight.push_back(HorizontalWeights(runLength, j));
        }
        for (int j = 0; j < c; ++j) {
            size.pattern.push_back(MirrorTemplate(size.pattern[j]));
            size.weight.push_back(MirrorTemplate(size.weight[j]));
        }
        // Three quarter turns of the 2c templates before them.
        for (int k = 1; k <= 3; ++k) {
            for (int j = 0; j < 2 * c; ++j) {
                int from = 2 * c * (k - 1) + j;
                size.pattern.push_back(TurnTemplate(size.pattern[from]));
                size.weight.push_back(TurnTemplate(size.weight[from]));
            }
        }
    }
    return set;
}

}  // namespace trellis
