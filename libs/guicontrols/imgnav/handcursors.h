#pragma once
// The open and the closed hand the preview shows while panning.
#include <wx/cursor.h>

// Made once, on first use (GUI thread).
const wxCursor& OpenHandCursor();
const wxCursor& ClosedHandCursor();
