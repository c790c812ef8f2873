#include "common/document/outputnamelength.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "vex/filesystemname.h"

bool IsOutputNameTooLong(const wxFileName& output)
{
    // Measured as the job will open the file: in the file name encoding. A
    // name that has no such form is left for the job to report.
    const std::string name = vex::FileSystemName(output.GetFullName());
    const std::string path = vex::FileSystemName(output.GetFullPath());
    const std::string folder = vex::FileSystemName(output.GetPath());
    if (name.empty() || path.empty())
        return false;
    long nameMax = pathconf(folder.c_str(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    // PATH_MAX counts the terminating zero.
    return name.size() > static_cast<size_t>(nameMax) || path.size() >= PATH_MAX;
}
