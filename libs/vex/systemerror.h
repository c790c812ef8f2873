#pragma once
// The reason a file operation failed, in words for the user.
#include <wx/string.h>

namespace vex {

// The system's error code (errno) as a short sentence in the interface
// language: the usual causes of a failed save ("The folder does not exist",
// "Permission denied", "The disk is full", "The file system is read-only",
// "Not enough memory", "A folder of that name exists") in our own words,
// anything rarer in the system's.
// Empty for 0.
wxString DescribeSystemError(int code);
// The system's own text for the code ("No such file or directory"), in the
// message language.
wxString SystemErrorText(int code);

}  // namespace vex
