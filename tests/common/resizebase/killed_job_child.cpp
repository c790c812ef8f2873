// A file job that holds still in the middle of writing: the program that the
// test of killed jobs starts and then ends with a signal.
//
//   killed_job_child SOURCE OUTPUT
//
// Enlarges SOURCE to twice its size into OUTPUT (an existing OUTPUT is
// replaced) on a worker thread, as the application does, with a stand-in
// method. Once a few rows are in the ".part" file it prints "writing" and
// reads its standard input; when that ends, the job goes on and finishes.
// Exit status 0 when the output was written.
#include <unistd.h>

#include <cstdio>

#include <wx/init.h>

#include "jobs_test_support.h"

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 64;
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
    jobtest::FakeControl().beforeRow = [](int row, ResizeBase*) {
        if (row == kRowsBeforeWaiting)
            WaitForTheEndOfInput();
    };

    jobtest::TestJob job(true);
    job.Start(&doc, nullptr);
    job.Wait();
    const bool written = job.GetResult();
    job.Shutdown();
    ReleasePixelCaches();
    DeleteAllCodecs();
    return written ? 0 : 1;
}
