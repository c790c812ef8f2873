/*
 * Builds the window side of the navigator: an optional overview box, a panel holding the preview
 * window, optional status text with a zoom choice, and two scroll bars around the preview. It
 * forwards picture changes to those windows. It takes its clock, sleep and thread from
 * navigator_platform. It keeps an optional tool window in step with the selection mode, readiness
 * and selection, while the editing hooks stay empty here. The destructor stops the render and
 * detaches the child windows before the object goes.
 */
#include "guicontrols/imgnav/wximagenavigator.h"

#include <algorithm>

#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "guicontrols/imgnav/navigatorwindows.h"
#include "guicontrols/imgnav/previewwindow.h"
#include "guicontrols/imgnav/previewzoomchoice.h"
#include "guicontrols/toolwindow.h"

wxImageNavigator::wxImageNavigator(wxWindow* parent, int boxWidth, int boxHeight, wxWindow* boxParent,
                                   int flags, const wxString& statusText)
{
    // The overview box goes under parent unless another window is given.
    if (boxParent == nullptr)
        boxParent = parent;
    if (flags & kWithOverviewBox)
        m_navigationWindow = new NavigationWindow(this, boxParent, wxSize(boxWidth, boxHeight));

    m_panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                          wxString::FromUTF8("panel"));
    m_previewWindow = new PreviewWindow(this, m_panel);

    // The toolkit's default where the system does not say.
    int verticalBarWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, parent);
    int horizontalBarHeight = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, parent);
    // A metric of 0 or less becomes -1, the default in a wxSize, so the bar takes its own size on
    // that axis.
    if (verticalBarWidth <= 0)
        verticalBarWidth = -1;
    if (horizontalBarHeight <= 0)
        horizontalBarHeight = -1;

    if (flags & kWithStatusText) {
        m_statusText = new wxStaticText(m_panel, wxID_ANY, statusText, wxDefaultPosition, wxDefaultSize, 0,
                                        wxString::FromUTF8("staticText"));
        m_zoomChoice = new ComboBoxPreviewZoom(this, m_panel);
    }
    m_horizontalBar = new ScrollBar(this, m_panel, wxSB_HORIZONTAL, wxSize(-1, horizontalBarHeight));
    m_verticalBar = new ScrollBar(this, m_panel, wxSB_VERTICAL, wxSize(verticalBarWidth, -1));
    BuildLayout(flags & kWithStatusText, verticalBarWidth);

    if (m_navigationWindow) {
        const wxSize box = m_navigationWindow->GetClientSize();
        // A negative client size counts as 0.
        SetOverviewSize(uint32_t(std::max(box.x, 0)), uint32_t(std::max(box.y, 0)));
    }
    // Called last, once the preview window exists, so it is told the starting pan mode.
    SetSelectionMode(kModePan);
}

void wxImageNavigator::BuildLayout(bool withStatus, int verticalBarWidth)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // The preview takes all spare width and height; the bars keep their own thickness.
    top->Add(m_previewWindow, 1, wxEXPAND);
    top->Add(m_verticalBar, 0, wxEXPAND);
    column->Add(top, 1, wxEXPAND);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    if (withStatus) {
        bottom->Add(m_statusText, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        bottom->Add(m_zoomChoice, 0, wxRIGHT, 4);
    }
    bottom->Add(m_horizontalBar, 1, wxALIGN_CENTER_VERTICAL);
    // The horizontal bar ends where the vertical one begins.
    const int spacer = verticalBarWidth > 0 ? verticalBarWidth : m_verticalBar->GetBestSize().x;
    bottom->AddSpacer(spacer);
    column->Add(bottom, 0, wxEXPAND);
    m_panel->SetSizer(column);

    m_outerSizer = new wxBoxSizer(wxVERTICAL);
    m_outerSizer->Add(m_panel, 1, wxEXPAND);
}

wxImageNavigator::~wxImageNavigator()
{
    // The subclass has stopped its render already; this covers a plain
    // wxImageNavigator. Nothing may call back into us from here on.
    VexImageNavigator::StopRender();
    if (m_toolWindow)
        m_toolWindow->SetListener(nullptr);
    if (m_previewWindow)
        m_previewWindow->Detach();
    if (m_navigationWindow)
        m_navigationWindow->Detach();
    if (m_zoomChoice)
        m_zoomChoice->Detach();
    if (m_horizontalBar)
        m_horizontalBar->Detach();
    if (m_verticalBar)
        m_verticalBar->Detach();
}

void wxImageNavigator::SetSelectionMode(int mode)
{
    m_selectionMode = mode;
    if (m_previewWindow)
        m_previewWindow->SetSelectionMode(mode == kModeSelection);
    if (m_toolWindow)
        m_toolWindow->SetMode(mode);
}

void wxImageNavigator::SetToolWindow(dmToolWindow* toolWindow)
{
    // A tool window set again keeps its listener; only one that is being replaced is cut loose.
    if (m_toolWindow && m_toolWindow.get() != toolWindow)
        m_toolWindow->SetListener(nullptr);
    m_toolWindow = toolWindow;
    if (!toolWindow)
        return;
    // The new tool window is brought up to date at once: mode, crop and image commands.
    toolWindow->SetListener(this);
    toolWindow->SetMode(m_selectionMode);
    UpdateToolWindow();
    UpdateToolWindowCommands();
}

void wxImageNavigator::UpdateToolWindowCommands()
{
    if (m_toolWindow)
        m_toolWindow->EnableImageCommands(IsReady());
}

// ---- Hooks: nothing to do without an application behind the view

void wxImageNavigator::UpdateToolWindow()
{
    if (m_toolWindow)
        m_toolWindow->EnableCrop(m_previewWindow && m_previewWindow->HasSelection());
}

void wxImageNavigator::Crop() {}
void wxImageNavigator::FlipHorizontal() {}
void wxImageNavigator::FlipVertical() {}
void wxImageNavigator::RotateLeft() {}
void wxImageNavigator::RotateRight() {}
void wxImageNavigator::ResetImage() {}
void wxImageNavigator::ReloadSource() {}
void wxImageNavigator::UpdateFromDocument(wxView* /*sender*/, wxObject* /*hint*/) {}
void wxImageNavigator::CreatePreviewResizer() {}
void wxImageNavigator::DeletePreviewResizer() {}

// ---- Platform operations

void wxImageNavigator::SetOverviewImage(const vex::VexImage* image)
{
    if (m_navigationWindow)
        m_navigationWindow->SetImage(image);
}

void wxImageNavigator::SetPreviewImage(const vex::VexImage* image)
{
    if (m_previewWindow)
        m_previewWindow->SetImage(image);
}

uint32_t wxImageNavigator::GetTimeMs()
{
    return navigator_platform::GetTimeMs();
}

void wxImageNavigator::Sleep(unsigned long milliseconds)
{
    navigator_platform::Sleep(milliseconds);
}

std::unique_ptr<vex::VexThread> wxImageNavigator::CreateRenderThread()
{
    auto thread = std::make_unique<MyThread>(*this, m_fullRender);
    // The resizer is made before the thread starts, and DeleteRenderThread removes it after the
    // thread ends.
    CreatePreviewResizer();
    // A thread that does not start is still returned: StopRender reaps it
    // and the resizer with it.
    thread->Start(navigator_platform::kRenderPriority);
    return thread;
}

bool wxImageNavigator::IsRenderThreadRunning(const vex::VexThread* thread)
{
    return navigator_platform::IsRunning(thread);
}

void wxImageNavigator::DeleteRenderThread(std::unique_ptr<vex::VexThread> thread)
{
    thread.reset();  // waits for the thread to end
    DeletePreviewResizer();
}

// ---- wxView

void wxImageNavigator::OnDraw(wxDC* /*dc*/) {}

void wxImageNavigator::OnUpdate(wxView* sender, wxObject* hint)
{
    // The document is applied first, so the commands follow the readiness it leaves behind.
    UpdateFromDocument(sender, hint);
    UpdateToolWindowCommands();
}
