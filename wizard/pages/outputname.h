#pragma once
// How the output-name page turns what the user typed into the output file
// and its format. The extension chooses the format; only formats the
// program can write count (not the internal in-memory one, not GIF).
#include <wx/filename.h>
#include <wx/string.h>

// Whether a codec that is not internal can write files with this extension.
bool IsWritableExtension(const wxString& extension);

// The format for an output name's extension: the extension itself when it
// is writable, else the format already chosen, else "bmp".
wxString ChooseOutputFormat(const wxString& extension, const wxString& currentFormat);

// The output file for a typed name: a full path stands as typed; any other
// name is placed in `folder`, whatever folder part it had.
wxFileName BuildOutputFileName(const wxString& typed, const wxString& folder);

// The name proposed for the result of `inputPath`: its name, "-" and the
// translated "Resized", with the input's extension when that format can be
// written, else with the extension of the format that will be written.
wxString ProposeOutputName(const wxString& inputPath, const wxString& currentFormat);
