// A file job that holds still in the middle of writing: the program that the
// test of killed jobs starts and then ends with a signal.
//
//   killed_job_child SOURCE OUTPUT [part|temporary thread|other-thread]
//
// Enlarges SOURCE to twice its size into OUTPUT (an existing OUTPUT is
// replaced) on a worker thread, as the application does, with a stand-in
// method. Once a few rows are in the ".part" file it prints "writing" and
// reads its standard input; when that ends, the job goes on and finishes.
// Exit status 0 when the output was written.
//
// With the last two arguments, the program signals itself with SIGTERM the
// instant the job has made its ".part" file ("part") or the metadata
// rewrite's temporary file ("temporary"): sent to the thread that made the
// file ("thread"), or to the main thread ("other-thread"), as the system
// picks any thread that does not hold the signal off for one sent to the
// program. The job then never holds still.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <wx/init.h>

#include "jobs_test_support.h"
#include "vex/platform/removedontermination.h"

namespace {

constexpr int kRowsBeforeWaiting = 3;

void WaitForTheEndOfInput()
{
    std::puts("writing");
    std::fflush(stdout);
    char byte = 0;
    while (::read(0, &byte, 1) > 0) {
    }
}

// Which file's making is signalled, and to which thread.
bool g_signalTemporary = false;
bool g_signalOtherThread = false;
pid_t g_mainThread = 0;

bool IsTheSignalledFile(const char* name)
{
    if (g_signalTemporary)
        return std::strstr(name, ".tmp-") != nullptr;
    const size_t length = std::strlen(name);
    return length >= 5 && std::strcmp(name + length - 5, ".part") == 0;
}

// Runs on the making thread the instant its file exists.
void SignalWhenMade(const char* name)
{
    if (!IsTheSignalledFile(name))
        return;
    if (!g_signalOtherThread) {
        pthread_kill(pthread_self(), SIGTERM);
        return;
    }
    // The main thread takes it; this thread goes on once the signal has
    // come on to it (or the program has ended).
    ::tgkill(::getpid(), g_mainThread, SIGTERM);
    sigset_t pending;
    do {
        sched_yield();
        sigpending(&pending);
    } while (sigismember(&pending, SIGTERM) == 0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 5)
        return 64;
    const bool signalWhenMade = argc == 5;
    if (signalWhenMade) {
        g_signalTemporary = std::string(argv[3]) == "temporary";
        g_signalOtherThread = std::string(argv[4]) == "other-thread";
        g_mainThread = ::gettid();
        vex::platform::RemovedOnTermination::SetMadeHook(&SignalWhenMade);
    }
    wxInitializer wx;
    if (!wx.IsOk())
        return 1;
    RegisterStandardCodecs();

    FilterDoc doc;
    if (!doc.OpenImage(wxString::FromUTF8(argv[1]), wxString()))
        return 1;
    const wxFileName output(wxString::FromUTF8(argv[2]));
    doc.SetOutputPath(output);
    doc.SetOutputFormat(output.GetExt());
    doc.SetExistsPolicy(kExistsOverwrite);
    const OrientedSize size = doc.GetSourceImage().GetSize();
    doc.SetWidth(2.0 * size.width, vex::kUnitPixels);
    doc.SetHeight(2.0 * size.height, vex::kUnitPixels);
    doc.SetMethod(jobtest::FakeMethod());
    if (!signalWhenMade) {
        jobtest::FakeControl().beforeRow = [](int row, ResizeBase*) {
            if (row == kRowsBeforeWaiting)
                WaitForTheEndOfInput();
        };
    }

    jobtest::TestJob job(true);
    job.Start(&doc, nullptr);
    job.Wait();
    const bool written = job.GetResult();
    job.Shutdown();
    ReleasePixelCaches();
    DeleteAllCodecs();
    return written ? 0 : 1;
}
