#pragma once
// A tool palette for the preview navigator: two tools (draw a selection,
// pan with the hand) that act as a radio pair, and five commands that edit
// the picture (crop to the selection, flip across and down, turn left and
// right). Nothing in the wizard makes one; a host that wants image editing
// makes it, lays it out beside the preview and attaches it with
// wxImageNavigator::SetToolWindow, which keeps its buttons up to date.
#include <array>

#include <wx/panel.h>
#include <wx/weakref.h>

class dmToggleButton;
class wxBitmapButton;
class wxImageNavigator;

class dmToolWindow : public wxPanel {
public:
    // The commands, in the order of their buttons.
    enum Command : int {
        kCrop = 0,
        kFlipHorizontal,
        kFlipVertical,
        kRotateLeft,
        kRotateRight,
        kCommandCount,
    };

    // listener: the navigator the buttons drive (may be set later).
    explicit dmToolWindow(wxWindow* parent, wxImageNavigator* listener = nullptr);

    void SetListener(wxImageNavigator* listener) { m_listener = listener; }
    wxImageNavigator* GetListener() const { return m_listener; }

    // Shows the navigator's mode: 0 the selection tool on, any other the
    // hand. The same mode again changes nothing.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }

    // Crop needs a selection; the other commands a picture.
    void EnableCrop(bool enable);
    void EnableImageCommands(bool enable);

    dmToggleButton* GetSelectionTool() const { return m_selectionTool; }
    dmToggleButton* GetPanTool() const { return m_panTool; }
    wxBitmapButton* GetCommandButton(int command) const { return m_commands.at(size_t(command)); }

private:
    void OnButton(wxCommandEvent& event);
    void SwitchOn(dmToggleButton* tool);

    dmToggleButton* m_selectionTool = nullptr;
    dmToggleButton* m_panTool = nullptr;
    std::array<wxBitmapButton*, kCommandCount> m_commands{};
    wxImageNavigator* m_listener = nullptr;  // not owned; the navigator clears it when it goes
    int m_mode = -1;
    // The tool that was switched on last (one of the two above).
    dmToggleButton* m_lastOn = nullptr;

    wxDECLARE_EVENT_TABLE();
};
