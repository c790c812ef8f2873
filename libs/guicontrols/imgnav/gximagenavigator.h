#pragma once
// The application's preview view: the navigator showing the resize
// document's output. Its document is a gxFilterDocSelection holding the
// document; the document's update hints steer it:
//
//   0x40000 (a change is coming)  stop the render, nothing else
//   2 (source changed), or a new source record   take the source anew
//   4 (output size changed)       take the new output size
//   0x20000 and any other update  schedule a new render
//
// Bind and unbind it only with AttachViewToDocument (filterdocviews.h),
// after StopRenderBusy: a render reads the document it was started for.
#include <memory>

#include "guicontrols/imgnav/wximagenavigator.h"

class FilterDoc;
class PreviewResizer;

class gxImageNavigator : public wxImageNavigator {
public:
    gxImageNavigator(wxWindow* parent, int boxWidth, int boxHeight, wxWindow* boxParent, int flags,
                     const wxString& statusText);
    // Stops the render, then leaves the document.
    ~gxImageNavigator() override;

    // The single resize document of the view's selection; null for none or
    // several.
    FilterDoc* GetFilterDoc() const;

    // Every stop of a render made through the model raises the application's
    // busy level while it waits, so no command reaches the document then.
    void StopRender() override;
    void StopRenderBusy();

    // Renders the region on the render thread with the document captured
    // when the render started.
    void RenderRegion(dmNavSourceImage* source, vex::VexImage& target, const vex::IntPoint& origin) override;

    void ReloadSource() override;
    void UpdateFromDocument(wxView* sender, wxObject* hint) override;
    void CreatePreviewResizer() override;
    void DeletePreviewResizer() override;

    // Gives the selection to the document as its crop rectangle, then
    // updates the tool window.
    void UpdateToolWindow() override;

    // The document's own edits (they need a document; without one nothing happens).
    // Crops the picture to the selection.
    void Crop() override;
    void FlipHorizontal() override;
    void FlipVertical() override;
    void RotateLeft() override;
    void RotateRight() override;
    void ResetImage() override;

    // The resizer of the running render; null between renders.
    PreviewResizer* GetPreviewResizer() const { return m_previewResizer.get(); }

private:
    // The document's crop rectangle becomes the selection shown.
    void ShowCropRect(const FilterDoc& doc);

    struct ResizerDeleter {
        void operator()(PreviewResizer* resizer) const;
    };
    std::unique_ptr<PreviewResizer, ResizerDeleter> m_previewResizer;
};

// The application's preview; a render pre-draws the quick picture only when
// its region or images changed. `flags` are wxImageNavigator's creation
// flags: the size pages pass none (no overview box, no status text and zoom
// choice). An overview box and a zoom choice get tooltips that say what they
// do, in the interface language.
std::unique_ptr<gxImageNavigator> CreateImageNavigator(wxWindow* parent, int boxWidth, int boxHeight,
                                                       wxWindow* boxParent, int flags = 0);
