// STAND-IN until the controls branch is merged (see the header).
#include "wizard/standin_guifunctions.h"

#include <wx/stattext.h>

wxStaticText* CreateWrappedText(wxWindow* parent, const wxString& text, int width, int id)
{
    auto* label = new wxStaticText(parent, id, text, wxDefaultPosition, wxSize(width, -1), 0, L"staticText");
    label->Wrap(width);
    label->SetMinSize(wxSize(width, label->GetBestSize().y));
    return label;
}
