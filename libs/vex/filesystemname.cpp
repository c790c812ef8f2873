#include "vex/filesystemname.h"

namespace vex {

std::string FileSystemName(const wxString& path)
{
    const wxCharBuffer bytes = path.fn_str();
    // A failed conversion gives a buffer without data.
    if (bytes.data() == nullptr)
        return std::string();
    return std::string(bytes.data(), bytes.length());
}

std::filesystem::path FileSystemPath(const wxString& path)
{
    return std::filesystem::path(FileSystemName(path));
}

}  // namespace vex
