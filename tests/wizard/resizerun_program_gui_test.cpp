// The whole resize, driven through the built program as a user would: from
// the welcome page to the finished page, the output file and the remembered
// settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../imagecodec/jpeg_test_support.h"
#include "../vex/private_home.h"
#include "program_driver.h"

namespace {

namespace fs = std::filesystem;
using program_test::Program;

const char kWelcome[] = "^Grandix 3 - Welcome \\[Step 1 of 7\\]$";
const char kChooseImage[] = "^Grandix 3 - Choose Image \\[Step 2 of 7\\]$";
const char kPurpose[] = "^Grandix 3 - Image Purpose \\[Step 3 of 7\\]$";
const char kSize[] = "^Grandix 3 - Select new size \\[Step 4 of 7\\]$";
const char kOutputName[] = "^Grandix 3 - Choose name \\[Step 5 of 7\\]$";
const char kConfirmation[] = "^Grandix 3 - Confirmation \\[Step 6 of 7\\]$";
const char kFinished[] = "^Grandix 3 - Finished Resizing \\[Step 7 of 7\\]$";

// A 24-bit PNG of the given size, one flat colour, written by hand so the
// test needs no image library: stored (uncompressed) deflate blocks.
uint32_t Crc(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string BigEndian(uint32_t value)
{
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string Chunk(const std::string& type, const std::string& data)
{
    return BigEndian(uint32_t(data.size())) + type + data + BigEndian(Crc(type + data));
}

void WritePng(const fs::path& path, int width, int height)
{
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += char(0);
        for (int x = 0; x < width; ++x)
            raw += {char(x * 4), char(y * 5), char(90)};
    }
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::string zlib{char(0x78), char(0x01)};
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t size = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + size == raw.size();
        zlib += {char(last ? 1 : 0), char(size & 0xFF), char(size >> 8), char(~size & 0xFF),
                 char((~size >> 8) & 0xFF)};
        zlib += raw.substr(at, size);
    }
    zlib += BigEndian((b << 16) | a);
    const std::string header =
        BigEndian(uint32_t(width)) + BigEndian(uint32_t(height)) + std::string{8, 2, 0, 0, 0};
    std::ofstream out(path, std::ios::binary);
    out << std::string("\x89PNG\r\n\x1a\n", 8) << Chunk("IHDR", header) << Chunk("IDAT", zlib)
        << Chunk("IEND", "");
}

// Width and height from a PNG file's header; 0 x 0 when it is none.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return {0, 0};
    const auto read = [&header](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               uint32_t(header[at + 3]);
    };
    return {read(16), read(20)};
}

bool AnyPart(const fs::path& folder)
{
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".part")
            return true;
    return false;
}

// The choices a user made last time: the image and the output folder.
void SeedSettings(const Program& program, const fs::path& image, const fs::path& folder, bool print)
{
    fs::create_directories(program.configFolder());
    std::ofstream out(program.settingsFile());
    out << "[Resize Settings]\nInputName=" << image.string() << "\nOutputDir=" << folder.string()
        << "\nPreferPrint=" << (print ? 1 : 0) << "\n";
}

// Presses Next (its access key) on the page and waits for the next page.
std::string Next(Program& program, const std::string& window, const char* nextPage)
{
    EXPECT_TRUE(program.Keys(window, {"alt+n"}));
    const std::string next = program.WaitForWindow(nextPage);
    EXPECT_FALSE(next.empty()) << "did not reach " << nextPage;
    return next;
}

// Starts the program on `image` with the folder "out" of its home (made
// here) as the last output folder; answers that folder.
fs::path StartOn(Program& program, const fs::path& image, bool print)
{
    const fs::path folder = program.home() / "out";
    fs::create_directories(folder);
    SeedSettings(program, image, folder, print);
    EXPECT_TRUE(program.Start({}));
    return folder;
}

// Start on the confirmation page; answers the finished page's window.
std::string RunToFinished(Program& program, const std::string& confirmation)
{
    EXPECT_TRUE(program.Keys(confirmation, {"Return"}));
    const std::string finished = program.WaitForWindow(kFinished);
    EXPECT_FALSE(finished.empty()) << "the run did not finish";
    return finished;
}

// Finish on the finished page ends the program cleanly.
void FinishProgram(Program& program, const std::string& finished)
{
    ASSERT_TRUE(program.Keys(finished, {"Return"}));
    EXPECT_EQ(program.WaitForExit(60), 0);
}

// Walks from the welcome page to the size page with the seeded choices;
// answers the size page's window.
std::string ToSizePage(Program& program)
{
    std::string window = program.WaitForWindow(kWelcome);
    EXPECT_FALSE(window.empty()) << "the program showed no welcome page";
    window = Next(program, window, kChooseImage);
    window = Next(program, window, kPurpose);
    return Next(program, window, kSize);
}

}  // namespace

TEST(ResizeRun, APngGoesFromTheWelcomePageToTheFinishedPage)
{
    Program program;
    ASSERT_TRUE(program.displayOk());
    const fs::path image = program.home() / "small.png";
    const fs::path folder = program.home() / "out";
    fs::create_directories(folder);
    WritePng(image, 64, 48);
    SeedSettings(program, image, folder, false);
    ASSERT_TRUE(program.Start({}));

    std::string window = program.WaitForWindow(kWelcome);
    ASSERT_FALSE(window.empty());
    window = Next(program, window, kChooseImage);
    window = Next(program, window, kPurpose);
    program.Screenshot("purpose");
    window = Next(program, window, kSize);
    program.Screenshot("pixel-size");
    window = Next(program, window, kOutputName);
    window = Next(program, window, kConfirmation);
    ASSERT_FALSE(window.empty());
    program.Screenshot("confirmation");
    // Next reads "Start >" here; it is the default button of the page.
    ASSERT_TRUE(program.Keys(window, {"Return"}));
    const std::string finished = program.WaitForWindow(kFinished);
    ASSERT_FALSE(finished.empty());
    program.Screenshot("finished");

    const fs::path output = folder / "small-Resized.png";
    EXPECT_TRUE(fs::exists(output));
    EXPECT_EQ(PngSize(output), (std::pair<uint32_t, uint32_t>{64, 48}));
    EXPECT_FALSE(AnyPart(folder));
    EXPECT_NE(vex_test::ReadWholeFile(program.settingsFile()).find("PreferPrint=0"), std::string::npos);

    ASSERT_TRUE(program.Keys(finished, {"Return"}));
    EXPECT_EQ(program.WaitForExit(60), 0);
}

TEST(ResizeRun, CancelWhileThePreviewRendersEndsCleanly)
{
    // The program runs under the address sanitizer in the test build: a
    // render or timer that outlived the wizard would end it with an error.
    Program program;
    ASSERT_TRUE(program.displayOk());
    const fs::path image = program.home() / "large.png";
    WritePng(image, 1200, 900);
    SeedSettings(program, image, program.home(), true);
    ASSERT_TRUE(program.Start({}));

    std::string window = ToSizePage(program);
    ASSERT_FALSE(window.empty());
    program.Screenshot("print-size");
    ASSERT_TRUE(program.Keys(window, {"Escape"}));
    const std::string question = program.WaitForWindow("^Grandix 3$");
    ASSERT_FALSE(question.empty());
    ASSERT_TRUE(program.Keys(question, {"Return"}));
    EXPECT_EQ(program.WaitForExit(60), 0);
}

namespace {

// The windows on the display whose name matches, in xdotool's order.
std::vector<std::string> Windows(const Program& program, const std::string& namePattern)
{
    std::vector<std::string> windows;
    const std::string found = program.Xdotool({"search", "--onlyvisible", "--name", namePattern}).output;
    for (size_t at = 0; at < found.size();) {
        const size_t end = std::min(found.find('\n', at), found.size());
        if (end > at)
            windows.push_back(found.substr(at, end - at));
        at = end + 1;
    }
    return windows;
}

// Waits for a window of that name other than `known` (the progress dialog
// and the question over it share the program's name).
std::string WaitForOtherWindow(const Program& program, const std::string& namePattern,
                               const std::string& known, int timeoutSeconds = 30)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    do {
        for (const std::string& window : Windows(program, namePattern))
            if (window != known)
                return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return std::string();
}

// Walks from the welcome page to the confirmation page with the seeded
// choices; answers the confirmation page's window.
std::string ToConfirmation(Program& program)
{
    std::string window = ToSizePage(program);
    window = Next(program, window, kOutputName);
    return Next(program, window, kConfirmation);
}

// Cancels the wizard with Escape and answers yes to quitting; the program
// must end cleanly. After a dialog over the wizard has closed (the progress
// dialog, an error box), the keyboard is back in the wizard: Escape works at
// once.
void QuitFromWizard(Program& program, const std::string& wizard)
{
    ASSERT_TRUE(program.Keys(wizard, {"Escape"}));
    const std::string quit = program.WaitForWindow("^Grandix 3$");
    ASSERT_FALSE(quit.empty());
    ASSERT_TRUE(program.Keys(quit, {"Return"}));
    EXPECT_EQ(program.WaitForExit(60), 0);
}

// Starts the program on a small PNG and walks to the confirmation page;
// answers its window, and the output folder in `folder`.
std::string SmallRunAtConfirmation(Program& program, fs::path& folder)
{
    const fs::path image = program.home() / "small.png";
    WritePng(image, 64, 48);
    folder = StartOn(program, image, false);
    return ToConfirmation(program);
}

bool FolderIsEmpty(const fs::path& folder)
{
    return fs::directory_iterator(folder) == fs::directory_iterator();
}

// A run on an image large enough that the progress dialog shows several
// updates, stopped with Cancel; answers the progress dialog's window.
struct LargeRun {
    Program program;
    fs::path folder;
    std::string confirmation;
    std::string progress;
    std::string question;

    // width: the output's width in pixels, 0 for the source's own. Cancel
    // must reach the dialog before the run ends, so the run must take far
    // longer than a few keys do.
    void StartAndCancel(int width = 0)
    {
        ASSERT_TRUE(program.displayOk());
        const fs::path image = program.home() / "large.png";
        folder = program.home() / "out";
        fs::create_directories(folder);
        WritePng(image, 3000, 2250);
        SeedSettings(program, image, folder, false);
        ASSERT_TRUE(program.Start({}));
        confirmation = ToSizePage(program);
        ASSERT_FALSE(confirmation.empty());
        if (width > 0) {
            // The width field has the focus; the height follows.
            ASSERT_TRUE(program.Keys(confirmation, {"ctrl+a"}));
            ASSERT_TRUE(program.Type(confirmation, std::to_string(width)));
        }
        confirmation = Next(program, confirmation, kOutputName);
        confirmation = Next(program, confirmation, kConfirmation);
        ASSERT_FALSE(confirmation.empty());
        ASSERT_TRUE(program.Keys(confirmation, {"Return"}));
        progress = program.WaitForWindow("^Grandix 3$");
        ASSERT_FALSE(progress.empty());
        program.Screenshot("progress");
        // The dialog's Cancel answers Escape; it is read at the next update.
        ASSERT_TRUE(program.Keys(progress, {"Escape"}));
        question = WaitForOtherWindow(program, "^Grandix 3$", progress);
        ASSERT_FALSE(question.empty());
        program.Screenshot("abort-question");
    }
};

}  // namespace

TEST(ResizeRun, CancelThenNoGoesOnToTheFinishedPage)
{
    // 4500 x 3375 pixels: long enough for the keys, short enough to finish.
    LargeRun run;
    ASSERT_NO_FATAL_FAILURE(run.StartAndCancel(4500));
    // The run waits for the answer.
    EXPECT_TRUE(run.program.WaitUntilIdle(500, 120));
    EXPECT_FALSE(fs::exists(run.folder / "large-Resized.png"));
    ASSERT_TRUE(run.program.Keys(run.question, {"alt+n"}));
    const std::string finished = run.program.WaitForWindow(kFinished, 300);
    ASSERT_FALSE(finished.empty());
    EXPECT_EQ(PngSize(run.folder / "large-Resized.png"), (std::pair<uint32_t, uint32_t>{4500, 3375}));
    EXPECT_FALSE(AnyPart(run.folder));
    ASSERT_TRUE(run.program.Keys(finished, {"Return"}));
    EXPECT_EQ(run.program.WaitForExit(60), 0);
}

TEST(ResizeRun, CancelThenYesStaysOnTheConfirmationPageAndLeavesNoFile)
{
    // 12000 x 9000 pixels: far more than the keys take, whatever the build.
    LargeRun run;
    ASSERT_NO_FATAL_FAILURE(run.StartAndCancel(12000));
    // Yes comes only once the program computes nothing: a run that went on
    // while the question was open would first finish its file.
    ASSERT_TRUE(run.program.WaitUntilIdle(500, 300)) << "the run went on while the question was open";
    ASSERT_TRUE(run.program.Keys(run.question, {"alt+y"}));
    // The worker is stopped and its partial file removed before the
    // dialog goes away.
    ASSERT_TRUE(run.program.WaitForNoWindow("^Grandix 3$", 120));
    EXPECT_EQ(run.program.WaitForWindow(kConfirmation), run.confirmation);
    EXPECT_TRUE(Windows(run.program, kFinished).empty());
    EXPECT_TRUE(FolderIsEmpty(run.folder));
    run.program.Screenshot("after-abort");
    QuitFromWizard(run.program, run.confirmation);
}

TEST(ResizeRun, AFolderGoneBeforeStartGivesTheMessageAndStaysOnTheConfirmationPage)
{
    // The output-name page found the folder; it is replaced by a regular
    // file before Start, so no file can be made there (the tests may run as
    // root, whom permissions do not stop).
    Program program;
    ASSERT_TRUE(program.displayOk());
    fs::path folder;
    const std::string confirmation = SmallRunAtConfirmation(program, folder);
    ASSERT_FALSE(confirmation.empty());
    fs::remove(folder);
    std::ofstream(folder) << "a file, not a folder";
    ASSERT_TRUE(program.Keys(confirmation, {"Return"}));
    const std::string error = program.WaitForWindow("^Grandix 3 Error$");
    ASSERT_FALSE(error.empty());
    program.Screenshot("unwritable-error");
    ASSERT_TRUE(program.Keys(error, {"Return"}));
    ASSERT_TRUE(program.WaitForNoWindow("^Grandix 3 Error$"));
    EXPECT_EQ(program.WaitForWindow(kConfirmation), confirmation);
    EXPECT_TRUE(Windows(program, kFinished).empty());
    EXPECT_TRUE(fs::is_regular_file(folder));
    QuitFromWizard(program, confirmation);
}

TEST(ResizeRun, AMissingFolderIsSaidOnTheNamePageAndAFolderPartIsKept)
{
    Program program;
    ASSERT_TRUE(program.displayOk());
    const fs::path image = program.home() / "small.png";
    WritePng(image, 64, 48);
    const fs::path folder = StartOn(program, image, false);
    std::string window = ToSizePage(program);
    window = Next(program, window, kOutputName);
    ASSERT_FALSE(window.empty());
    // The name field has the keyboard.
    ASSERT_TRUE(program.Keys(window, {"ctrl+a"}));
    ASSERT_TRUE(program.Type(window, "sub/x.png"));
    ASSERT_TRUE(program.Keys(window, {"alt+n"}));
    const std::string error = program.WaitForWindow("^Grandix 3 - Error$");
    ASSERT_FALSE(error.empty()) << "the missing folder is not reported on the name page";
    program.Screenshot("missing-folder");
    ASSERT_TRUE(program.Keys(error, {"Return"}));
    ASSERT_TRUE(program.WaitForNoWindow("^Grandix 3 - Error$"));
    EXPECT_EQ(program.WindowName(window), "Grandix 3 - Choose name [Step 5 of 7]");

    // With the folder there, the file goes into it, not beside it.
    fs::create_directories(folder / "sub");
    window = Next(program, window, kConfirmation);
    const std::string finished = RunToFinished(program, window);
    EXPECT_EQ(PngSize(folder / "sub" / "x.png"), (std::pair<uint32_t, uint32_t>{64, 48}));
    EXPECT_FALSE(fs::exists(folder / "x.png"));
    FinishProgram(program, finished);
}

TEST(ResizeRun, AnotherImageGetsItsOwnProposedName)
{
    // A JPEG first: its proposed name must not stay for the PNG after it,
    // which would be written as a JPEG under the other picture's name.
    Program program;
    ASSERT_TRUE(program.displayOk());
    const fs::path photo = program.home() / "photo.jpg";
    jpeg_test::JpegSpec spec;
    spec.width = 64;
    spec.height = 48;
    jpeg_test::WriteFile(photo.string(), jpeg_test::MakeJpeg(spec));
    const fs::path small = program.home() / "small.png";
    WritePng(small, 40, 30);
    const fs::path folder = StartOn(program, photo, false);

    std::string window = ToSizePage(program);
    window = Next(program, window, kOutputName);
    ASSERT_FALSE(window.empty());
    program.Screenshot("name-for-photo");
    for (const char* page : {kSize, kPurpose, kChooseImage}) {
        ASSERT_TRUE(program.Keys(window, {"alt+b"}));
        window = program.WaitForWindow(page);
        ASSERT_FALSE(window.empty()) << "did not go back to " << page;
    }
    // The file name has the keyboard.
    ASSERT_TRUE(program.Keys(window, {"ctrl+a"}));
    ASSERT_TRUE(program.Type(window, small.string()));
    window = Next(program, window, kPurpose);
    window = Next(program, window, kSize);
    window = Next(program, window, kOutputName);
    program.Screenshot("name-for-small");
    window = Next(program, window, kConfirmation);
    const std::string finished = RunToFinished(program, window);
    EXPECT_EQ(PngSize(folder / "small-Resized.png"), (std::pair<uint32_t, uint32_t>{40, 30}));
    EXPECT_FALSE(fs::exists(folder / "photo-Resized.jpg"));
    FinishProgram(program, finished);
}

TEST(ResizeRun, TheKeyboardAloneWalksThroughWithReturnOnEveryPage)
{
    // Print is proposed first; Down chooses Screen, so Return leads to the
    // pixel size, which the stored settings tell afterwards.
    Program program;
    ASSERT_TRUE(program.displayOk());
    const fs::path image = program.home() / "small.png";
    WritePng(image, 64, 48);
    const fs::path folder = StartOn(program, image, true);

    const struct {
        const char* page;
        std::vector<std::string> keys;
    } steps[] = {
        {kWelcome, {"Return"}},     {kChooseImage, {"Return"}}, {kPurpose, {"Down", "Return"}},
        {kSize, {"Return"}},        {kOutputName, {"Return"}},  {kConfirmation, {"Return"}},
        {kFinished, {"Return"}},
    };
    for (const auto& step : steps) {
        const std::string window = program.WaitForWindow(step.page);
        ASSERT_FALSE(window.empty()) << "did not reach " << step.page;
        program.Screenshot(std::string("keyboard-") + std::to_string(&step - steps));
        ASSERT_TRUE(program.Keys(window, step.keys));
    }
    EXPECT_EQ(program.WaitForExit(60), 0);
    EXPECT_EQ(PngSize(folder / "small-Resized.png"), (std::pair<uint32_t, uint32_t>{64, 48}));
    EXPECT_NE(vex_test::ReadWholeFile(program.settingsFile()).find("PreferPrint=0"), std::string::npos)
        << "Down did not choose Screen";
}

TEST(ResizeRun, AJpegWithExifIsEnlargedToATiffThatKeepsItsMetadata)
{
    Program program;
    ASSERT_TRUE(program.displayOk());
    const fs::path image = program.home() / "photo.jpg";
    const fs::path folder = program.home() / "out";
    fs::create_directories(folder);
    jpeg_test::JpegSpec spec;
    spec.width = 64;
    spec.height = 48;
    jpeg_test::WriteFile(image.string(),
                         jpeg_test::WithMetadata(jpeg_test::MakeJpeg(spec), jpeg_test::AddSampleMetadata));
    SeedSettings(program, image, folder, false);
    ASSERT_TRUE(program.Start({}));

    std::string window = ToSizePage(program);
    ASSERT_FALSE(window.empty());
    // The width field has the focus; the height follows the proportions.
    ASSERT_TRUE(program.Keys(window, {"ctrl+a"}));
    ASSERT_TRUE(program.Type(window, "128"));
    program.Screenshot("jpeg-size");
    window = Next(program, window, kOutputName);
    // The name field has the keyboard. The extension chooses the output
    // format.
    ASSERT_TRUE(program.Keys(window, {"ctrl+a"}));
    ASSERT_TRUE(program.Type(window, "photo-Resized.tif"));
    program.Screenshot("jpeg-name");
    window = Next(program, window, kConfirmation);
    ASSERT_FALSE(window.empty());
    program.Screenshot("jpeg-confirmation");
    ASSERT_TRUE(program.Keys(window, {"Return"}));
    const std::string finished = program.WaitForWindow(kFinished);
    ASSERT_FALSE(finished.empty());
    ASSERT_TRUE(program.Keys(finished, {"Return"}));
    EXPECT_EQ(program.WaitForExit(60), 0);

    const fs::path output = folder / "photo-Resized.tif";
    ASSERT_TRUE(fs::exists(output));
    EXPECT_FALSE(AnyPart(folder));
    Exiv2::Image::AutoPtr tiff = Exiv2::ImageFactory::open(output.string());
    ASSERT_EQ(tiff->imageType(), Exiv2::ImageType::tiff);
    tiff->readMetadata();
    EXPECT_EQ(tiff->pixelWidth(), 128);
    EXPECT_EQ(tiff->pixelHeight(), 96);
    const Exiv2::ExifData& exif = tiff->exifData();
    const auto text = [&exif](const char* key) {
        const auto found = exif.findKey(Exiv2::ExifKey(key));
        return found == exif.end() ? std::string() : found->toString();
    };
    EXPECT_EQ(text("Exif.Image.Make"), "TestMaker");
    EXPECT_EQ(text("Exif.Image.Model"), "Model 7");
    EXPECT_EQ(text("Exif.Photo.DateTimeOriginal"), "2020:01:02 03:04:05");
    EXPECT_EQ(text("Exif.GPSInfo.GPSLatitudeRef"), "N");
}

TEST(ResizeRun, AFileThatAppearedBeforeStartIsReplacedOnlyAfterYes)
{
    // No file of the name was there when the name page was left; another
    // program makes one before Start.
    Program program;
    ASSERT_TRUE(program.displayOk());
    fs::path folder;
    const std::string confirmation = SmallRunAtConfirmation(program, folder);
    ASSERT_FALSE(confirmation.empty());
    const fs::path output = folder / "small-Resized.png";
    std::ofstream(output) << "another program's file";

    // No: nothing is written, and the wizard stays on the page.
    ASSERT_TRUE(program.Keys(confirmation, {"Return"}));
    std::string question = program.WaitForWindow("^Grandix 3$");
    ASSERT_FALSE(question.empty()) << "Start did not ask before replacing the file";
    program.Screenshot("appeared-question");
    ASSERT_TRUE(program.Keys(question, {"alt+n"}));
    ASSERT_TRUE(program.WaitForNoWindow("^Grandix 3$"));
    EXPECT_EQ(program.WaitForWindow(kConfirmation), confirmation);
    EXPECT_EQ(vex_test::ReadWholeFile(output), "another program's file");
    EXPECT_FALSE(AnyPart(folder));

    // Yes: the run replaces it and goes on to the finished page.
    ASSERT_TRUE(program.Keys(confirmation, {"Return"}));
    question = program.WaitForWindow("^Grandix 3$");
    ASSERT_FALSE(question.empty());
    ASSERT_TRUE(program.Keys(question, {"alt+y"}));
    const std::string finished = program.WaitForWindow(kFinished);
    ASSERT_FALSE(finished.empty());
    EXPECT_EQ(PngSize(output), (std::pair<uint32_t, uint32_t>{64, 48}));
    EXPECT_FALSE(AnyPart(folder));
    FinishProgram(program, finished);
}
