/*
 * Keeps the one process-wide observer that SetFileTypeAndCreator reports to. Setting the codes
 * does nothing else.
 */
#include "vex/platform/filecodes.h"

#include <utility>

namespace vex::platform {

namespace {
FileCodesObserver& Observer()
{
    static FileCodesObserver observer;
    return observer;
}
}  // namespace

bool SetFileTypeAndCreator(const wxString& path, uint32_t type, uint32_t creator)
{
    // An empty std::function tests false, so with no observer the call just answers true.
    if (const FileCodesObserver& observer = Observer())
        observer(path, type, creator);
    return true;
}

void SetFileCodesObserver(FileCodesObserver observer)
{
    Observer() = std::move(observer);
}

}  // namespace vex::platform
