#pragma once
// The Save As dialog of the output-name page and the folder it remembers.
#include <wx/string.h>

// The folder last chosen in the Save As dialog in this process; empty at first.
const wxString& GetSaveFolder();
void SetSaveFolder(const wxString& folder);
