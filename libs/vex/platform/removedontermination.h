#pragma once
// Files that must not outlive the program when it is ended by SIGTERM,
// SIGINT or SIGHUP (another program stops it, the user presses Ctrl+C or
// logs out): a job's unfinished output and the temporary files beside it.
//
// While such an object watches a file, a handler of those signals removes
// the file, and then lets the signal end the program as it would have. The
// handler is installed with the first file made, for each of the signals
// whose action is still the default one: a signal that is ignored (as under
// nohup) or handled by someone else stays so. A few dozen files may be
// watched at once, with names of up to PATH_MAX bytes; others are simply not
// removed.
//
// A file is watched from the instant it exists: it is made through Create,
// which keeps the signals off its thread until the file is watched, and a
// signal that another thread takes meanwhile is passed on to the making
// thread, to end the program once the file can be removed. A name that was
// taken when the file was to be made (someone else's file) is never removed.
#include <signal.h>

#include <cerrno>
#include <string>

namespace vex::platform {

class RemovedOnTermination {
public:
    RemovedOnTermination() = default;
    // Stops watching; the file itself is left as it is.
    ~RemovedOnTermination();
    RemovedOnTermination(const RemovedOnTermination&) = delete;
    RemovedOnTermination& operator=(const RemovedOnTermination&) = delete;

    // Makes a file and watches it from the instant it exists. `make` creates
    // `name` in `folder` (the folder's descriptor, or AT_FDCWD when `name` is
    // a path) only when nothing of that name exists (O_CREAT | O_EXCL), and
    // returns its descriptor, or -1 with errno set; it runs with the signals
    // held off this thread. Returns what `make` returned, with its errno.
    // The folder's descriptor must stay open while the file is watched; a
    // file watched before is forgotten first.
    template <class Make> int Create(int folder, const std::string& name, Make&& make)
    {
        sigset_t saved;
        Begin(folder, name, &saved);
        const int fd = make();
        const int error = errno;
        End(fd >= 0, name, saved);
        errno = error;
        return fd;
    }

    // Stops watching the file (it was committed, or removed); the file
    // itself is left as it is.
    void Forget();

    // For tests: called on the making thread with the file's name the
    // instant `make` made it, before Create returns; a signal sent from here
    // must still find the file. Null removes it.
    using MadeHook = void (*)(const char* name);
    static void SetMadeHook(MadeHook hook);

private:
    // Keeps the signals off this thread and takes a slot for the name; the
    // handler treats it as a file being made.
    void Begin(int folder, const std::string& name, sigset_t* saved);
    // Watches the file when it was made, else frees the slot; then lets the
    // signals (and one passed on meanwhile) come again.
    void End(bool made, const std::string& name, const sigset_t& saved);

    int slot_ = -1;
};

}  // namespace vex::platform
