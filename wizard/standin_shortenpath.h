#pragma once
// STAND-IN until the controls branch is merged: it brings ShortenPathToWidth
// in guicontrols/guifunctions.h with this very declaration. Then this file
// and its .cpp go, and the includes name guicontrols/guifunctions.h.
#include <wx/string.h>

class wxWindow;

wxString ShortenPathToWidth(const wxString& fileName, const wxWindow* control, const wxString& format,
                            int width);
