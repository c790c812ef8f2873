#pragma once
// How the output-name page turns what the user typed into the output file
// and its format. The extension chooses the format; only formats the
// program can write count (not the internal in-memory one, not GIF).
#include <wx/filename.h>
#include <wx/string.h>

// OverwriteQuestionText and OutputExistsText, which the page asks and says.
#include "common/document/existingoutputtext.h"
// IsOutputNameTooLong, the last of the problems the page looks for.
#include "common/document/outputnamelength.h"

// Whether a codec that is not internal can write files with this extension.
bool IsWritableExtension(const wxString& extension);

// The format for an output name's extension: the extension itself when it
// is writable, else the format already chosen, else "bmp".
wxString ChooseOutputFormat(const wxString& extension, const wxString& currentFormat);

// The output file for a typed name: a full path stands as typed, "~" is the
// home folder; any other name is placed in `folder`, a folder part it has
// taken from there.
wxFileName BuildOutputFileName(const wxString& typed, const wxString& folder);

// The name proposed for the result of `inputPath`: its name, "-" and the
// translated "Resized", with the input's extension when that format can be
// written, else with the extension of the format that will be written.
wxString ProposeOutputName(const wxString& inputPath, const wxString& currentFormat);

// What keeps the resized image from being written under `output`, found
// before the job runs: a message for the user (in English, to be
// translated, its "%s" standing for `subject`), or no message when nothing
// does. In this order: a folder that is missing or cannot be written to
// (the subject is the folder), a name that is a folder, a name or path too
// long for the file system (the subject is the whole path).
struct OutputNameProblem {
    const char* message = nullptr;
    wxString subject;
};
OutputNameProblem FindOutputNameProblem(const wxFileName& output);

