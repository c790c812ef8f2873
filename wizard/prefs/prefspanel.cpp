/*
 * Builds a preference panel: the subclass fills contentSizer in CreateControls, then Build puts it
 * in the panel's own vertical sizer.
 */
#include "wizard/prefs/prefspanel.h"

#include <wx/sizer.h>

dmPrefsPanel::dmPrefsPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, L"panel")
{}

void dmPrefsPanel::Build()
{
    CreateControls();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(contentSizer, wxSizerFlags(1).Expand());
    SetSizer(sizer);
}
