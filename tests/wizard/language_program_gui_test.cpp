// The built program in other languages: in German the toolkit's own texts
// (the buttons of a question, the caption of the open-error box) speak the
// interface language, and a German decimal comma in a size field is read as
// the number it is, also under a German locale; in languages whose system
// texts are not ASCII the file dialogs open with no D-Bus to reach, and
// files of non-ASCII names open and save, also under a locale whose
// character set is not UTF-8.
#include <gtest/gtest.h>

#include <iconv.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/source_test_support.h"
#include "../vex/private_home.h"
#include "program_driver.h"
#include "vex/translate.h"

namespace {

namespace fs = std::filesystem;
using program_test::Program;

// A page of the wizard by its step, in any language.
std::string Step(int step)
{
    return "^Grandix 3 - .* " + std::to_string(step) + " [^ ]+ 7\\]$";
}

const char kQuestion[] = "^Grandix 3$";

// Starts the program in the language; the language is stored as the
// language list stores it.
void StartIn(Program& program, const std::string& code, const std::string& resizeSettings = std::string())
{
    fs::create_directories(program.configFolder());
    std::ofstream(program.commonSettingsFile()) << "Language=" << code << "\n";
    if (!resizeSettings.empty())
        std::ofstream(program.settingsFile()) << "[Resize Settings]\n" << resizeSettings;
    ASSERT_TRUE(program.Start({}));
}

// Width and height from a BMP file's header; 0 x 0 when it is none.
std::pair<int32_t, int32_t> BmpSize(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[26] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'B' || header[1] != 'M')
        return {0, 0};
    const auto read = [&header](int at) {
        return int32_t(uint32_t(header[at]) | uint32_t(header[at + 1]) << 8 | uint32_t(header[at + 2]) << 16 |
                       uint32_t(header[at + 3]) << 24);
    };
    return {read(18), read(22)};
}

// (Japanese titles cannot be searched for by xdotool, which reads them
// without a locale; the Japanese texts are checked in the process, in
// tests/vex/messagelanguage_gui_test.cpp.)
TEST(GermanToolkitTexts, TheOpenErrorAndTheQuestionSpeakTheInterfaceLanguage)
{
    Program program;
    ASSERT_TRUE(program.displayOk());
    const std::string notAnImage = (program.home() / "notes.png").string();
    std::ofstream(notAnImage) << "A text, not a picture.\n";
    ASSERT_NO_FATAL_FAILURE(StartIn(program, "de_DE"));
    const std::string wizard = program.WaitForWindow(Step(1));
    ASSERT_FALSE(wizard.empty());
    // Next is the default button; then the file name has the keyboard.
    ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    ASSERT_FALSE(program.WaitForWindow(Step(2)).empty());
    ASSERT_TRUE(program.Keys(wizard, {"ctrl+a"}));
    ASSERT_TRUE(program.Type(wizard, notAnImage));
    ASSERT_TRUE(program.Keys(wizard, {"Return"}));

    // The toolkit's caption of an error it shows: "%s Error" in German.
    const std::string error = program.WaitForWindow("^Grandix 3 Fehler$");
    ASSERT_FALSE(error.empty()) << "the open error is not captioned in German";
    program.Screenshot("open-error-de");
    ASSERT_TRUE(program.Keys(error, {"Return"}));
    ASSERT_TRUE(program.WaitForNoWindow("^Grandix 3 Fehler$"));

    // Cancel asks whether to leave. Tab first gives the page the keyboard
    // again after the box.
    ASSERT_TRUE(program.Keys(wizard, {"Tab", "Escape"}));
    const std::string question = program.WaitForWindow(kQuestion);
    ASSERT_FALSE(question.empty());
    ASSERT_TRUE(program.WaitUntilIdle(300, 60));
    program.Screenshot("question-de");
    // Yes is "Ja" with the access key J, which no English button has.
    ASSERT_TRUE(program.Keys(question, {"alt+j"}));
    EXPECT_EQ(program.WaitForExit(60), 0) << "the question's Yes is not \"Ja\"";
}

TEST(GermanNumbers, ADecimalCommaInAPrintSizeIsReadAsThePointItStandsFor)
{
    // A German locale in the environment too: nothing may pick it up for
    // numbers.
    vex_test::ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
    Program program;
    ASSERT_TRUE(program.displayOk());
    const fs::path image = program.home() / "photo.bmp";
    sourcetest::WriteBmp24(image.string(), 100, 80, sourcetest::UniqueColour);  // 96 dpi
    const fs::path folder = program.home() / "out";
    fs::create_directories(folder);
    ASSERT_NO_FATAL_FAILURE(
        StartIn(program, "de_DE",
                "InputName=" + image.string() + "\nOutputDir=" + folder.string() + "\nPreferPrint=1\n"));

    // Return takes every page on; print is chosen, in inches at the
    // image's own resolution. The width field has the keyboard.
    for (int step = 1; step <= 3; ++step) {
        const std::string window = program.WaitForWindow(Step(step));
        ASSERT_FALSE(window.empty()) << "did not reach step " << step;
        ASSERT_TRUE(program.Keys(window, {"Return"}));
    }
    const std::string size = program.WaitForWindow(Step(4));
    ASSERT_FALSE(size.empty());
    ASSERT_TRUE(program.Keys(size, {"ctrl+a"}));
    ASSERT_TRUE(program.Type(size, "2,5"));
    ASSERT_TRUE(program.WaitUntilIdle(300, 60));
    program.Screenshot("print-size-comma-de");
    for (int step = 4; step <= 7; ++step) {
        const std::string window = program.WaitForWindow(Step(step), step == 7 ? 300 : 120);
        ASSERT_FALSE(window.empty()) << "did not reach step " << step;
        ASSERT_TRUE(program.Keys(window, {"Return"}));
    }
    EXPECT_EQ(program.WaitForExit(60), 0);

    // 2.5 inches at 96 dots per inch.
    fs::path output;
    for (const auto& entry : fs::directory_iterator(folder))
        output = entry.path();
    ASSERT_FALSE(output.empty()) << "nothing was written";
    EXPECT_EQ(BmpSize(output), (std::pair<int32_t, int32_t>{240, 192})) << output;
    // The settings written in German read back at the next start.
    EXPECT_NE(vex_test::ReadWholeFile(program.settingsFile()).find("PrintWidthUnit=inch"), std::string::npos);
}

// The program's visible windows: the wizard and the dialogs it shows. They
// are found by their class: xdotool searches titles by the 8-bit X name,
// which a Japanese or Russian title need not have (WindowName reads the
// title in UTF-8).
std::vector<std::string> ProgramWindows(const Program& program)
{
    std::vector<std::string> windows;
    std::istringstream found(program.Xdotool({"search", "--onlyvisible", "--classname", "^grandix$"}).output);
    for (std::string window; std::getline(found, window);)
        windows.push_back(window);
    return windows;
}

// Waits until the program shows a window besides `wizard` and answers it;
// empty when none came within the timeout or the program has ended (which
// is not waited for).
std::string WaitForDialog(Program& program, const std::string& wizard, int timeoutSeconds = 120)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < end && !program.WaitForExit(0)) {
        for (const std::string& window : ProgramWindows(program)) {
            if (window != wizard)
                return window;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::string();
}

bool WaitForNoDialog(const Program& program, int timeoutSeconds = 120)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ProgramWindows(program).size() <= 1)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Waits until the wizard window's title shows the step.
bool WaitForStep(const Program& program, const std::string& wizard, int step, int timeoutSeconds = 120)
{
    const std::regex title(Step(step));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < end) {
        if (std::regex_match(program.WindowName(wizard), title))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Presses the page's Browse... button, which stands before the name field
// that has the keyboard; `dialog` becomes the file dialog it opens, which
// must bear `title`.
void Browse(Program& program, const std::string& wizard, const std::string& title,
            const std::string& screenshot, std::string& dialog)
{
    ASSERT_TRUE(program.FocusAndSettle(wizard));
    ASSERT_TRUE(program.Keys(wizard, {"shift+Tab", "space"}));
    dialog = WaitForDialog(program, wizard);
    ASSERT_FALSE(dialog.empty()) << "no file dialog (see the program's messages above)";
    EXPECT_EQ(program.WindowName(dialog), title);
    ASSERT_TRUE(program.WaitUntilIdle(300, 60));
    program.Screenshot(screenshot);
}

// Waits for the wizard (`wizard` becomes its window) and takes it from the
// welcome page to the choose-image page.
void ToTheChooseImagePage(Program& program, std::string& wizard)
{
    wizard = WaitForDialog(program, std::string());
    ASSERT_FALSE(wizard.empty()) << "the program did not start (see its messages above)";
    ASSERT_TRUE(WaitForStep(program, wizard, 1));
    ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    ASSERT_TRUE(WaitForStep(program, wizard, 2));
}

// From the output-name page, whose name field has the keyboard's Tab
// next, through Start to the program's end.
void FromTheOutputNamePageToTheEnd(Program& program, const std::string& wizard)
{
    ASSERT_TRUE(program.Keys(wizard, {"Tab", "Return"}));
    for (int step = 6; step <= 7; ++step) {
        ASSERT_TRUE(WaitForStep(program, wizard, step, step == 7 ? 300 : 120))
            << "did not reach step " << step;
        ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    }
    EXPECT_EQ(program.WaitForExit(60), 0);
}

// The resized image is the folder's only other file, named after the
// original in the original's own bytes.
void ExpectOneOutputNamedAfter(const fs::path& folder, const fs::path& image)
{
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path() != image)
            written.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].rfind(image.stem().string(), 0), 0u) << written[0];
}

// GTK's file chooser asks the system bus (and GTK the session bus) for
// services; GLib reports the failed connection with the system's reason,
// in the interface language. It must reach GLib in a character set that
// holds it, or GLib stops the program.
class FileDialogsWithoutABus : public ::testing::TestWithParam<std::string> {};

TEST_P(FileDialogsWithoutABus, BrowseOpensTheDialogsAndNonAsciiNamesOpenAndSave)
{
    const std::string code = GetParam();
    const int language = vex::FindLanguage(code, false);
    ASSERT_GE(language, 0);
    Program program;
    ASSERT_TRUE(program.displayOk());
    // Sockets that do not exist, whatever machine runs the test: neither bus
    // can be reached, and none is started on demand.
    vex_test::ScopedEnv systemBus("DBUS_SYSTEM_BUS_ADDRESS",
                                  "unix:path=" + (program.home() / "no-system-bus").string());
    vex_test::ScopedEnv sessionBus("DBUS_SESSION_BUS_ADDRESS",
                                   "unix:path=" + (program.home() / "no-session-bus").string());
    const fs::path folder = program.home() / "写真 фото";
    fs::create_directories(folder);
    const fs::path image = folder / "画像 ё.bmp";
    sourcetest::WriteBmp24(image.string(), 100, 80, sourcetest::UniqueColour);
    // The name field starts with a file that does not exist, in the image's
    // folder: the open dialog shows that folder, and only a name that the
    // dialog hands back lets the wizard go on.
    ASSERT_NO_FATAL_FAILURE(
        StartIn(program, code,
                "InputName=" + (folder / "missing.bmp").string() + "\nOutputDir=" + folder.string() + "\n"));

    std::string wizard;
    ASSERT_NO_FATAL_FAILURE(ToTheChooseImagePage(program, wizard));

    std::string openDialog;
    ASSERT_NO_FATAL_FAILURE(Browse(program, wizard, vex::TranslateFor("Open Image", language),
                                   "open-dialog-" + code, openDialog));
    // The folder's only file, chosen from the dialog's list.
    ASSERT_TRUE(program.Keys(openDialog, {"Home", "Return"}));
    ASSERT_TRUE(WaitForNoDialog(program));
    // Tab takes the keyboard from Browse... to the name field, where Return
    // means Next; the next page comes only when the image opened.
    ASSERT_TRUE(program.Keys(wizard, {"Tab", "Return"}));
    ASSERT_TRUE(WaitForStep(program, wizard, 3)) << "the image of a non-ASCII name did not open";
    ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    ASSERT_TRUE(WaitForStep(program, wizard, 4));
    ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    ASSERT_TRUE(WaitForStep(program, wizard, 5));

    // The output name page's dialog is closed again: the page's own name is
    // saved.
    std::string saveDialog;
    ASSERT_NO_FATAL_FAILURE(
        Browse(program, wizard, vex::TranslateFor("Save As", language), "save-dialog-" + code, saveDialog));
    ASSERT_TRUE(program.Keys(saveDialog, {"Escape"}));
    ASSERT_TRUE(WaitForNoDialog(program));
    ASSERT_NO_FATAL_FAILURE(FromTheOutputNamePageToTheEnd(program, wizard));
    ExpectOneOutputNamedAfter(folder, image);
}

INSTANTIATE_TEST_SUITE_P(NonAsciiSystemTexts, FileDialogsWithoutABus, ::testing::Values("ja_JP", "ru_RU"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A system whose locale is not UTF-8 names its files in the locale's own
// character set, and the toolkit tells GTK so. The program speaks UTF-8 to
// the toolkit all the same: the name the file dialogs hand back must still
// lead to the file's own bytes, and the output must be named in them too.
struct LegacyLocale {
    const char* locale;
    const char* charset;
    const char* language;
    const char* name;  // in UTF-8
};

void PrintTo(const LegacyLocale& legacy, std::ostream* out)
{
    *out << legacy.locale;
}

// `text` (UTF-8) in `charset`; empty when it has no such form.
std::string Encode(const std::string& text, const char* charset)
{
    const iconv_t convert = iconv_open(charset, "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1))
        return std::string();
    std::string in = text;
    std::string out(text.size() * 4, '\0');
    char* from = in.data();
    size_t fromLeft = in.size();
    char* to = out.data();
    size_t toLeft = out.size();
    const bool ok = iconv(convert, &from, &fromLeft, &to, &toLeft) != size_t(-1) && fromLeft == 0;
    iconv_close(convert);
    return ok ? out.substr(0, out.size() - toLeft) : std::string();
}

class FileNamesInTheLocalesCharset : public ::testing::TestWithParam<LegacyLocale> {};

TEST_P(FileNamesInTheLocalesCharset, AFilePickedInTheOpenDialogOpensAndItsOutputIsSavedBesideIt)
{
    const LegacyLocale& legacy = GetParam();
    const std::string onDisk = Encode(legacy.name, legacy.charset);
    ASSERT_FALSE(onDisk.empty());
    ASSERT_NE(onDisk, legacy.name) << "the name must read differently in UTF-8";
    vex_test::ScopedEnv locale("LC_ALL", legacy.locale);
    // This test's own toolkit set it for its own locale; the program's sets
    // it from the locale it starts in, as on a user's desktop.
    vex_test::ScopedEnv encoding("G_FILENAME_ENCODING", std::nullopt);
    const int language = vex::FindLanguage(legacy.language, false);
    ASSERT_GE(language, 0);
    Program program;
    ASSERT_TRUE(program.displayOk());
    const fs::path folder = program.home() / "pictures";
    fs::create_directories(folder);
    const fs::path image = folder / onDisk;
    sourcetest::WriteBmp24(image.string(), 100, 80, sourcetest::UniqueColour);
    // The first Save As dialog opens where the toolkit puts it: in the
    // program's working folder.
    const fs::path testFolder = fs::current_path();
    fs::current_path(folder);
    const auto backToTestFolder = [&testFolder](void*) { fs::current_path(testFolder); };
    const std::unique_ptr<void, decltype(backToTestFolder)> restore(&program, backToTestFolder);
    ASSERT_NO_FATAL_FAILURE(StartIn(program, legacy.language,
                                    "InputName=" + (folder / "missing.bmp").string() +
                                        "\nOutputDir=" + folder.string() + "\n"));

    std::string wizard;
    ASSERT_NO_FATAL_FAILURE(ToTheChooseImagePage(program, wizard));
    std::string openDialog;
    ASSERT_NO_FATAL_FAILURE(Browse(program, wizard, vex::TranslateFor("Open Image", language),
                                   std::string("open-dialog-") + legacy.locale, openDialog));
    // The folder's only file, chosen from the dialog's list; then Next.
    ASSERT_TRUE(program.Keys(openDialog, {"Home", "Return"}));
    ASSERT_TRUE(WaitForNoDialog(program));
    ASSERT_TRUE(program.Keys(wizard, {"Tab", "Return"}));
    ASSERT_TRUE(WaitForStep(program, wizard, 3)) << "the image picked in the dialog did not open";
    ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    ASSERT_TRUE(WaitForStep(program, wizard, 4));
    ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    ASSERT_TRUE(WaitForStep(program, wizard, 5));

    // The Save As dialog's own proposal, taken as it stands: the name the
    // dialog shows and hands back is the source's, in its character set.
    std::string saveDialog;
    ASSERT_NO_FATAL_FAILURE(Browse(program, wizard, vex::TranslateFor("Save As", language),
                                   std::string("save-dialog-") + legacy.locale, saveDialog));
    ASSERT_TRUE(program.Keys(saveDialog, {"Return"}));
    ASSERT_TRUE(WaitForNoDialog(program));
    program.Screenshot(std::string("output-name-") + legacy.locale);
    ASSERT_NO_FATAL_FAILURE(FromTheOutputNamePageToTheEnd(program, wizard));
    ExpectOneOutputNamedAfter(folder, image);
}

INSTANTIATE_TEST_SUITE_P(NotUtf8, FileNamesInTheLocalesCharset,
                         ::testing::Values(LegacyLocale{"ja_JP.eucJP", "EUC-JP", "ja_JP", "画像 写真.bmp"},
                                           LegacyLocale{"ru_RU.KOI8-R", "KOI8-R", "ru_RU", "фото ёж.bmp"},
                                           LegacyLocale{"de_DE", "ISO-8859-1", "de_DE", "Größe Äpfel.bmp"}),
                         [](const ::testing::TestParamInfo<LegacyLocale>& info) {
                             return std::string(info.param.language);
                         });

}  // namespace
