#pragma once
// A path as the file system names it: the bytes of the file name encoding
// that the toolkit uses for every file name (the locale's character set, or
// what G_FILENAME_ENCODING says). Under a UTF-8 locale that is UTF-8; under
// EUC-JP, KOI8-R or ISO-8859-1 a non-ASCII name has other bytes, and only
// these find the file that the user chose.
#include <filesystem>
#include <string>

#include <wx/string.h>

namespace vex {

// Empty when the path has a character the encoding cannot hold: no file
// can have that name, and nothing must be opened or made under another.
std::string FileSystemName(const wxString& path);

std::filesystem::path FileSystemPath(const wxString& path);

}  // namespace vex
