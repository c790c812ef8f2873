#pragma once
// STAND-IN until the controls branch is merged: it brings CreateWrappedText
// in guicontrols/guifunctions.h with this very declaration. Then this file
// and its .cpp go, and the includes name guicontrols/guifunctions.h.
#include <wx/string.h>

class wxStaticText;
class wxWindow;

wxStaticText* CreateWrappedText(wxWindow* parent, const wxString& text, int width, int id);
