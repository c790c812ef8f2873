#pragma once
// Helpers for the resize-job tests: every codec registered as at start-up, a
// stand-in method whose run the test steers row by row, a job that records
// its hooks, and small file utilities.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/method/filter.h"
#include "common/document/filterdoc.h"
#include "common/method/filtertrellis.h"
#include "common/method/imageaccessor.h"
#include "common/source/pixelcaches.h"
#include "common/resizebase/resizesavebase.h"
#include "imagecodec/bmpcodec/bmpcodec.h"
#include "imagecodec/codecregistry.h"
#include "imagecodec/exivmetadata.h"
#include "imagecodec/standardcodecs.h"
#include "imagecodec/gifcodec/gifcodec.h"
#include "imagecodec/internalcodec/veximagecodec.h"
#include "imagecodec/jpgcodec/jpgcodec.h"
#include "imagecodec/pngcodec/pngcodec.h"
#include "imagecodec/tgacodec/tgacodec.h"
#include "imagecodec/tifcodec/tifcodec.h"
#include "../source_test_support.h"
#include "support/test_helpers.h"
#include "vex/filesys.h"

namespace jobtest {

namespace fs = std::filesystem;

inline wxString Wx(const std::string& utf8)
{
    return wxString::FromUTF8(utf8.c_str());
}

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Every ".part" file left in a folder.
inline std::vector<std::string> PartFiles(const fs::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".part")
            found.push_back(entry.path().filename().string());
    return found;
}

// A gate the stand-in method can wait at until the test opens it.
class Gate {
public:
    void Reach()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reached = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    void WaitUntilReached()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_reached; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_open = false;
};

// A job (TestJob, WizardResizer, ...) that waits at `gate` once the rewrite
// of its finished file has told that half of its work is done. A rewrite
// that never tells its half is held before the file takes the output's name
// instead, so that the test sees it (heldInTheRewrite false) rather than
// waiting for ever.
template <class Job> class HeldHalfwayThroughTheRewrite : public Job {
public:
    template <class... JobArguments>
    explicit HeldHalfwayThroughTheRewrite(Gate& gate, JobArguments&&... arguments)
        : Job(std::forward<JobArguments>(arguments)...), m_gate(gate)
    {}
    void OnClosingProgress(float done) override
    {
        Job::OnClosingProgress(done);
        if (done >= 0.5f)
            HoldOnce(true);
    }
    void Finish() override
    {
        HoldOnce(false);
        Job::Finish();
    }
    std::atomic<bool> heldInTheRewrite{false};

private:
    void HoldOnce(bool inTheRewrite)
    {
        if (m_held)
            return;
        m_held = true;
        heldInTheRewrite = inTheRewrite;
        m_gate.Reach();
    }
    Gate& m_gate;
    bool m_held = false;
};

// How the stand-in method behaves; the job runs a clone, so the knobs are
// shared rather than per object.
struct FakeRunControl {
    // Rows handed on before the run returns on its own (-1: all).
    int stopAfter = -1;
    // Called before each row with the row number, on the job's thread.
    std::function<void(int row, ResizeBase* job)> beforeRow;
    std::atomic<int> rowsWritten{0};
    std::atomic<int> rowsTotal{1};
};

inline FakeRunControl& FakeControl()
{
    static FakeRunControl control;
    return control;
}

inline void ResetFakeControl()
{
    FakeRunControl& c = FakeControl();
    c.stopAfter = -1;
    c.beforeRow = nullptr;
    c.rowsWritten = 0;
    c.rowsTotal = 1;
}

// Makes the stand-in method wait at gate before it produces row `row`.
inline void HoldBeforeRow(Gate& gate, int row)
{
    FakeControl().beforeRow = [&gate, row](int current, ResizeBase*) {
        if (current == row)
            gate.Reach();
    };
}

// Nearest-neighbour resampling that asks the abort test before every row,
// as the real engine does.
class FakeMethod : public Filter {
public:
    void RegisterSettings() override {}
    uint32_t GetMethodCode() const override { return MakeMethodCode('f', 'a', 'k', 'e'); }
    float GetProgress() const override
    {
        return float(FakeControl().rowsWritten.load()) / float(FakeControl().rowsTotal.load());
    }
    std::unique_ptr<Filter> CreateInstance() const override { return std::make_unique<FakeMethod>(); }
    wxString GetDisplayName() const override { return L"Fake"; }
    wxString GetKey() const override { return L"fake"; }

    void Run(ImageAccessor* src, const vex::FloatRect& srcRect, ImageAccessor* dst,
             const vex::IntRect& dstRect, ResizeBase* job, bool, uint32_t) override
    {
        FakeRunControl& control = FakeControl();
        control.rowsTotal = std::max(dstRect.height, 1);
        const size_t samples = size_t(src->GetBytesPerPixel() / 2);
        std::vector<uint16_t> in(size_t(src->GetWidth()) * samples);
        std::vector<uint16_t> out(size_t(dstRect.width) * samples);
        for (int row = 0; row < dstRect.height; ++row) {
            if (control.stopAfter >= 0 && row >= control.stopAfter)
                return;
            if (control.beforeRow)
                control.beforeRow(row, job);
            if (job && job->CheckAbort())
                return;
            const int sy = int(float(row) * srcRect.height / float(dstRect.height));
            src->ReadRows(0, sy, src->GetWidth(), in.data(), nullptr);
            for (int x = 0; x < dstRect.width; ++x) {
                const int sx = int(float(x) * srcRect.width / float(dstRect.width));
                std::copy_n(&in[size_t(sx) * samples], samples, &out[size_t(x) * samples]);
            }
            dst->WriteRows(0, row, dstRect.width, out.data(), nullptr);
            ++control.rowsWritten;
        }
    }
};

// A file job that records its hooks.
class TestJob : public ResizeSaveBase {
public:
    explicit TestJob(bool threaded) : ResizeSaveBase(threaded) {}
    ~TestJob() override { JoinWorker(); }

    bool UsesPreviewCache() override { return false; }
    void OnRestart() override {}
    bool OnProgress(float done, float rowsDone) override
    {
        progress.push_back(done);
        (void)rowsDone;
        return abortOnProgress;
    }
    void OnStop() override { ++stops; }
    void OnFinished() override
    {
        ResizeSaveBase::OnFinished();
        ++finished;
    }

    // Waits for the worker (threaded jobs).
    void Wait() { JoinWorker(); }

    std::vector<float> progress;
    bool abortOnProgress = false;
    int stops = 0;
    std::atomic<int> finished{0};
};

// A test's own output format: a 4-byte header, then the rows as they come.
// Tests derive from it to fail or to look at what the job hands over.
class PlainRowEncoder : public FormatEncoder {
public:
    bool WantsBottomUpRows() const override { return false; }
    int SupportedFormatCount() const override { return 1; }
    const vex::PixelFormat* SupportedFormats() const override
    {
        static const vex::PixelFormat formats[] = {vex::PixelFormat(vex::kPixelBGR8)};
        return formats;
    }
    bool WriteHeader() override { return WriteAll("HEAD", 4); }
    bool WriteRow(const LineBuffer& line) override
    {
        return WriteAll(line.GetData(), line.GetBytesPerLine());
    }
};

// A format that is only written, with a test's own encoder, found by the
// extension the test names it with.
template <class Encoder> class EncoderOnlyCodec : public FormatCodec {
public:
    explicit EncoderOnlyCodec(const char* extension) : m_extension(extension) {}
    vex::string GetDescription() const override { return m_extension; }
    std::unique_ptr<FormatDecoder> CreateDecoder() const override { return nullptr; }
    std::unique_ptr<FormatEncoder> CreateEncoder() const override { return std::make_unique<Encoder>(); }
    vex::string GetExtensions() const override { return m_extension; }
    uint32_t GetFileType() const override { return FourCharCode("TEST"); }

private:
    vex::string m_extension;
};

// Codecs as the application registers them, every pixel cache emptied
// around each test, and the Trellis method registered.
class JobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        RegisterStandardCodecs();
        RegisterMethod(std::make_unique<FilterTrellis>());
    }
    static void TearDownTestSuite()
    {
        ReleasePixelCaches();
        UnregisterAllMethods();
        DeleteAllCodecs();
    }
    void SetUp() override
    {
        ReleasePixelCaches();
        ResetFakeControl();
    }
    void TearDown() override
    {
        ReleasePixelCaches();
        ResetFakeControl();
    }

    // A 24-bit BMP source with a distinct colour per pixel.
    std::string WriteSource(const std::string& name, int width, int height)
    {
        const std::string path = dir.file(name);
        sourcetest::WriteBmp24(path, width, height, sourcetest::UniqueColour);
        return path;
    }

    // A JPEG source with Exif metadata, which a JPEG output gets by a
    // rewrite of its finished file.
    std::string WriteTaggedJpegSource(const std::string& name, int width, int height)
    {
        const std::string path = dir.file(name);
        dmExiv metadata;
        metadata.Exif()["Exif.Image.Make"] = "Grandix test camera";
        ImageInfo info;
        info.Set(width, height, vex::kPixelBGR8, 72, 72);
        info.SetMetadata(&metadata);
        std::unique_ptr<FormatEncoder> encoder = CreateEncoderForExtension("jpg");
        vex::VexFilePtr file = vex::NewFileSys()->CreateFile(vex::string(path.c_str()), 0, 0);
        EXPECT_TRUE(encoder && file && encoder->Open(file.release(), info));
        LineBuffer line(width, vex::kPixelBGR8);
        for (int y = 0; y < height && encoder; ++y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t colour = sourcetest::UniqueColour(x, y);
                std::memcpy(line.GetData() + 3 * x, &colour, 3);
            }
            EXPECT_TRUE(encoder->WriteLine(line));
        }
        EXPECT_TRUE(encoder && encoder->Close());
        return path;
    }

    // A document that resizes source into output (format from its
    // extension) at width x height with the stand-in method.
    void SetUpDocument(FilterDoc& doc, const std::string& source, const std::string& output, int width,
                       int height)
    {
        ASSERT_TRUE(doc.OpenImage(Wx(source), wxString()));
        const fs::path out(output);
        doc.SetOutputPath(wxFileName(Wx(output)));
        doc.SetOutputFormat(Wx(out.extension().string()));
        doc.SetWidth(width, vex::kUnitPixels);
        doc.SetHeight(height, vex::kUnitPixels);
        doc.SetMethod(FakeMethod());
    }

    // The same with the Trellis method and its default preset, whose run
    // forgets its progress when it ends, as the application's does.
    void SetUpTrellisDocument(FilterDoc& doc, const std::string& source, const std::string& output, int width,
                              int height)
    {
        SetUpDocument(doc, source, output, width, height);
        std::unique_ptr<Filter> trellis = CreateMethod(-1);
        ASSERT_TRUE(trellis);
        doc.SetMethod(*trellis);
    }

    testing_support::TempDir dir;
};

}  // namespace jobtest
