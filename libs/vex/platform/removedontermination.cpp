#include "vex/platform/removedontermination.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace vex::platform {

namespace {

constexpr int kSlotCount = 32;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// One watched file. The handler may interrupt any thread at any moment, so
// the slot is read like a sequence lock: the number is odd while the path is
// being written, and a path read while it changed is not used.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<bool> watched{false};
    std::atomic<unsigned> sequence{0};
    char path[PATH_MAX] = {};
};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free);

Slot g_slots[kSlotCount];

// Copies the slot's path into `path`; false when it is not watched or
// changed while it was read.
bool ReadWatchedPath(const Slot& slot, char (&path)[PATH_MAX])
{
    if (!slot.watched.load(std::memory_order_acquire))
        return false;
    const unsigned before = slot.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0)
        return false;
    for (size_t i = 0; i < PATH_MAX; ++i)
        path[i] = slot.path[i];
    std::atomic_thread_fence(std::memory_order_acquire);
    return slot.watched.load(std::memory_order_relaxed) &&
           slot.sequence.load(std::memory_order_relaxed) == before && path[PATH_MAX - 1] == '\0';
}

// Only async-signal-safe calls in here: unlink, sigaction, raise.
void OnTerminationSignal(int signal)
{
    const int savedErrno = errno;
    for (const Slot& slot : g_slots) {
        char path[PATH_MAX];
        if (ReadWatchedPath(slot, path))
            ::unlink(path);
    }
    // The default action again, and the signal once more: it is blocked
    // while this handler runs and ends the program as soon as it returns.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    raise(signal);
    errno = savedErrno;
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = &OnTerminationSignal;
        sigemptyset(&action.sa_mask);
        // One removal at a time, whichever of the signals comes.
        for (const int signal : kSignals)
            sigaddset(&action.sa_mask, signal);
        for (const int signal : kSignals) {
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) != 0)
                continue;
            const bool byDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
            if (byDefault)
                sigaction(signal, &action, nullptr);
        }
    });
}

}  // namespace

RemovedOnTermination::RemovedOnTermination(const std::string& path)
{
    if (path.empty() || path.size() >= PATH_MAX)
        return;
    InstallHandler();
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = g_slots[i];
        bool free = false;
        if (!slot.taken.compare_exchange_strong(free, true))
            continue;
        slot.sequence.fetch_add(1, std::memory_order_acq_rel);
        std::atomic_thread_fence(std::memory_order_release);
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.sequence.fetch_add(1, std::memory_order_release);
        slot.watched.store(true, std::memory_order_release);
        slot_ = i;
        return;
    }
}

RemovedOnTermination::~RemovedOnTermination()
{
    if (slot_ < 0)
        return;
    Slot& slot = g_slots[slot_];
    slot.watched.store(false, std::memory_order_release);
    slot.taken.store(false, std::memory_order_release);
}

}  // namespace vex::platform
