#pragma once
// What is said about an output file that exists already, in the interface's
// language: the question before it is replaced, and the report when it
// stands in the way.
#include <wx/string.h>

// The question before an existing file is replaced, translated, with "%s"
// for its path.
wxString OverwriteQuestionText();
// What is said when a file is in the way: the question's first line, "'%s'
// already exists.", in the same language.
wxString OutputExistsText();
