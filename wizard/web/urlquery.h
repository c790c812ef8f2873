#pragma once
// Small helpers for the web addresses the program builds and opens.
#include <wx/string.h>

// The text as it may stand in a query value: its UTF-8 bytes, with every byte
// but the letters, digits and "-._~" written as %XX.
wxString PercentEncode(const wxString& text);

// True for an absolute http or https address with a host and without blanks
// (Unicode's too), control characters or invisible format characters (such
// as a zero-width space or a direction override). Only such addresses are
// handed to the browser or fetched: any other scheme could open a local file
// or start a program.
bool IsWebAddress(const wxString& address);
