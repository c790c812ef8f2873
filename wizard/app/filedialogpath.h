#pragma once
// The file a closed file dialog chose, as the names on the disk are.
//
// The toolkit reads the name the GTK file chooser hands back as UTF-8. Under
// a locale whose character set is another (EUC-JP, KOI8-R, ISO-8859-1) the
// names on the disk are in that set, so a non-ASCII name came back empty,
// and nothing could open it.
#include <wx/string.h>

class wxFileDialog;

// The dialog's chosen path, read in the file name encoding the toolkit uses
// for every other file name (so that opening it finds the same bytes); the
// toolkit's own reading when the chooser cannot be asked.
wxString GetChosenPath(const wxFileDialog& dialog);

// Shows `name` in a save dialog's name field, in `folder`: the toolkit's own
// proposal reads garbled, in the wrong folder, under such a locale.
void ProposeSaveName(wxFileDialog& dialog, const wxString& folder, const wxString& name);
