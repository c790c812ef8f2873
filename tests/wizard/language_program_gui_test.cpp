// The built program in German: the toolkit's own texts (the buttons of a
// question, the caption of the open-error box) speak the interface language,
// and a German decimal comma in a size field is read as the number it is,
// also under a German locale.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "../common/source_test_support.h"
#include "../vex/private_home.h"
#include "program_driver.h"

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

}  // namespace
