#pragma once
// The navigator on the screen: a toolkit document view that is also the
// navigator model. It builds the preview window with its two scroll bars
// (and, when asked, an overview box, a status text and a zoom choice), turns mouse drags and
// scroll events into centre changes, passes window sizes to the model, paints
// the model's view image, and supplies the model's platform operations: the
// clock, sleeping, and the render thread.
//
// Everything here runs on the GUI thread; the render thread never calls into
// the windows. The application's subclass (gximagenavigator.h) ties it to
// the resize document.
#include <memory>

#include <wx/docview.h>
#include <wx/string.h>
#include <wx/weakref.h>

#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>

#include "guicontrols/imgnav/previewwindow.h"
#include "guicontrols/imgnav/renderthread.h"
#include "guicontrols/imgnav/veximagenavigator.h"

class dmToolWindow;
class wxBoxSizer;

class wxImageNavigator : public wxView, public VexImageNavigator {
public:
    // Creation flags.
    enum : int {
        kWithOverviewBox = 1,  // an overview box of the whole source (steers the view)
        kWithStatusText = 2,   // a status text and a zoom choice under the preview
    };
    // Selection modes.
    enum : int { kModeSelection = 0, kModePan = 1 };

    class ScrollBar;
    class NavigationWindow;
    class ComboBoxPreviewZoom;
    // The render thread: one RenderPreview of its navigator.
    using MyThread = NavigatorRenderThread;

    // boxParent: the overview box's parent (null: parent). The windows belong
    // to parent (and boxParent) and are destroyed with them.
    wxImageNavigator(wxWindow* parent, int boxWidth, int boxHeight, wxWindow* boxParent, int flags,
                     const wxString& statusText);
    ~wxImageNavigator() override;

    // The navigator's layout, for the creator's own sizer (which takes it over).
    wxBoxSizer* GetOuterSizer() const { return m_outerSizer; }
    // Each null once its window is gone (the parent may go first).
    wxPanel* GetPanel() const { return m_panel.get(); }
    PreviewWindow* GetPreviewWindow() const { return m_previewWindow.get(); }
    ScrollBar* GetHorizontalBar() const { return m_horizontalBar.get(); }
    ScrollBar* GetVerticalBar() const { return m_verticalBar.get(); }
    NavigationWindow* GetNavigationWindow() const { return m_navigationWindow.get(); }
    wxStaticText* GetStatusText() const { return m_statusText.get(); }
    ComboBoxPreviewZoom* GetZoomChoice() const { return m_zoomChoice.get(); }

    // 1 pan (the open hand), 0 selection (only Space-dragging pans then).
    // An attached tool window shows the mode.
    void SetSelectionMode(int mode);
    int GetSelectionMode() const { return m_selectionMode; }

    // A tool palette whose buttons drive this navigator (null: none). The
    // navigator keeps its buttons up to date and lets go of it when either
    // goes away.
    void SetToolWindow(dmToolWindow* toolWindow);
    dmToolWindow* GetToolWindow() const { return m_toolWindow.get(); }

    // A render draws the quick picture into the region first, even when it
    // renders the same region again.
    void SetFullRender(bool full) { m_fullRender = full; }
    bool GetFullRender() const { return m_fullRender; }

    // ---- Hooks of the application's view

    // The selection changed: the tool window's crop command follows it.
    virtual void UpdateToolWindow();
    virtual void Crop();
    virtual void FlipHorizontal();
    virtual void FlipVertical();
    virtual void RotateLeft();
    virtual void RotateRight();
    virtual void ResetImage();
    // Shows no picture (the application shows its empty record).
    virtual void ReloadSource();
    // A document update reached the view.
    virtual void UpdateFromDocument(wxView* sender, wxObject* hint);
    // Made before each render thread starts; deleted after it ended.
    virtual void CreatePreviewResizer();
    virtual void DeletePreviewResizer();
    // The scroll bars show the visible part of the output.
    virtual void UpdateScrollBars();

    // ---- Platform operations of the model

    void SetOverviewImage(const vex::VexImage* image) override;
    void SetPreviewImage(const vex::VexImage* image) override;
    uint32_t GetTimeMs() override;
    void Sleep(unsigned long milliseconds) override;
    std::unique_ptr<vex::VexThread> CreateRenderThread() override;
    bool IsRenderThreadRunning(const vex::VexThread* thread) override;
    void DeleteRenderThread(std::unique_ptr<vex::VexThread> thread) override;
    void OnViewChanged() override { UpdateScrollBars(); }

    // ---- wxView

    // The windows paint themselves.
    void OnDraw(wxDC* dc) override;
    void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;

private:
    void BuildLayout(bool withStatus, int verticalBarWidth);

    // Enables the tool window's picture commands when there is a picture.
    void UpdateToolWindowCommands();

    bool m_fullRender = true;
    wxWeakRef<dmToolWindow> m_toolWindow;
    wxBoxSizer* m_outerSizer = nullptr;  // handed to the creator's layout
    // The windows belong to their parents, which may destroy them first.
    wxWeakRef<NavigationWindow> m_navigationWindow;
    wxWeakRef<wxPanel> m_panel;
    wxWeakRef<PreviewWindow> m_previewWindow;
    wxWeakRef<ScrollBar> m_horizontalBar;
    wxWeakRef<ScrollBar> m_verticalBar;
    wxWeakRef<wxStaticText> m_statusText;
    wxWeakRef<ComboBoxPreviewZoom> m_zoomChoice;
    int m_selectionMode = kModePan;
};
