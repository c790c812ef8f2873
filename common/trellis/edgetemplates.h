#pragma once
// Staircase templates for the anti-aliasing pass.
//
// For every run length L = 2..7 of a staircase edge there are pattern
// templates (what the binarised neighbourhood must look like) and weight
// templates (how to average across the edge once a pattern matched), in all
// eight orientations.
#include <array>
#include <vector>

namespace trellis {

inline constexpr int kMinRunLength = 2;
inline constexpr int kMaxRunLength = 7;
inline constexpr int kTemplateSizes = kMaxRunLength - kMinRunLength + 1;
// The largest template is (7 + 1) x 3 cells.
inline constexpr int kMaxTemplateCells = (kMaxRunLength + 1) * 3;

struct EdgeTemplate {
    int width = 0;
    int height = 0;
    int anchorX = 0;  // the cell laid over the pixel under test
    int anchorY = 0;
    std::vector<int> cells;  // width * height, row by row

    int Cell(int x, int y) const { return cells[y * width + x]; }
};

struct EdgeTemplateSize {
    int count = 0;      // templates of this run length
    int threshold = 0;  // |dot product| of a perfect match: 510 L + 255
    std::vector<EdgeTemplate> pattern;
    std::vector<EdgeTemplate> weight;
};

struct EdgeTemplateSet {
    // Index s holds run length L = s + 2.
    std::array<EdgeTemplateSize, kTemplateSizes> sizes;
};

EdgeTemplateSet BuildEdgeTemplates();

// Geometric helpers, exposed for tests.
EdgeTemplate MirrorTemplate(const EdgeTemplate& source);
EdgeTemplate TurnTemplate(const EdgeTemplate& source);

}  // namespace trellis
