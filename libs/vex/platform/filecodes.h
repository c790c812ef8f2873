#pragma once
// Four-character file type and creator codes.
//
// Some file systems keep two such codes beside every file; files written here
// carry them so that formats and callers stay the same on every platform.
// This platform has no place for them: setting them does nothing. A hook lets
// a test see what would have been set.
#include <cstdint>
#include <functional>

#include <wx/string.h>

namespace vex::platform {

// A code from four characters, the first in the most significant byte.
constexpr uint32_t FourCharCode(char a, char b, char c, char d)
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(d));
}

// Gives the named file its type and creator codes where the file system keeps
// them. Answers true: having nothing to set is not a failure.
bool SetFileTypeAndCreator(const wxString& path, uint32_t type, uint32_t creator);

// Called by SetFileTypeAndCreator with its arguments; an empty function removes it.
using FileCodesObserver = std::function<void(const wxString& path, uint32_t type, uint32_t creator)>;
void SetFileCodesObserver(FileCodesObserver observer);

}  // namespace vex::platform
