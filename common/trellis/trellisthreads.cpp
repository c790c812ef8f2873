#include "common/trellis/trellisthreads.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sched.h>

namespace trellis {

namespace {

std::atomic<int> g_runThreads{0};

bool AllowedByEnvironment()
{
    const char* value = std::getenv("GRANDIX_NO_AVX2");
    return value == nullptr || std::strcmp(value, "0") == 0;
}

std::atomic<bool> g_wideAllowed{AllowedByEnvironment()};

}  // namespace

void SetRunThreads(int count)
{
    g_runThreads = count < 0 ? 0 : count;
}

int RunThreads()
{
    const int asked = g_runThreads.load();
    if (asked > 0)
        return asked;
    // The cores this process may run on: fewer than the machine has under
    // taskset or in a container, where more threads would only take turns
    // (and ask the task library for more threads than it has).
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) > 0)
        return CPU_COUNT(&usable);
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : int(cores);
}

bool CpuHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

void SetWideVectorsAllowed(bool allowed)
{
    g_wideAllowed = allowed;
}

bool UseWideVectors()
{
    return g_wideAllowed.load() && CpuHasAvx2();
}

}  // namespace trellis
