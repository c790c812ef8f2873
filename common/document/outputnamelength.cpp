#include "common/document/outputnamelength.h"

#include <unistd.h>

#include <climits>
#include <cstring>

bool IsOutputNameTooLong(const wxFileName& output)
{
    // Measured as the job will open the file: in the file name encoding. A
    // name that has no such form is left for the job to report.
    const wxCharBuffer name = output.GetFullName().fn_str();
    const wxCharBuffer path = output.GetFullPath().fn_str();
    const wxCharBuffer folder = output.GetPath().fn_str();
    if (name.data() == nullptr || path.data() == nullptr || folder.data() == nullptr)
        return false;
    long nameMax = pathconf(folder.data(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    // PATH_MAX counts the terminating zero.
    return std::strlen(name.data()) > static_cast<size_t>(nameMax) || std::strlen(path.data()) >= PATH_MAX;
}
