#include "vex/platform/guardedmapping.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace vex::platform {

namespace {

constexpr int kSlotCount = 64;
// A slot's begin while it is being filled or emptied; 0 while it is free.
constexpr uintptr_t kClaimed = 1;

// One guarded mapping as the signal handler sees it: lock-free atomics only,
// since the handler may run on any thread at any moment.
struct Slot {
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

Slot g_slots[kSlotCount];
uintptr_t g_pageSize = 4096;
struct sigaction g_previous {};

bool IsSent(const siginfo_t* info)
{
    return info == nullptr || info->si_code <= 0;  // kill or raise, not a fault
}

// Hands a SIGBUS that is not ours on as if the guard were not there.
void PassOn(int signal, siginfo_t* info, void* context)
{
    if ((g_previous.sa_flags & SA_SIGINFO) != 0) {
        if (g_previous.sa_sigaction != nullptr)
            g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    if (g_previous.sa_handler == SIG_IGN && IsSent(info))
        return;
    // The default action: a fault happens again as soon as this handler
    // returns and ends the program as it always did; a sent signal is sent
    // again.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(signal, &byDefault, nullptr);
    if (IsSent(info))
        raise(signal);
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (!IsSent(info)) {
        const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
        for (Slot& slot : g_slots) {
            const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
            if (begin <= kClaimed || address < begin || address >= slot.end.load(std::memory_order_acquire))
                continue;
            // A page of zeros in place of the one the file lost; the access
            // is repeated when the handler returns and reads it. The system
            // call itself: nothing but it is safe inside a signal handler.
            const uintptr_t page = address & ~(g_pageSize - 1);
            const long mapped = syscall(SYS_mmap, page, g_pageSize, PROT_READ,
                                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
            if (mapped == static_cast<long>(page)) {
                slot.cut.store(true, std::memory_order_relaxed);
                errno = savedErrno;
                return;
            }
            break;
        }
    }
    PassOn(signal, info, context);
    errno = savedErrno;
}

void InstallHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pageSize > 0)
            g_pageSize = static_cast<uintptr_t>(pageSize);
        struct sigaction action {};
        action.sa_sigaction = &OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &g_previous);
    });
}

int ClaimSlot(uintptr_t begin, uintptr_t end)
{
    for (int i = 0; i < kSlotCount; ++i) {
        uintptr_t free = 0;
        Slot& slot = g_slots[i];
        if (!slot.begin.compare_exchange_strong(free, kClaimed))
            continue;
        slot.cut.store(false, std::memory_order_relaxed);
        slot.end.store(end, std::memory_order_release);
        slot.begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

}  // namespace

GuardedMapping::GuardedMapping(int fd, size_t length)
{
    if (fd < 0 || length == 0)
        return;
    InstallHandler();
    void* address = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED)
        return;
    const auto begin = reinterpret_cast<uintptr_t>(address);
    // The last page is mapped whole, and may be cut too.
    const uintptr_t end = (begin + length + g_pageSize - 1) & ~(g_pageSize - 1);
    slot_ = ClaimSlot(begin, end);
    if (slot_ < 0) {
        munmap(address, length);
        return;
    }
    data_ = address;
    length_ = length;
}

GuardedMapping::~GuardedMapping()
{
    if (data_ == nullptr)
        return;
    Slot& slot = g_slots[slot_];
    // Out of the handler's sight before the addresses can be reused.
    slot.begin.store(kClaimed, std::memory_order_release);
    munmap(data_, length_);
    slot.end.store(0, std::memory_order_relaxed);
    slot.cut.store(false, std::memory_order_relaxed);
    slot.begin.store(0, std::memory_order_release);
}

bool GuardedMapping::WasCut() const
{
    return data_ != nullptr && g_slots[slot_].cut.load(std::memory_order_relaxed);
}

}  // namespace vex::platform
