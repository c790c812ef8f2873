#pragma once
// The Trellis engine's parameters for a resize job: source rows come from the
// job's source accessor, finished rows go through the unsharp mask to the
// destination accessor, and the abort test is the job's.
#include <cstdint>
#include <vector>

#include "common/trellis/trellisparams.h"
#include "vex/geometry.h"

class ImageAccessor;
class ResizeBase;
class UnsharpMaskPostProcess;

class MyParams : public TrellisParams {
public:
    // job may be null: the run then never stops early by itself.
    MyParams(ImageAccessor* src, const vex::FloatRect& srcRect, ImageAccessor* dst,
             const vex::IntRect& dstRect, UnsharpMaskPostProcess* usm, ResizeBase* job);

    void SetSourceWindow(int x0, int y0, int width, int rows) override;
    // Window row i of the source, narrowed to 8 bits per channel. Rows above
    // or below the image read its first or last row.
    bool GetSourceRow(int i, std::uint8_t* out) override;
    // Widens the row to 16 bits per channel and hands it to the unsharp mask.
    bool PutRow(int row, const std::uint32_t* pixels) override;
    bool IsAborted() override;

    int m_windowX0 = 0;
    int m_windowY0 = 0;
    int m_windowWidth = 0;
    int m_windowRows = 0;
    ImageAccessor* m_srcAccessor;
    ImageAccessor* m_dstAccessor;
    UnsharpMaskPostProcess* m_usm;
    ResizeBase* m_job;

private:
    // 16-bit samples of a working-format pixel (more than m_channels for
    // layouts with an unused sample).
    int m_sourceStride = 0;
    int m_destStride = 0;
    // Whether rows are widened with the AVX2 shuffles (the same samples).
    bool m_wideVectors = false;
    std::vector<std::uint16_t> m_sourceRow;
    std::vector<std::uint16_t> m_destRow;
};
