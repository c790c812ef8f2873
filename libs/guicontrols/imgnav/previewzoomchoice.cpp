#include "guicontrols/imgnav/previewzoomchoice.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "guicontrols/rememberedmessagebox.h"
#include "vex/appidentity.h"
#include "vex/translate.h"

namespace {

// The note is worth reading once per run at most, whatever the settings say.
bool g_zoomNoteShown = false;

// "25%", "200%": the level in percent without decimals.
wxString PercentLabel(double level)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f%%", level * 100.0);
    return wxString::FromUTF8(text);
}

}  // namespace

wxImageNavigator::ComboBoxPreviewZoom::ComboBoxPreviewZoom(wxImageNavigator* owner, wxWindow* parent)
    : m_owner(owner)
{
    wxArrayString labels;
    int initial = 0;
    for (size_t i = 0; i < PreviewZoomChoices.size(); ++i) {
        labels.Add(PercentLabel(PreviewZoomChoices[i]));
        if (int(PreviewZoomChoices[i]) == 1)
            initial = int(i);
    }
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, labels, 0, wxDefaultValidator,
           wxString::FromUTF8("choice"));
    SetSelection(initial);
    Bind(wxEVT_CHOICE, &ComboBoxPreviewZoom::OnChoice, this);
}

bool wxImageNavigator::ComboBoxPreviewZoom::WasNoteShownThisRun()
{
    return g_zoomNoteShown;
}

void wxImageNavigator::ComboBoxPreviewZoom::ForgetNoteShownThisRun()
{
    g_zoomNoteShown = false;
}

void wxImageNavigator::ComboBoxPreviewZoom::OnChoice(wxCommandEvent& event)
{
    const int index = event.GetSelection();
    if (!m_owner || index < 0 || size_t(index) >= PreviewZoomChoices.size())
        return;
    const double level = PreviewZoomChoices[size_t(index)];
    // 100% shows the output as it will be; every other level only magnifies.
    if (!g_zoomNoteShown && int(level) != 1) {
        // Set first: the note's modal loop may deliver another choice.
        g_zoomNoteShown = true;
        ShowPreviewZoomNote();
    }
    // The note's loop may have let the owner go.
    if (m_owner)
        m_owner->SetZoom(level);
}

void ShowPreviewZoomNote()
{
    PersistentMessageInfo info;
    info.checkBoxLabel = vex::TranslateWx("Don't display this message again");
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    // No settings object given: the Common settings are opened for the call
    // and written back when it ends.
    ShowPersistentMessageBox(wxString::FromUTF8("PreviewZoomWarning"),
                             vex::TranslateWx("Note that this option doesn't actually resize the image. It "
                                              "merely magnifies the preview temporarily."),
                             vex::GetAppIdentity().GetProductName(), wxOK | wxICON_WARNING, parent, nullptr,
                             &info);
}
