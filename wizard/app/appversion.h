#pragma once
// The program's version, as the About box, the update query and the
// application object report it. One constant, so they never disagree.
#include <wx/string.h>

inline constexpr const char kGrandixVersion[] = "3.0.0";

// Shortens a version for display: one trailing ".0" is cut, so "3.0.0"
// reads "3.0" and "3.0" reads "3". An empty text stands for the program's
// own version. The text is changed in place and returned.
wxString& GetDisplayVersion(wxString& version);
