#include "vex/platform/removedontermination.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace vex::platform {

namespace {

constexpr int kSlotCount = 32;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

enum SlotState : int {
    kFree,     // no file
    kMaking,   // the file may exist already, and is not watched yet
    kWatched,  // the file exists and is this program's
};

// One file. The handler may interrupt any thread at any moment, so the slot
// is read like a sequence lock: the number is odd while the name is being
// written, and a name read while it changed is not used.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<int> state{kFree};
    std::atomic<unsigned> sequence{0};
    // The thread that makes the file, and the signals it takes once it is
    // made (those it did not hold off before).
    std::atomic<pid_t> maker{0};
    std::atomic<unsigned> makerTakes{0};
    int folder = AT_FDCWD;
    char name[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<unsigned>::is_always_lock_free &&
              std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

Slot g_slots[kSlotCount];
std::atomic<RemovedOnTermination::MadeHook> g_madeHook{nullptr};

unsigned SignalBit(int signal)
{
    for (unsigned i = 0; i < sizeof kSignals / sizeof kSignals[0]; ++i)
        if (kSignals[i] == signal)
            return 1u << i;
    return 0;
}

// Copies the slot's folder and name; false when no file is watched there or
// the slot changed while it was read.
bool ReadWatchedName(const Slot& slot, int& folder, char (&name)[PATH_MAX])
{
    if (slot.state.load(std::memory_order_acquire) != kWatched)
        return false;
    const unsigned before = slot.sequence.load(std::memory_order_acquire);
    if ((before & 1) != 0)
        return false;
    folder = slot.folder;
    for (size_t i = 0; i < PATH_MAX; ++i)
        name[i] = slot.name[i];
    std::atomic_thread_fence(std::memory_order_acquire);
    return slot.state.load(std::memory_order_relaxed) == kWatched &&
           slot.sequence.load(std::memory_order_relaxed) == before && name[PATH_MAX - 1] == '\0';
}

// Another thread may be making a file that exists but is not watched yet;
// it holds the signal off until it is. The signal goes on to that thread,
// which ends the program once its file can be removed. False when no thread
// makes a file (or it would never take the signal).
bool PassOnToAMakingThread(int signal)
{
    const pid_t process = ::getpid();
    for (const Slot& slot : g_slots) {
        if (slot.state.load(std::memory_order_acquire) != kMaking)
            continue;
        const pid_t maker = slot.maker.load(std::memory_order_relaxed);
        if ((slot.makerTakes.load(std::memory_order_relaxed) & SignalBit(signal)) != 0 &&
            ::tgkill(process, maker, signal) == 0)
            return true;
    }
    return false;
}

// Only async-signal-safe calls in here: tgkill, unlinkat, sigaction, raise.
void OnTerminationSignal(int signal)
{
    const int savedErrno = errno;
    if (PassOnToAMakingThread(signal)) {
        errno = savedErrno;
        return;
    }
    for (const Slot& slot : g_slots) {
        int folder = AT_FDCWD;
        char name[PATH_MAX];
        if (ReadWatchedName(slot, folder, name))
            ::unlinkat(folder, name, 0);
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
        // A thread that only passed a signal on goes on with what it did.
        action.sa_flags = SA_RESTART;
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

void RemovedOnTermination::Begin(int folder, const std::string& name, sigset_t* saved)
{
    Forget();
    InstallHandler();
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kSignals)
        sigaddset(&signals, signal);
    pthread_sigmask(SIG_BLOCK, &signals, saved);
    if (name.empty() || name.size() >= PATH_MAX)
        return;
    unsigned takes = 0;
    for (const int signal : kSignals)
        if (sigismember(saved, signal) == 0)
            takes |= SignalBit(signal);
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = g_slots[i];
        bool free = false;
        if (!slot.taken.compare_exchange_strong(free, true))
            continue;
        slot.sequence.fetch_add(1, std::memory_order_acq_rel);
        std::atomic_thread_fence(std::memory_order_release);
        slot.folder = folder;
        std::memcpy(slot.name, name.c_str(), name.size() + 1);
        slot.sequence.fetch_add(1, std::memory_order_release);
        slot.maker.store(::gettid(), std::memory_order_relaxed);
        slot.makerTakes.store(takes, std::memory_order_relaxed);
        slot.state.store(kMaking, std::memory_order_release);
        slot_ = i;
        return;
    }
}

void RemovedOnTermination::End(bool made, const std::string& name, const sigset_t& saved)
{
    if (made) {
        if (const MadeHook hook = g_madeHook.load())
            hook(name.c_str());
    }
    if (slot_ >= 0) {
        if (made)
            g_slots[slot_].state.store(kWatched, std::memory_order_release);
        else
            Forget();
    }
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void RemovedOnTermination::Forget()
{
    if (slot_ < 0)
        return;
    Slot& slot = g_slots[slot_];
    slot.state.store(kFree, std::memory_order_release);
    slot.taken.store(false, std::memory_order_release);
    slot_ = -1;
}

RemovedOnTermination::~RemovedOnTermination()
{
    Forget();
}

void RemovedOnTermination::SetMadeHook(MadeHook hook)
{
    g_madeHook = hook;
}

}  // namespace vex::platform
