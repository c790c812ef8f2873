#pragma once
// Whether an output's name is too long for the file system to take, known
// before a job spends its time on the pixels: the wizard's name page and the
// resize_file tool both ask before they start one.
#include <wx/filename.h>

// Whether the file system would refuse `output` for its length: its name
// longer than the folder's file system allows (counted in the bytes the
// file system stores), or the whole path longer than the system takes.
bool IsOutputNameTooLong(const wxFileName& output);
