#pragma once
// Files that must not outlive the program when it is ended by SIGTERM,
// SIGINT or SIGHUP (another program stops it, the user presses Ctrl+C or
// logs out): a job's unfinished output and the temporary files beside it.
//
// While such an object lives, a handler of those signals removes its file,
// and then lets the signal end the program as it would have. The handler is
// installed with the first object, for each of the signals whose action is
// still the default one: a signal that is ignored (as under nohup) or handled
// by someone else stays so. A few dozen files may be watched at once, with
// names of up to PATH_MAX bytes; others are simply not removed.
#include <string>

namespace vex::platform {

class RemovedOnTermination {
public:
    // Watches `path` (in the file system's encoding).
    explicit RemovedOnTermination(const std::string& path);
    // Stops watching; the file itself is left as it is.
    ~RemovedOnTermination();
    RemovedOnTermination(const RemovedOnTermination&) = delete;
    RemovedOnTermination& operator=(const RemovedOnTermination&) = delete;

    // Whether the file is watched (false when no room was left).
    bool IsWatched() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};

}  // namespace vex::platform
