#pragma once
// The zoom choice under the preview: magnifies the preview only. The first
// time in a run that a zoom other than 100% is chosen, a note says so; the
// user may tell it not to come back (remembered in the Common settings).
#include <array>

#include <wx/choice.h>

#include "guicontrols/imgnav/wximagenavigator.h"

// The zoom levels offered, in the order of the items.
inline constexpr std::array<double, 6> PreviewZoomChoices = {0.25, 0.5, 1, 2, 3, 4};

class wxImageNavigator::ComboBoxPreviewZoom : public wxChoice {
public:
    ComboBoxPreviewZoom(wxImageNavigator* owner, wxWindow* parent);

    // The owner is going: choices no longer reach it.
    void Detach() { m_owner = nullptr; }

    // Whether the note came up (or answered from the settings) in this run.
    static bool WasNoteShownThisRun();
    // Starts a new run as far as the note is concerned (for tests).
    static void ForgetNoteShownThisRun();

private:
    void OnChoice(wxCommandEvent& event);

    wxImageNavigator* m_owner;
};

// Tells the user that the zoom magnifies the preview and does not resize the
// image, unless the user asked before not to be told again.
void ShowPreviewZoomNote();
