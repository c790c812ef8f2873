/*
 * Builds a column of two toggle tools and five command buttons, and turns their clicks into calls
 * on the attached image navigator. Every click reaches OnButton as a button event. Command buttons
 * are matched against m_commands and mapped to navigator methods. The two tools are kept as a
 * radio pair through m_lastOn and pass their mode to the navigator. SetMode and SwitchOn show a
 * mode set from outside; they use SetValue, which sends no event, so they never re-enter OnButton.
 */
#include "guicontrols/toolwindow.h"

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>

#include "guicontrols/imgnav/wximagenavigator.h"
#include "guicontrols/togglebutton.h"
#include "guicontrols/toolpictures.h"
#include "vex/translate.h"

namespace {

struct CommandButton {
    ToolPicture picture;
    const char* tooltip;
};

// In the order of dmToolWindow::Command.
constexpr CommandButton kCommandButtons[dmToolWindow::kCommandCount] = {
    {ToolPicture::kCrop, "Crops the image to the current selection"},
    {ToolPicture::kFlipHorizontal, "Flips the image horizontally"},
    {ToolPicture::kFlipVertical, "Flips the image vertically"},
    {ToolPicture::kRotateLeft, "Rotates the image 90 degrees counterclockwise"},
    {ToolPicture::kRotateRight, "Rotates the image 90 degrees clockwise"},
};

dmToggleButton* MakeTool(wxWindow* parent, ToolPicture picture, const char* tooltip)
{
    // The pressed picture is the on state. Stay-on is set, so a tool that is already on ignores
    // clicks and is switched off only when the other tool goes on.
    return new dmToggleButton(parent, wxID_ANY, DrawToolPicture(picture, true),
                              DrawToolPicture(picture, false), true, vex::TranslateWx(tooltip));
}

}  // namespace

wxBEGIN_EVENT_TABLE(dmToolWindow, wxPanel) EVT_BUTTON(wxID_ANY, dmToolWindow::OnButton) wxEND_EVENT_TABLE()

    dmToolWindow::dmToolWindow(wxWindow* parent, wxImageNavigator* listener)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
              wxString::FromUTF8("panel")),
      m_listener(listener)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_selectionTool = MakeTool(this, ToolPicture::kSelection, "Selection Tool");
    m_panTool = MakeTool(this, ToolPicture::kPan, "Navigation Tool");
    column->Add(m_selectionTool, 0, wxALL, 2);
    column->Add(m_panTool, 0, wxALL, 2);
    column->AddSpacer(8);
    for (int i = 0; i < kCommandCount; ++i) {
        // Command buttons are plain bitmap buttons with no state, so only the unpressed picture is
        // drawn.
        auto* button = new wxBitmapButton(this, wxID_ANY, DrawToolPicture(kCommandButtons[i].picture, false));
        button->SetToolTip(vex::TranslateWx(kCommandButtons[i].tooltip));
        m_commands[size_t(i)] = button;
        column->Add(button, 0, wxALL, 2);
    }
    SetSizerAndFit(column);
    // Without a listener the palette starts in pan mode.
    SetMode(listener ? listener->GetSelectionMode() : int(wxImageNavigator::kModePan));
}

void dmToolWindow::SetMode(int mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    SwitchOn(mode == wxImageNavigator::kModeSelection ? m_selectionTool : m_panTool);
}

void dmToolWindow::SwitchOn(dmToggleButton* tool)
{
    dmToggleButton* other = tool == m_selectionTool ? m_panTool : m_selectionTool;
    // A tool is set only when its state differs, so a tool that is already right is not repainted.
    if (!tool->GetValue())
        tool->SetValue(true);
    if (other->GetValue())
        other->SetValue(false);
    m_lastOn = tool;
}

void dmToolWindow::EnableCrop(bool enable)
{
    m_commands[kCrop]->Enable(enable);
}

void dmToolWindow::EnableImageCommands(bool enable)
{
    for (int i = kFlipHorizontal; i < kCommandCount; ++i)
        m_commands[size_t(i)]->Enable(enable);
}

void dmToolWindow::OnButton(wxCommandEvent& event)
{
    const wxObject* sender = event.GetEventObject();
    for (int i = 0; i < kCommandCount; ++i) {
        // Senders are compared by pointer; the event id tells nothing, because the toggle tools
        // always send id 0.
        if (sender != m_commands[size_t(i)])
            continue;
        if (m_listener) {
            switch (i) {
            case kCrop:
                m_listener->Crop();
                break;
            case kFlipHorizontal:
                m_listener->FlipHorizontal();
                break;
            case kFlipVertical:
                m_listener->FlipVertical();
                break;
            case kRotateLeft:
                m_listener->RotateLeft();
                break;
            case kRotateRight:
                m_listener->RotateRight();
                break;
            default:
                break;
            }
        }
        event.Skip();  // the host may want to hear of it too
        return;
    }
    // A tool: the one switched on before goes off (a radio pair), then the
    // navigator gets the tool's mode, which comes back through SetMode.
    dmToggleButton* tool = sender == m_selectionTool ? m_selectionTool
                           : sender == m_panTool     ? m_panTool
                                                     : nullptr;
    // An event from neither a command nor a tool is neither handled nor skipped.
    if (!tool)
        return;
    // A stay-on tool sends only when it was off, so here it has just turned on. For example,
    // clicking the hand while selection is on switches selection off and records the hand in
    // m_lastOn.
    if (tool->GetValue()) {
        if (m_lastOn && m_lastOn != tool)
            m_lastOn->SetValue(false);
        m_lastOn = tool;
    }
    const int mode = tool == m_selectionTool ? wxImageNavigator::kModeSelection : wxImageNavigator::kModePan;
    // m_mode is set before the navigator is told, so when the navigator's mode comes back through
    // SetMode it already matches and nothing is switched twice.
    m_mode = mode;
    if (m_listener)
        m_listener->SetSelectionMode(mode);
}
