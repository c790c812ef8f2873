#pragma once
// The Save As dialog of the output-name page and the folder it remembers.
#include <wx/filename.h>
#include <wx/string.h>

// The folder last chosen in the Save As dialog in this process; empty at first.
const wxString& GetSaveFolder();
void SetSaveFolder(const wxString& folder);

// What a path chosen in the dialog becomes: the format is the one of the
// filter chosen; a name without extension gets that format's extension,
// a name with one keeps it (the page later takes the format from it).
struct SaveAsChoice {
    wxFileName path;
    wxString format;
};
SaveAsChoice ResolveSaveAsChoice(const wxString& chosenPath, int filterIndex);

// Shows the Save As dialog for `path` in `format` (empty: the first format
// that can be written). On OK `path` and `format` become the user's choice
// and the folder is remembered; an existing file is replaced only after the
// user agreed. Cancel changes nothing and answers false.
bool SaveAsDialog(wxFileName& path, wxString& format);
