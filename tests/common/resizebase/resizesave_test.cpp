// File jobs: the ".part" file becomes the output only when the image is
// complete and closed; every failure leaves no ".part" and the older file as
// it was. Existing outputs follow the document's policy. Pause, resume and
// abort of a worker.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include "imagecodec/formatdecoder.h"
#include "imagecodec/jpeg_test_support.h"
#include "jobs_test_support.h"
#include "vex/memfile.h"
#include "vex/systemerror.h"

using namespace jobtest;

namespace {

// A format whose encoder writes every row but cannot finish its file, like
// a disk that fills up on the last flush.
class FailingCloseEncoder : public PlainRowEncoder {
public:
    bool OnClose() override { return false; }
};

std::unique_ptr<FormatCodec> CreateFailingCloseCodec()
{
    return std::make_unique<EncoderOnlyCodec<FailingCloseEncoder>>("failclose");
}

// Width and height of an image file, read through the codecs.
bool ReadSize(const std::string& path, int& width, int& height)
{
    std::unique_ptr<vex::FileSys> fileSys = vex::NewFileSys();
    vex::VexFilePtr file = fileSys->OpenRead(vex::string(path.c_str()));
    ImageInfo info;
    if (!file || !ReadImageInfo(file.get(), info, 1, ""))
        return false;
    width = info.GetWidth();
    height = info.GetHeight();
    return true;
}

// A folder of an ordinary user's. The tests run as root here, whom
// permission bits do not stop; acting as the user, a thread's file accesses
// are checked as the user nobody's, in a folder (and files) he owns. Run by
// an ordinary user, the test is that user.
class UserFolder {
public:
    explicit UserFolder(const fs::path& folder) : asRoot_(::geteuid() == 0) { Own(folder.string()); }
    void Own(const std::string& path) const
    {
        if (asRoot_) {
            ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0) << std::strerror(errno);
        }
    }

    // This thread's file accesses, while it lives (only this thread's: the
    // file-system ids are the thread's own).
    class Acting {
    public:
        explicit Acting(const UserFolder& folder) : asRoot_(folder.asRoot_)
        {
            if (asRoot_) {
                ::setfsgid(kNobody);
                ::setfsuid(kNobody);
            }
        }
        ~Acting()
        {
            if (asRoot_) {
                ::setfsuid(0);
                ::setfsgid(0);
            }
        }
        Acting(const Acting&) = delete;
        Acting& operator=(const Acting&) = delete;

    private:
        bool asRoot_;
    };

private:
    static constexpr uid_t kNobody = 65534;
    bool asRoot_;
};

// A job in this thread that does what the test asks between its last row
// and the commit of its file.
class JobActingBeforeItsCommit : public TestJob {
public:
    explicit JobActingBeforeItsCommit(std::function<void()> action) : TestJob(false), action_(std::move(action))
    {}
    void Finish() override
    {
        action_();
        TestJob::Finish();
    }

private:
    std::function<void()> action_;
};

class ResizeSaveTest : public JobTest {
protected:
    static void SetUpTestSuite()
    {
        JobTest::SetUpTestSuite();
        RegisterCodec(&CreateFailingCloseCodec);
    }

    void SetUp() override
    {
        JobTest::SetUp();
        source = WriteSource("source.bmp", 12, 8);
        output = dir.file("out.bmp");
    }

    // A document from `from` that replaces output, an older file.
    void SetUpReplacing(FilterDoc& doc, const std::string& from, int width, int height)
    {
        WriteText(output, "the older file");
        SetUpDocument(doc, from, output, width, height);
        doc.SetExistsPolicy(kExistsOverwrite);
    }

    // What a job in this thread did when told to make `output` a 24 x 16
    // picture of the source, replacing whatever has that name.
    struct Outcome {
        bool written = false;
        std::vector<wxString> errors;
    };
    Outcome ReplaceOutput()
    {
        FilterDoc doc;
        SetUpDocument(doc, source, output, 24, 16);
        doc.SetExistsPolicy(kExistsOverwrite);
        TestJob job(false);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);
        return {job.GetResult(), log.errors};
    }

    // A JPEG that carries Exif, IPTC and XMP: a job adds them to its output
    // by rewriting the ".part" file through a temporary file.
    std::string WriteJpegWithMetadata(const std::string& name)
    {
        const std::string path = dir.file(name);
        jpeg_test::WriteFile(path, jpeg_test::WithMetadata(jpeg_test::MakeJpeg(jpeg_test::JpegSpec{}),
                                                           jpeg_test::AddSampleMetadata));
        return path;
    }

    std::string source;
    std::string output;
};

}  // namespace

TEST_F(ResizeSaveTest, SuccessReplacesAnExistingFileAndLeavesNoPart)
{
    FilterDoc doc;
    SetUpReplacing(doc, source, 30, 20);

    TestJob job(false);
    job.Start(&doc, nullptr);

    EXPECT_TRUE(job.GetResult());
    EXPECT_EQ(job.finished, 1);
    int width = 0, height = 0;
    ASSERT_TRUE(ReadSize(output, width, height));
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 20);
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(ResizeSaveTest, EveryFailureLeavesNoPartAndTheOlderFileUnchanged)
{
    struct Case {
        const char* what;
        std::function<void(FilterDoc&, TestJob&)> arrange;
        const wchar_t* message = nullptr;  // the one error logged, if any
    };
    const Case cases[] = {
        {"abort during the run",
         [](FilterDoc&, TestJob&) {
             FakeControl().beforeRow = [](int row, ResizeBase* job) {
                 if (row == 5)
                     job->Abort();
             };
         }},
        {"run that ends early without an abort", [](FilterDoc&, TestJob&) { FakeControl().stopAfter = 7; }},
        {"progress report that asks to stop",
         [](FilterDoc&, TestJob& job) {
             job.abortOnProgress = true;
             FakeControl().beforeRow = [](int row, ResizeBase* j) {
                 if (row == 2)
                     j->ReportProgress();
             };
         }},
        {"encoder that cannot finish its file",
         [this](FilterDoc& doc, TestJob&) {
             doc.SetOutputPath(wxFileName(Wx(dir.file("out.failclose"))));
             doc.SetOutputFormat(L"failclose");
             WriteText(dir.file("out.failclose"), "the older file");
         },
         L"Unable to write the file '"},
        {"unknown output format", [](FilterDoc& doc, TestJob&) { doc.SetOutputFormat(L"nosuchformat"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFakeControl();
        FilterDoc doc;
        SetUpReplacing(doc, source, 24, 16);
        TestJob job(false);
        c.arrange(doc, job);

        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);

        EXPECT_FALSE(job.GetResult());
        if (c.message) {
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_NE(log.errors[0].Find(c.message), wxNOT_FOUND) << log.errors[0];
            EXPECT_NE(log.errors[0].Find(doc.GetOutputFullPath()), wxNOT_FOUND) << "names the user's file";
            EXPECT_EQ(log.errors[0].Find(L".part"), wxNOT_FOUND) << log.errors[0];
        } else {
            EXPECT_TRUE(log.errors.empty()) << log.errors[0];
        }
        EXPECT_TRUE(PartFiles(dir.path()).empty());
        EXPECT_EQ(ReadAll(std::string(doc.GetOutputFullPath().utf8_str())), "the older file");
    }
}

TEST_F(ResizeSaveTest, SourceWhoseRowsCannotBeDecodedFailsTheJobAndSaysWhyOnce)
{
    // The header reads well, so the job starts; the rows run out at about
    // 60 % while the run reads them as they are decoded.
    jpeg_test::JpegSpec spec;
    spec.width = 16;
    spec.height = 400;
    std::vector<uint8_t> bytes = jpeg_test::MakeJpeg(spec);
    bytes.resize(bytes.size() * 6 / 10);
    const std::string cut = dir.file("cut.jpg");
    jpeg_test::WriteFile(cut, bytes);
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded);
        FilterDoc doc;
        SetUpReplacing(doc, cut, 32, 800);
        TestJob job(threaded);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);
        job.Wait();
        wxLog::FlushActive();  // what the worker logged

        EXPECT_FALSE(job.GetResult());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].Find(L"Could not open file '" + Wx(cut) + L"'.\n"), wxNOT_FOUND)
            << log.errors[0];
        EXPECT_TRUE(PartFiles(dir.path()).empty());
        EXPECT_EQ(ReadAll(output), "the older file");
        EXPECT_LT(FakeControl().rowsWritten.load(), 800)
            << "the run stops at the first row that is not there";

        // Nothing of the failed decode is left to hold up the next job.
        ResetFakeControl();
        FilterDoc good;
        SetUpReplacing(good, source, 30, 20);
        TestJob next(threaded);
        next.Start(&good, nullptr);
        next.Wait();
        EXPECT_TRUE(next.GetResult());
        ResetFakeControl();
    }
}

TEST_F(ResizeSaveTest, OpeningFailuresSayWhyOnce)
{
    struct Case {
        const char* what;
        std::string outputPath;
        const wchar_t* message;   // null: nothing is logged
        const wchar_t* reason{};  // the second line of the message
    };
    const Case cases[] = {
        {"folder that does not exist", dir.file("missing/out.bmp"), L"Unable to create the file",
         L"The folder does not exist"},
        {"no encoder for the format", dir.file("out.nosuchformat"), nullptr},
        // Its encoder fills images in memory and would leave a 0-byte file.
        {"the internal in-memory format", dir.file("out.veximage"), L"Unable to find a suitable codec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FilterDoc doc;
        SetUpDocument(doc, source, c.outputPath, 24, 16);
        TestJob job(false);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);
        EXPECT_FALSE(job.GetResult());
        if (c.message) {
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_NE(log.errors[0].Find(c.message), wxNOT_FOUND) << log.errors[0];
            if (c.reason) {
                // The file the user chose, never the internal ".part", and why.
                EXPECT_TRUE(log.errors[0].EndsWith(L"Unable to create the file '" + Wx(c.outputPath) +
                                                   L"'.\n" + c.reason))
                    << log.errors[0];
            }
        } else {
            EXPECT_TRUE(log.errors.empty());
        }
        EXPECT_FALSE(fs::exists(c.outputPath));
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
    // A job without a document fails with a message of its own.
    TestJob job(false);
    sourcetest::LogCapture log;
    job.Start(nullptr, nullptr);
    EXPECT_FALSE(job.GetResult());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].Find(L"Unknown error: "), wxNOT_FOUND);
}

TEST_F(ResizeSaveTest, FailureBeforeTheJobMadeItsPartLeavesThatNameAlone)
{
    // "<output>.part" may belong to somebody else (a browser's unfinished
    // download of the same name): a job that never created it must not
    // remove it, and the older output stays as it was.
    const std::string part = output + ".part";
    WriteText(output, "the older file");
    WriteText(part, "somebody else's");
    FilterDoc doc;
    SetUpDocument(doc, source, output, 24, 16);
    doc.SetOutputFormat(L"nosuchformat");
    doc.SetExistsPolicy(kExistsOverwrite);
    TestJob job(false);
    sourcetest::LogCapture log;
    job.Start(&doc, nullptr);

    EXPECT_FALSE(job.GetResult());
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(ReadAll(output), "the older file");
    EXPECT_EQ(ReadAll(part), "somebody else's");
}

TEST_F(ResizeSaveTest, APartNameThatIsTakenIsNeverWrittenThroughOrRemoved)
{
    // Whatever holds "<output>.part" (a user's own file, a folder, a link
    // planted to make the job overwrite its target, a link to nowhere) stays
    // exactly as it was; the job writes beside it and still succeeds.
    const std::string part = output + ".part";
    const std::string target = dir.file("target.txt");
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a user's own file", [&] { WriteText(part, "mine"); }, [&] { EXPECT_EQ(ReadAll(part), "mine"); }},
        {"a folder", [&] { fs::create_directory(part); }, [&] { EXPECT_TRUE(fs::is_directory(part)); }},
        {"a link to another file",
         [&] {
             WriteText(target, "not to be overwritten");
             fs::create_symlink(target, part);
         },
         [&] {
             EXPECT_TRUE(fs::is_symlink(part));
             EXPECT_EQ(ReadAll(target), "not to be overwritten");
         }},
        {"a link to nowhere", [&] { fs::create_symlink(dir.file("nowhere.txt"), part); },
         [&] {
             EXPECT_TRUE(fs::is_symlink(part));
             EXPECT_FALSE(fs::exists(dir.file("nowhere.txt"))) << "the link was followed";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(output, "the older file");
        c.plant();
        const Outcome outcome = ReplaceOutput();

        EXPECT_TRUE(outcome.written);
        EXPECT_TRUE(outcome.errors.empty());
        int width = 0, height = 0;
        ASSERT_TRUE(ReadSize(output, width, height));
        EXPECT_EQ(width, 24);
        c.check();
        EXPECT_EQ(PartFiles(dir.path()), std::vector<std::string>{"out.bmp.part"}) << "only the planted name";
        fs::remove_all(part);
        fs::remove(target);
    }
}

TEST_F(ResizeSaveTest, ExistingOutputFollowsTheDocumentsPolicy)
{
    WriteText(dir.file("photo.bmp"), "first");
    WriteText(dir.file("photo1.bmp"), "second");

    FilterDoc doc;
    SetUpDocument(doc, source, dir.file("photo.bmp"), 24, 16);
    doc.SetExistsPolicy(kExistsAppendNumber);
    TestJob counting(false);
    counting.Start(&doc, nullptr);
    EXPECT_TRUE(counting.GetResult());
    EXPECT_EQ(doc.GetOutputPath().GetFullName(), L"photo2.bmp");
    EXPECT_TRUE(fs::exists(dir.file("photo2.bmp")));
    EXPECT_EQ(ReadAll(dir.file("photo.bmp")), "first");
    EXPECT_EQ(ReadAll(dir.file("photo1.bmp")), "second");

    FilterDoc refusing;
    SetUpDocument(refusing, source, dir.file("photo.bmp"), 24, 16);
    refusing.SetExistsPolicy(kExistsFail);
    TestJob refused(false);
    refused.Start(&refusing, nullptr);
    EXPECT_FALSE(refused.GetResult());
    EXPECT_EQ(ReadAll(dir.file("photo.bmp")), "first");
    EXPECT_FALSE(fs::exists(dir.file("photo3.bmp")));
    EXPECT_TRUE(PartFiles(dir.path()).empty());
}

TEST_F(ResizeSaveTest, AbortAfterTheFileWasCommittedKeepsTheSuccess)
{
    FilterDoc doc;
    SetUpDocument(doc, source, output, 24, 16);
    TestJob job(true);
    job.Start(&doc, nullptr);
    job.Wait();
    ASSERT_TRUE(job.GetResult());
    job.Abort();
    job.Abort();
    job.Shutdown();
    EXPECT_TRUE(job.GetResult());
    EXPECT_TRUE(fs::exists(output));
    EXPECT_EQ(job.stops, 1);
}

TEST_F(ResizeSaveTest, PausesNestAndHoldTheWorkerAndTheClock)
{
    FilterDoc doc;
    SetUpDocument(doc, source, output, 24, 16);
    Gate gate;
    HoldBeforeRow(gate, 3);
    TestJob job(true);
    job.Start(&doc, nullptr);
    gate.WaitUntilReached();

    job.Pause();
    job.Pause();
    gate.Open();  // the worker goes on to its next abort test and stops there
    const long frozen = job.GetElapsedMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(FakeControl().rowsWritten, 3);
    EXPECT_EQ(job.GetElapsedMs(), frozen);
    EXPECT_TRUE(job.IsPaused());

    job.Resume();  // still paused once
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(FakeControl().rowsWritten, 3);
    EXPECT_EQ(job.GetElapsedMs(), frozen);
    EXPECT_TRUE(job.IsPaused());

    job.Resume();
    job.Wait();
    EXPECT_FALSE(job.IsPaused());
    EXPECT_TRUE(job.GetResult());
    EXPECT_EQ(FakeControl().rowsWritten, 16);
    EXPECT_GE(job.GetElapsedMs(), frozen);
}

TEST_F(ResizeSaveTest, AbortWhilePausedEndsTheWorker)
{
    FilterDoc doc;
    SetUpReplacing(doc, source, 24, 16);
    Gate gate;
    HoldBeforeRow(gate, 3);
    TestJob job(true);
    job.Start(&doc, nullptr);
    gate.WaitUntilReached();
    job.Pause();
    gate.Open();

    job.Abort();  // returns once the worker has ended

    EXPECT_FALSE(job.IsRunning());
    EXPECT_FALSE(job.GetResult());
    EXPECT_EQ(job.finished, 1);
    EXPECT_LT(FakeControl().rowsWritten, 16);
    EXPECT_TRUE(PartFiles(dir.path()).empty());
    EXPECT_EQ(ReadAll(output), "the older file");
}

TEST_F(ResizeSaveTest, RepeatedThreadedRunsEndCleanWhetherFinishedOrAborted)
{
    // Run under the address sanitizer: a worker that outlives its job, or
    // progress read from freed parameters, shows up here.
    for (int run = 0; run < 50; ++run) {
        SCOPED_TRACE(run);
        ResetFakeControl();
        FilterDoc doc;
        SetUpReplacing(doc, source, 48, 32);
        TestJob job(true);
        job.Start(&doc, nullptr);
        if (run % 2 == 1) {
            job.ReportProgress();
            job.Abort();
        } else {
            job.Wait();
        }
        job.ReportProgress();
        job.Shutdown();
        EXPECT_TRUE(PartFiles(dir.path()).empty());
        if (job.GetResult()) {
            int width = 0, height = 0;
            ASSERT_TRUE(ReadSize(output, width, height));
            EXPECT_EQ(width, 48);
        } else {
            EXPECT_EQ(ReadAll(output), "the older file");
        }
    }
}

TEST_F(ResizeSaveTest, AFolderAsTheOutputIsRefusedBeforeAnyRowIsMade)
{
    fs::create_directory(output);
    WriteText((fs::path(output) / "inside").string(), "kept");
    const Outcome outcome = ReplaceOutput();

    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(FakeControl().rowsWritten, 0);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_TRUE(outcome.errors[0].EndsWith(L"Unable to create the file '" + Wx(output) +
                                           L"'.\nA folder of that name exists"))
        << outcome.errors[0];
    EXPECT_TRUE(PartFiles(dir.path()).empty());
    EXPECT_EQ(ReadAll((fs::path(output) / "inside").string()), "kept");
}

TEST_F(ResizeSaveTest, FailedRenameFailsTheJobAndRemovesThePart)
{
    // A folder takes the output's name while the job runs: a file cannot
    // replace it.
    FakeControl().beforeRow = [this](int row, ResizeBase*) {
        if (row == 5) {
            fs::create_directory(output);
            WriteText((fs::path(output) / "inside").string(), "kept");
        }
    };
    const Outcome outcome = ReplaceOutput();

    EXPECT_FALSE(outcome.written);
    ASSERT_EQ(outcome.errors.size(), 1u);
    // The user's name and the system's reason, never the ".part" name.
    EXPECT_TRUE(outcome.errors[0].EndsWith(L"Unable to write the file '" + Wx(output) + L"'.\n" +
                                           vex::DescribeSystemError(EISDIR)))
        << outcome.errors[0];
    EXPECT_TRUE(PartFiles(dir.path()).empty());
    EXPECT_EQ(ReadAll((fs::path(output) / "inside").string()), "kept");
}

TEST_F(ResizeSaveTest, AFileThatAnotherProgramMakesWhileTheJobRunsIsReplacedOnlyByAgreement)
{
    // The question before Start saw only what was there then. Another
    // program's file of the output's name stays unless the user agreed to
    // replace that name; numbered names go on to the next free one.
    struct Case {
        const char* what;
        int policy;
        std::vector<std::string> before;   // files there when the job starts
        std::vector<std::string> appears;  // made while the job runs
        std::string written;               // the new image's name; empty: none
    };
    const Case cases[] = {
        {"the output's name", kExistsFail, {}, {"photo.bmp"}, ""},
        {"the plain name of numbered ones", kExistsAppendNumber, {}, {"photo.bmp"}, "photo1.bmp"},
        {"the number the job chose", kExistsAppendNumber, {"photo.bmp"}, {"photo1.bmp"}, "photo2.bmp"},
        {"the number the job chose and the next", kExistsAppendNumber, {"photo.bmp"},
         {"photo1.bmp", "photo2.bmp"}, "photo3.bmp"},
        {"a name the user agreed to replace", kExistsOverwrite, {"photo.bmp"}, {"photo.bmp"}, "photo.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFakeControl();
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "source.bmp")
                fs::remove(entry.path());
        for (const std::string& name : c.before)
            WriteText(dir.file(name), "there before");
        FakeControl().beforeRow = [&](int row, ResizeBase*) {
            if (row == 5)
                for (const std::string& name : c.appears)
                    WriteText(dir.file(name), "another program's");
        };
        FilterDoc doc;
        SetUpDocument(doc, source, dir.file("photo.bmp"), 24, 16);
        doc.SetExistsPolicy(c.policy);
        TestJob job(false);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);

        EXPECT_EQ(job.GetResult(), !c.written.empty());
        if (c.written.empty()) {
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_TRUE(log.errors[0].EndsWith(L" '" + Wx(dir.file(c.appears[0])) + L"' already exists."))
                << log.errors[0];
        } else {
            EXPECT_TRUE(log.errors.empty()) << log.errors[0];
            EXPECT_EQ(doc.GetOutputPath().GetFullName(), Wx(c.written));
            int width = 0, height = 0;
            ASSERT_TRUE(ReadSize(dir.file(c.written), width, height));
            EXPECT_EQ(width, 24);
        }
        for (const std::string& name : c.appears)
            if (name != c.written) {
                EXPECT_EQ(ReadAll(dir.file(name)), "another program's") << name;
            }
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

TEST_F(ResizeSaveTest, AJobWhoseFolderIsMovedRemovesItsPartFromWhereTheFolderWentTo)
{
    // The file the user chose is no longer where it was, so the job fails;
    // what it wrote goes with it, found in the folder it was made in.
    const std::string jpegSource = WriteJpegWithMetadata("photo.jpg");
    struct Case {
        const char* what;
        std::string from;
        const char* name;
    };
    const Case cases[] = {
        {"the rename fails", source, "out.bmp"},
        {"the metadata cannot be added", jpegSource, "out.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFakeControl();
        const fs::path folder = dir.path() / "pictures";
        const fs::path moved = dir.path() / "moved";
        fs::create_directory(folder);
        const std::string replaced = (folder / c.name).string();
        WriteText(replaced, "the older file");
        FakeControl().beforeRow = [&](int row, ResizeBase*) {
            if (row == 5)
                fs::rename(folder, moved);
        };
        FilterDoc doc;
        SetUpDocument(doc, c.from, replaced, 24, 16);
        doc.SetExistsPolicy(kExistsOverwrite);
        TestJob job(false);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);

        EXPECT_FALSE(job.GetResult());
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_TRUE(log.errors[0].EndsWith(L"Unable to write the file '" + Wx(replaced) + L"'.\n" +
                                           vex::DescribeSystemError(ENOENT)))
            << log.errors[0];
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(moved))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{c.name});
        EXPECT_EQ(ReadAll((moved / c.name).string()), "the older file");
        fs::remove_all(moved);
    }
}

TEST_F(ResizeSaveTest, AFolderSwappedForALinkBeforeTheCommitLeadsTheFileNowhereElse)
{
    // Between the last row and the commit the output's folder is moved away
    // and a link to another folder takes its name, where a file has the
    // output's name. Whatever the policy, that file stays and nothing of the
    // job lands beside it; the job says why and leaves no ".part".
    const fs::path folder = dir.path() / "pictures";
    const fs::path moved = dir.path() / "moved";
    const fs::path other = dir.path() / "other";
    const std::string chosen = (folder / "out.bmp").string();
    for (const int policy : {kExistsOverwrite, kExistsFail, kExistsAppendNumber}) {
        SCOPED_TRACE(policy);
        ResetFakeControl();
        for (const fs::path& path : {folder, moved, other})
            fs::remove_all(path);
        fs::create_directory(folder);
        fs::create_directory(other);
        WriteText((other / "out.bmp").string(), "the other folder's");
        FilterDoc doc;
        SetUpDocument(doc, source, chosen, 24, 16);
        doc.SetExistsPolicy(policy);
        JobActingBeforeItsCommit job([&] {
            fs::rename(folder, moved);
            fs::create_directory_symlink(other, folder);
        });
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);

        EXPECT_FALSE(job.GetResult());
        // Every policy is looked at, also when one of them fails.
        EXPECT_EQ(log.errors.size(), 1u);
        for (const wxString& error : log.errors)
            EXPECT_TRUE(error.EndsWith(L"Unable to write the file '" + Wx(chosen) + L"'.\n" +
                                       vex::DescribeSystemError(ENOENT)))
                << error;
        EXPECT_EQ(ReadAll((other / "out.bmp").string()), "the other folder's");
        EXPECT_EQ(std::distance(fs::directory_iterator(other), fs::directory_iterator()), 1);
        EXPECT_TRUE(fs::is_empty(moved)) << "the .part is removed from the folder it was made in";
    }
}

TEST_F(ResizeSaveTest, TheNewFileHasThePermissionsOfTheFileItReplaces)
{
    // While it is written, the file has those bits and its owner's read and
    // write (a JPEG's metadata is read back from it), never more: a private
    // file is never readable by others. A user replaces even a file that he
    // may neither read nor write.
    const std::string jpegSource = WriteJpegWithMetadata("photo.jpg");
    struct Case {
        const char* what;
        int older;  // the older file's permissions; -1: none
        mode_t umask;
        int whileWritten;
        int expected;
        const char* extension = ".bmp";
    };
    const Case cases[] = {
        {"a private file", 0600, 022, 0600, 0600},
        {"a file others may read, under a strict umask", 0644, 077, 0644, 0644},
        {"a file of unusual bits", 0460, 022, 0660, 0460},
        {"no older file", -1, 022, 0644, 0644},
        {"no older file, under a strict umask", -1, 077, 0600, 0600},
        {"a file nobody may read, as a JPEG", 0000, 022, 0600, 0000, ".jpg"},
        {"a file only its owner may write, as a JPEG", 0200, 022, 0600, 0200, ".jpg"},
        {"a file others may read, as a JPEG", 0604, 022, 0604, 0604, ".jpg"},
    };
    const UserFolder folder(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFakeControl();
        const std::string replaced = dir.file(std::string("out") + c.extension);
        fs::remove(replaced);
        if (c.older >= 0) {
            WriteText(replaced, "the older file");
            folder.Own(replaced);
            ASSERT_EQ(::chmod(replaced.c_str(), static_cast<mode_t>(c.older)), 0);
        }
        const mode_t previousUmask = ::umask(c.umask);
        int partMode = -1;
        FakeControl().beforeRow = [&](int row, ResizeBase* job) {
            struct stat status {};
            if (row == 3 && ::stat(job->GetPartPath().fn_str(), &status) == 0)
                partMode = static_cast<int>(status.st_mode & 07777);
        };
        FilterDoc doc;
        SetUpDocument(doc, std::string(c.extension) == ".jpg" ? jpegSource : source, replaced, 24, 16);
        doc.SetExistsPolicy(kExistsOverwrite);
        TestJob job(false);
        sourcetest::LogCapture log;
        {
            const UserFolder::Acting asTheUser(folder);
            job.Start(&doc, nullptr);
        }
        ::umask(previousUmask);

        ASSERT_TRUE(job.GetResult()) << (log.errors.empty() ? wxString() : log.errors[0]);
        EXPECT_TRUE(log.errors.empty()) << log.errors[0];
        struct stat status {};
        ASSERT_EQ(::stat(replaced.c_str(), &status), 0);
        EXPECT_EQ(static_cast<int>(status.st_mode & 07777), c.expected);
        EXPECT_EQ(partMode, c.whileWritten) << "while it was written";
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

TEST_F(ResizeSaveTest, AnOutputNameAsLongAsTheFileSystemAllowsIsWritten)
{
    // "<output>.part" would be too long: the temporary file gets a shorter
    // name beside the output, cut between characters.
    const long longest = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 20);
    WriteJpegWithMetadata("photo.jpg");
    struct Case {
        const char* what;
        std::string name;  // begins so, then `stem` repeated to fill it
        std::string stem;
        size_t length;  // of the whole name at most, in bytes
        const char* extension;
        std::string from;
    };
    const Case cases[] = {
        {"the longest name", "", "x", size_t(longest), ".bmp", source},
        {"four bytes shorter than .part", "", "x", size_t(longest) - 4, ".bmp", source},
        // Cut at the byte limit, the name would end inside a character.
        {"two-byte characters", "a", "\xC3\xA9", size_t(longest) - 1, ".bmp", source},
        // The metadata is written through a second temporary file.
        {"a JPEG with metadata", "", "j", size_t(longest), ".jpg", dir.file("photo.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFakeControl();
        std::string name = c.name;
        while (name.size() + c.stem.size() + std::strlen(c.extension) <= c.length)
            name += c.stem;
        name += c.extension;
        ASSERT_LE(name.size(), c.length);
        const std::string longOutput = dir.file(name);
        std::vector<std::string> partsSeen;
        FakeControl().beforeRow = [&](int row, ResizeBase*) {
            if (row == 3)
                partsSeen = PartFiles(dir.path());
        };
        FilterDoc doc;
        SetUpDocument(doc, c.from, longOutput, 24, 16);
        TestJob job(false);
        sourcetest::LogCapture log;
        job.Start(&doc, nullptr);

        EXPECT_TRUE(job.GetResult());
        EXPECT_TRUE(log.errors.empty()) << log.errors[0];
        EXPECT_TRUE(fs::is_regular_file(longOutput));
        ASSERT_EQ(partsSeen.size(), 1u);
        EXPECT_LE(partsSeen[0].size(), size_t(longest));
        EXPECT_TRUE(wxString::FromUTF8(partsSeen[0].c_str()).EndsWith(L".part")) << "whole characters only";
        EXPECT_TRUE(PartFiles(dir.path()).empty());
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                  3 + (&c - cases))
            << "no other temporary file is left";
    }
}

TEST_F(ResizeSaveTest, WhenNoTemporaryNameIsFreeTheMessageSaysSo)
{
    WriteText(output, "the older file");
    WriteText(output + ".part", "left over");
    for (int n = 1; n <= 1000; ++n)
        WriteText(output + "." + std::to_string(n) + ".part", "left over");
    const Outcome outcome = ReplaceOutput();

    EXPECT_FALSE(outcome.written);
    ASSERT_EQ(outcome.errors.size(), 1u);
    EXPECT_TRUE(outcome.errors[0].EndsWith(L"Unable to create the file '" + Wx(output) +
                                           L"'.\nToo many temporary files of that name are in the folder"))
        << outcome.errors[0];
    EXPECT_EQ(ReadAll(output), "the older file");
    EXPECT_EQ(ReadAll(output + ".1000.part"), "left over");
}

// The older file is held open over the rename so that its blocks are freed
// beside the job; only a plain file is: a pipe under the output's name must
// not make the job wait for a writer, and a link is replaced, never followed.
TEST_F(ResizeSaveTest, ReplacingAPipeOrALinkNeitherWaitsNorWritesThroughIt)
{
    const std::string target = dir.file("target.txt");
    WriteText(target, "the link's target");
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "link");
        fs::remove(output);
        if (pipe)
            ASSERT_EQ(::mkfifo(output.c_str(), 0600), 0);
        else
            fs::create_symlink(target, output);
        FilterDoc doc;
        SetUpDocument(doc, source, output, 30, 20);
        doc.SetExistsPolicy(kExistsOverwrite);
        TestJob job(false);
        job.Start(&doc, nullptr);

        EXPECT_TRUE(job.GetResult());
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(output)));
        int width = 0, height = 0;
        ASSERT_TRUE(ReadSize(output, width, height));
        EXPECT_EQ(width, 30);
        EXPECT_EQ(ReadAll(target), "the link's target");
        EXPECT_TRUE(PartFiles(dir.path()).empty());
    }
}

TEST_F(ResizeSaveTest, ProgressIsReadSafelyWhileTheMethodRunsAndEnds)
{
    // The GUI reads the running method's progress while the worker frees its
    // run state at the end; under the address sanitizer a read of freed
    // state fails here.
    for (int run = 0; run < 20; ++run) {
        SCOPED_TRACE(run);
        FilterDoc doc;
        SetUpDocument(doc, source, output, 48, 32);
        doc.SetExistsPolicy(kExistsOverwrite);
        std::unique_ptr<Filter> trellis = CreateMethod(-1);
        ASSERT_TRUE(trellis);
        doc.SetMethod(*trellis);
        TestJob job(true);
        job.Start(&doc, nullptr);
        while (job.IsRunning())
            job.ReportProgress();
        job.Wait();
        job.ReportProgress();
        EXPECT_TRUE(job.GetResult());
        for (float done : job.progress) {
            ASSERT_GE(done, 0.0f);
            ASSERT_LE(done, 1.0f);
        }
        job.Shutdown();
    }
}
