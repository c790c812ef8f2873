#pragma once
// The resize job behind the preview: renders one region of the document's
// output into the navigator's rendered view, on the render thread, with the
// document's method, its preview cache and the pixel caches.
//
// The job is not threaded (it runs in the render thread that calls Start)
// and has the 250 ms progress timer: on the GUI thread, finished bands of
// rows are handed to the navigator as they are written.
#include <cstdint>

#include "common/resizebase/resizebase.h"
#include "imagecodec/linebuffer.h"

class FilterDoc;
class SourceImage;
class VexImageNavigator;

class PreviewResizer : public ResizeBase {
public:
    // Bands are shown in steps of more than this many rows.
    static constexpr float kMinBandRows = 24.0f;

    // document: the document to render, taken on the GUI thread when the
    // render starts (null: nothing is rendered).
    PreviewResizer(VexImageNavigator& owner, FilterDoc* document);
    ~PreviewResizer() override;

    // Where the next Start renders: targetRows rows of target (borrowed),
    // from sourceRect (source pixels) into targetRect of target.
    void Setup(uint32_t targetRows, SourceImage* record, vex::VexImage* target,
               const vex::FloatRect& sourceRect, const vex::IntRect& targetRect);
    FilterDoc* GetDocumentToRender() const { return m_documentToRender; }
    SourceImage* GetSourceRecord() const { return m_record; }

    // ---- the job's hooks

    // Row y of the target image itself: rows are written in place.
    LineBuffer* GetLineBuffer(int row) override;
    // The navigator's abort flag.
    bool ShouldAbort() override;
    void Finish() override {}
    bool UsesPreviewCache() override { return true; }
    // The work image's format: rows arrive in the layout they are shown in.
    vex::PixelFormat GetOutputFormat() override;
    void OnRestart() override {}
    // On the GUI thread with the job's locks held: shows newly written bands.
    bool OnProgress(float done, float rowsDone) override;
    void OnStop() override {}
    void OnFinished() override {}

    // Whether an advance of a fraction is worth a report.
    bool ShouldReport(float advance) const;

private:
    VexImageNavigator& m_owner;
    FilterDoc* const m_documentToRender;
    SourceImage* m_record = nullptr;
    uint32_t m_targetRows = 0;
    float m_lastDone = 0.0f;
    float m_lastRows = 0.0f;
    uint32_t m_skipped = 0;
    LineBuffer m_row;
};
