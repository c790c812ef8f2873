/*
 * Builds the name of a temporary file beside `path` by appending a suffix. It asks the file system
 * for its name limit through pathconf and, when the result would be too long, cuts the file name
 * back to a UTF-8 character boundary first.
 */
#include "vex/siblingname.h"

#include <climits>

#include <unistd.h>

namespace vex {

namespace {

// The longest file name the folder's file system takes, in bytes.
size_t LongestName(const std::string& folder)
{
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    // pathconf answers -1 when the limit is unknown or the query fails, and NAME_MAX is used then.
    return longest > 0 ? static_cast<size_t>(longest) : NAME_MAX;
}

bool IsContinuationByte(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string SiblingName(const std::string& path, const std::string& suffix)
{
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const size_t nameLength = path.size() - nameStart;
    const size_t longest = LongestName(folder);
    // With a limit of 255, a 250-byte name and ".part" fit exactly; a suffix of 255 bytes or more
    // can never fit, so the plain concatenation is returned.
    if (nameLength + suffix.size() <= longest || suffix.size() >= longest)
        return path + suffix;
    size_t keep = longest - suffix.size();
    // The index stays inside the name, because a cut happens only when the name is longer than
    // `keep`.
    while (keep > 0 && IsContinuationByte(path[nameStart + keep]))
        --keep;
    return path.substr(0, nameStart + keep) + suffix;
}

}  // namespace vex
