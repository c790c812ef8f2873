// Resizes one image file the way the application does and reports what it
// cost: the file is opened as a resize document, given an output size and a
// preset of the Trellis method, and written by a file job run in this thread.
//
//   resize_file INPUT OUTPUT WIDTH [HEIGHT] [--preset NAME]
//
// Without HEIGHT the height follows the width. The output format comes from
// OUTPUT's extension; an existing OUTPUT is replaced. Prints the input and
// output size, the wall time, output megapixels per second and the peak
// resident memory of the process.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filtertrellis.h"
#include "common/resizebase/resizesavebase.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/internalcodec/veximagecodec.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/metadata.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"

namespace {

// The job as the wizard runs it, minus the progress dialog.
class FileJob : public ResizeSaveBase {
public:
    FileJob() : ResizeSaveBase(false) {}
    bool UsesPreviewCache() override { return false; }
    void OnRestart() override {}
    bool OnProgress(float, float) override { return false; }
    void OnStop() override {}
};

struct Options {
    std::string input;
    std::string output;
    long width = 0;
    long height = 0;  // 0: follows the width
    std::string preset = "Generic";
};

bool ParseOptions(int argc, char** argv, Options& options)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--preset") == 0 && i + 1 < argc) {
            options.preset = argv[++i];
            continue;
        }
        char* end = nullptr;
        switch (positional++) {
        case 0:
            options.input = argv[i];
            break;
        case 1:
            options.output = argv[i];
            break;
        case 2:
            options.width = std::strtol(argv[i], &end, 10);
            if (*end != '\0' || options.width <= 0)
                return false;
            break;
        case 3:
            options.height = std::strtol(argv[i], &end, 10);
            if (*end != '\0' || options.height <= 0)
                return false;
            break;
        default:
            return false;
        }
    }
    return positional >= 3;
}

// Codecs and method as the application registers them at start-up.
void RegisterEverything()
{
    InitMetadataSupport();
    RegisterCodec(&CreateTifCodec);
    RegisterCodec(&CreatePngCodec);
    RegisterCodec(&CreateJpgCodec);
    RegisterCodec(&CreateBmpCodec);
    RegisterCodec(&CreateTgaCodec);
    RegisterCodec(&CreateGifCodec);
    RegisterCodec(&CreateVexImageCodec);
    RegisterMethod(std::make_unique<FilterTrellis>());
}

double PeakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

int Run(const Options& options)
{
    const wxString input = wxString::FromUTF8(options.input.c_str());
    const wxString output = wxString::FromUTF8(options.output.c_str());

    FilterDoc doc;
    if (!doc.OpenImage(input, wxString())) {
        std::fprintf(stderr, "cannot open %s\n", options.input.c_str());
        return 1;
    }
    const wxFileName outputName(output);
    doc.SetOutputPath(outputName);
    doc.SetOutputFormat(outputName.GetExt());
    doc.SetExistsPolicy(kExistsOverwrite);
    doc.SetWidth(double(options.width), vex::kUnitPixels);
    if (options.height > 0) {
        doc.SetHeight(double(options.height), vex::kUnitPixels);
        doc.SetAspectMode(kAspectFree);
    } else {
        doc.SetAspectMode(kAspectHeightFollowsWidth);
    }

    std::unique_ptr<Filter> method = CreateMethod(-1);
    const gxMethodPreset* preset =
        method ? FindPreset(*method, wxString::FromUTF8(options.preset.c_str()), false) : nullptr;
    if (preset == nullptr) {
        std::fprintf(stderr, "no preset named \"%s\"\n", options.preset.c_str());
        return 2;
    }
    method->m_values = preset->m_values;
    doc.SetMethod(*method);

    const OrientedSize inputSize = doc.GetSourceImage().GetSize();
    const OutputPixelSize outputSize = doc.GetPixelSize();

    const auto start = std::chrono::steady_clock::now();
    FileJob job;
    job.Start(&doc, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    job.Shutdown();

    const double megapixels = double(outputSize.width) * double(outputSize.height) / 1e6;
    std::printf("input      %u x %u\n", inputSize.width, inputSize.height);
    std::printf("output     %u x %u (%s)\n", outputSize.width, outputSize.height, options.preset.c_str());
    std::printf("result     %s\n", job.GetResult() ? "written" : "FAILED");
    std::printf("wall time  %.3f s\n", seconds);
    std::printf("throughput %.3f output MP/s\n", seconds > 0 ? megapixels / seconds : 0.0);
    std::printf("peak RSS   %.1f MiB\n", PeakResidentMiB());
    return job.GetResult() ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT WIDTH [HEIGHT] [--preset NAME]\n", argv[0]);
        return 64;
    }
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fprintf(stderr, "the toolkit could not be initialised\n");
        return 1;
    }
    RegisterEverything();
    const int status = Run(options);
    UnregisterAllMethods();
    DeleteAllCodecs();
    ShutdownMetadataSupport();
    return status;
}
