// Resizes one image file the way the application does and reports what it
// cost: the file is opened as a resize document, given an output size and a
// preset of the Trellis method, and written by a file job run in this thread.
//
//   resize_file INPUT OUTPUT --width N [--height N] [--preset NAME] [--threads N]
//   resize_file INPUT OUTPUT WIDTH [HEIGHT] [--preset NAME] [--threads N]
//
// Without a height the height follows the width. The output format comes from
// OUTPUT's extension; an existing OUTPUT is replaced. Prints the input and
// output size, the wall time (with the time until the first row reached the
// encoder, between the first and the last row, and after the last), output
// megapixels per second and the peak resident memory of the process. As in
// the application, the resampling's threads are started before the job.
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include "common/method/filter.h"
#include "common/document/filterdoc.h"
#include "common/document/filterdocsizes.h"
#include "common/document/outputnamelength.h"
#include "common/method/filtertrellis.h"
#include "common/resizebase/resizesavebase.h"
#include "common/trellis/threadwarmup.h"
#include "common/trellis/trellisthreads.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/standardcodecs.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/internalcodec/veximagecodec.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/metadata.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"

namespace {

using Clock = std::chrono::steady_clock;

// The job as the wizard runs it, minus the progress dialog. It notes when
// the first and the last row reached the encoder, which tells the parts
// before the rows (decoding, set-up, the first batch) and after them
// (closing the file) from the rows themselves.
class FileJob : public ResizeSaveBase {
public:
    FileJob() : ResizeSaveBase(false) {}
    bool UsesPreviewCache() override { return false; }
    void OnRestart() override {}
    bool OnProgress(float, float) override { return false; }
    void OnStop() override {}
    // Called on the thread that writes the rows, one row at a time.
    void OnRowWritten(int row) override
    {
        const Clock::rep now = Clock::now().time_since_epoch().count();
        Clock::rep none = 0;
        m_firstRow.compare_exchange_strong(none, now);
        m_lastRow = now;
        ResizeSaveBase::OnRowWritten(row);
    }
    // Seconds from `start` to the first and the last row written; 0 without rows.
    double FirstRowAfter(Clock::time_point start) const { return After(start, m_firstRow); }
    double LastRowAfter(Clock::time_point start) const { return After(start, m_lastRow); }

private:
    static double After(Clock::time_point start, Clock::rep ticks)
    {
        if (ticks == 0)
            return 0.0;
        return std::chrono::duration<double>(Clock::time_point(Clock::duration(ticks)) - start).count();
    }
    std::atomic<Clock::rep> m_firstRow{0};
    std::atomic<Clock::rep> m_lastRow{0};
};

struct Options {
    std::string input;
    std::string output;
    long width = 0;
    long height = 0;  // 0: follows the width
    std::string preset = "Generic";
    long threads = 0;  // 0: every core
    bool help = false;
};

constexpr const char* kSynopsis =
    "usage: resize_file INPUT OUTPUT --width N [--height N] [--preset NAME] [--threads N]\n"
    "       resize_file INPUT OUTPUT WIDTH [HEIGHT] [--preset NAME] [--threads N]\n";
constexpr const char* kDetails =
    "\n"
    "Enlarges INPUT into OUTPUT the way the application does, in this thread, and\n"
    "prints the sizes, the wall time, output megapixels per second and the peak\n"
    "resident memory. The wall time is also split at the first and the last row\n"
    "that reached the encoder: before them the input is read, the run set up and\n"
    "its first rows made (and sharpened); after them the file is finished.\n"
    "As in the application, the resampling's threads are started before the job\n"
    "and its clock.\n"
    "\n"
    "  --width N      output width in pixels (1 to 30000)\n"
    "  --height N     output height in pixels; without it the height keeps the\n"
    "                 picture's proportions\n"
    "  --preset NAME  a preset of the Trellis method by its English name\n"
    "                 (default \"Generic\")\n"
    "  --threads N    threads of the resampling (1 to 1024); without it every\n"
    "                 core, as in the application. More than one thread also\n"
    "                 encodes the rows beside the resampling\n"
    "  --help         this text\n"
    "\n"
    "The output format follows OUTPUT's extension (jpg, png, tif, bmp, tga);\n"
    "an existing OUTPUT file is replaced; a folder is refused.\n";

constexpr long kMaxThreads = 1024;

// A side length in pixels, or 0 when text is none.
long ParseSide(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > long(kMaxPixelSize))
        return 0;
    return value;
}

// False with a message on stderr when the arguments make no sense.
bool ParseOptions(int argc, char** argv, Options& options)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            return true;
        }
        if (argument == "--preset" || argument == "--width" || argument == "--height" ||
            argument == "--threads") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", argument.c_str());
                return false;
            }
            const char* value = argv[++i];
            if (argument == "--preset") {
                options.preset = value;
                continue;
            }
            if (argument == "--threads") {
                char* end = nullptr;
                options.threads = std::strtol(value, &end, 10);
                if (end == value || *end != '\0' || options.threads < 1 || options.threads > kMaxThreads) {
                    std::fprintf(stderr, "--threads: \"%s\" is not a whole number from 1 to %ld\n", value,
                                 kMaxThreads);
                    return false;
                }
                continue;
            }
            long& side = argument == "--width" ? options.width : options.height;
            side = ParseSide(value);
            if (side == 0) {
                std::fprintf(stderr, "%s: \"%s\" is not a whole number from 1 to 30000\n", argument.c_str(),
                             value);
                return false;
            }
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-' && ParseSide(argument.c_str()) == 0) {
            std::fprintf(stderr, "unknown option %s\n", argument.c_str());
            return false;
        }
        // The older form: INPUT OUTPUT WIDTH [HEIGHT].
        const int index = positional++;
        switch (index) {
        case 0:
            options.input = argument;
            break;
        case 1:
            options.output = argument;
            break;
        case 2:
        case 3: {
            long& side = index == 2 ? options.width : options.height;
            side = ParseSide(argument.c_str());
            if (side == 0) {
                std::fprintf(stderr, "\"%s\" is not a whole number from 1 to 30000\n", argument.c_str());
                return false;
            }
            break;
        }
        default:
            std::fprintf(stderr, "too many arguments: %s\n", argument.c_str());
            return false;
        }
    }
    if (positional < 2 || options.width == 0) {
        std::fprintf(stderr, "INPUT, OUTPUT and a width are needed\n");
        return false;
    }
    return true;
}

// Codecs and method as the application registers them at start-up.
void RegisterEverything()
{
    InitMetadataSupport();
    RegisterStandardCodecs();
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

    // A folder cannot become the output: refused before the input is read.
    if (wxDirExists(output)) {
        std::fprintf(stderr, "\"%s\" is a folder: give the name of the file to write\n",
                     options.output.c_str());
        return 2;
    }
    // So is a name the file system cannot take: the job would find out only
    // when it gives the finished file its name, after all the work. The
    // folder it lands in decides how long a name may be.
    wxFileName absoluteOutput(output);
    absoluteOutput.MakeAbsolute();
    if (IsOutputNameTooLong(absoluteOutput)) {
        std::fprintf(stderr, "the name \"%s\" is too long for the file system\n", options.output.c_str());
        return 2;
    }

    FilterDoc doc;
    if (!doc.OpenImage(input, wxString())) {
        std::fprintf(stderr, "cannot open %s\n", options.input.c_str());
        return 1;
    }
    const wxFileName outputName(output);
    // The job stays silent about a format it cannot write; say it here.
    if (!CreateEncoderForExtension(outputName.GetExt().utf8_str())) {
        std::fprintf(stderr, "no writable image format for \"%s\" (use jpg, png, tif, bmp or tga)\n",
                     options.output.c_str());
        return 2;
    }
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
    // The document holds each side within the limit and, to keep the shape,
    // narrows the width too when the height that follows it would pass the
    // limit. The size is therefore judged as asked for: a height that follows
    // the width is as tall as the picture's shape makes it.
    const ResolvedSizes wanted = doc.GetResolvedSizes();
    if (wanted.ExceedsMaxPixelSize()) {
        std::fprintf(stderr,
                     "the output would be %.0f x %.0f: each side must stay within 1 to 30000 pixels\n",
                     std::ceil(wanted.wantedWidth - 0.000001), std::ceil(wanted.wantedHeight - 0.000001));
        return 2;
    }
    const OutputPixelSize outputSize = doc.GetPixelSize();
    if (long(outputSize.width) != options.width ||
        (options.height > 0 && long(outputSize.height) != options.height)) {
        std::fprintf(stderr, "the output would be %u x %u: each side must stay within 1 to 30000 pixels\n",
                     outputSize.width, outputSize.height);
        return 2;
    }

    const auto start = Clock::now();
    FileJob job;
    job.Start(&doc, nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    job.Shutdown();

    const double megapixels = double(outputSize.width) * double(outputSize.height) / 1e6;
    std::printf("input      %u x %u\n", inputSize.width, inputSize.height);
    std::printf("output     %u x %u (%s)\n", outputSize.width, outputSize.height, options.preset.c_str());
    std::printf("threads    %d%s\n", trellis::RunThreads(), trellis::UseWideVectors() ? ", AVX2" : "");
    std::printf("result     %s\n", job.GetResult() ? "written" : "FAILED");
    std::printf("wall time  %.3f s\n", seconds);
    // Until the first row: reading the input, setting up, the first rows;
    // after the last: finishing and closing the file.
    const double firstRow = job.FirstRowAfter(start);
    const double lastRow = job.LastRowAfter(start);
    std::printf("first row  %.3f s\n", firstRow);
    std::printf("rows       %.3f s\n", lastRow - firstRow);
    std::printf("closing    %.3f s\n", lastRow > 0 ? seconds - lastRow : 0.0);
    std::printf("throughput %.3f output MP/s\n", seconds > 0 ? megapixels / seconds : 0.0);
    std::printf("peak RSS   %.1f MiB\n", PeakResidentMiB());
    return job.GetResult() ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (argc < 2) {
        std::fputs(kSynopsis, stderr);
        std::fputs(kDetails, stderr);
        return 64;
    }
    if (!ParseOptions(argc, argv, options)) {
        std::fputs(kSynopsis, stderr);
        std::fputs("(resize_file --help explains every option)\n", stderr);
        return 64;
    }
    if (options.help) {
        std::fputs(kSynopsis, stdout);
        std::fputs(kDetails, stdout);
        return 0;
    }
    wxInitializer wx;
    if (!wx.IsOk()) {
        std::fprintf(stderr, "the toolkit could not be initialised\n");
        return 1;
    }
    RegisterEverything();
    // The application starts the resampling's threads at start-up, long
    // before its first job; so does this tool, before the clock starts.
    trellis::SetRunThreads(int(options.threads));
    trellis::StartTaskThreads();
    const int status = Run(options);
    UnregisterAllMethods();
    DeleteAllCodecs();
    ShutdownMetadataSupport();
    return status;
}
