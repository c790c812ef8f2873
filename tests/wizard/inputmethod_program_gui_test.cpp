// The wizard's last pages look the same whatever input method GTK uses. The
// X input method gives every text field's window, and the windows around it,
// a window of the X server of their own; a page shown or uncovered beside
// them must still be drawn completely. GTK chooses its input method once,
// from GTK_IM_MODULE or else from the character type (X for Japanese,
// Chinese and Korean), so the program is started anew for each one and its
// window's pixels are compared with those under GTK's simple input method.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../common/source_test_support.h"
#include "program_driver.h"

// Last: Xlib's macros (None, Status, Bool) would rename words of the others.
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// clang-format on

namespace {

namespace fs = std::filesystem;
using program_test::Program;

// A window's pixels as the X server shows them, 0xRRGGBB each.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

Picture GrabWindow(const std::string& displayName, const std::string& window)
{
    Picture picture;
    const std::unique_ptr<Display, int (*)(Display*)> display(XOpenDisplay(displayName.c_str()),
                                                              XCloseDisplay);
    if (!display)
        return picture;
    const Window id = std::strtoul(window.c_str(), nullptr, 10);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display.get(), id, &attributes))
        return picture;
    XImage* image = XGetImage(display.get(), id, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return picture;
}

// How two pictures of a window differ: the pixels that differ and the
// rectangle around them.
std::string Difference(const Picture& expected, const Picture& actual)
{
    if (expected.width != actual.width || expected.height != actual.height)
        return "the window is " + std::to_string(actual.width) + " x " + std::to_string(actual.height) +
               ", not " + std::to_string(expected.width) + " x " + std::to_string(expected.height);
    int count = 0, left = expected.width, top = expected.height, right = -1, bottom = -1;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const size_t at = size_t(y) * size_t(expected.width) + size_t(x);
            if (expected.pixels[at] == actual.pixels[at])
                continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (count == 0)
        return std::string();
    std::ostringstream text;
    text << count << " pixels differ, within x " << left << ".." << right << ", y " << top << ".." << bottom;
    return text.str();
}

// GTK_IM_MODULE for the program: a module's name, or unset (nullopt).
class ScopedInputMethod {
public:
    explicit ScopedInputMethod(const std::optional<std::string>& module)
    {
        if (const char* old = std::getenv(kName))
            saved_ = old;
        if (module)
            setenv(kName, module->c_str(), 1);
        else
            unsetenv(kName);
    }
    ~ScopedInputMethod()
    {
        if (saved_)
            setenv(kName, saved_->c_str(), 1);
        else
            unsetenv(kName);
    }
    ScopedInputMethod(const ScopedInputMethod&) = delete;
    ScopedInputMethod& operator=(const ScopedInputMethod&) = delete;

private:
    static constexpr const char* kName = "GTK_IM_MODULE";
    std::optional<std::string> saved_;
};

// The wizard's title shows the step in any language as "... 6 <word> 7]";
// xdotool cannot search a Japanese title, so it is read and matched here.
bool WaitForStep(const Program& program, const std::string& wizard, int step)
{
    const std::regex title("^Grandix 3 - .* " + std::to_string(step) + " [^ ]+ 7\\]$");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(300);
    while (std::chrono::steady_clock::now() < end) {
        if (std::regex_match(program.WindowName(wizard), title))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

struct LastPages {
    Picture confirmation;
    Picture finished;
};

// Runs the program in the language with the input method from the welcome
// page through a resize to the finished page, with Return on every page,
// and takes the pictures of the last two. Every run resizes the same image
// into the same folder, so that the pages show the same names.
void PictureLastPages(const std::string& code, const std::optional<std::string>& module, const fs::path& work,
                      LastPages& pages)
{
    const ScopedInputMethod inputMethod(module);
    const fs::path image = work / "photo.bmp";
    const fs::path folder = work / "out";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Program program;
    ASSERT_TRUE(program.displayOk());
    fs::create_directories(program.configFolder());
    std::ofstream(program.commonSettingsFile()) << "Language=" << code << "\n";
    std::ofstream(program.settingsFile()) << "[Resize Settings]\nInputName=" << image.string()
                                          << "\nOutputDir=" << folder.string() << "\nPreferPrint=0\n";
    ASSERT_TRUE(program.Start({}));

    const std::string wizard = program.WaitForWindow("^Grandix 3 - ");
    ASSERT_FALSE(wizard.empty()) << "the program did not start (see its messages above)";
    for (int step = 1; step <= 6; ++step) {
        ASSERT_TRUE(WaitForStep(program, wizard, step)) << "did not reach step " << step;
        ASSERT_TRUE(program.FocusAndSettle(wizard));
        if (step == 6)
            pages.confirmation = GrabWindow(program.displayName(), wizard);
        ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    }
    ASSERT_TRUE(WaitForStep(program, wizard, 7)) << "the resize did not finish";
    ASSERT_TRUE(program.FocusAndSettle(wizard));
    pages.finished = GrabWindow(program.displayName(), wizard);
    ASSERT_TRUE(program.Keys(wizard, {"Return"}));
    EXPECT_EQ(program.WaitForExit(60), 0);
}

struct InputMethodCase {
    const char* language;
    std::optional<std::string> module;
    const char* name;
};

void PrintTo(const InputMethodCase& param, std::ostream* out)
{
    *out << param.name;
}

class LastPagesUnderAnInputMethod : public ::testing::TestWithParam<InputMethodCase> {};

TEST_P(LastPagesUnderAnInputMethod, LookAsUnderTheSimpleInputMethod)
{
    const InputMethodCase& param = GetParam();
    const testing_support::TempDir work;
    sourcetest::WriteBmp24((work.path() / "photo.bmp").string(), 100, 80, sourcetest::UniqueColour);

    LastPages simple, tested;
    ASSERT_NO_FATAL_FAILURE(PictureLastPages(param.language, "gtk-im-context-simple", work.path(), simple));
    ASSERT_NO_FATAL_FAILURE(PictureLastPages(param.language, param.module, work.path(), tested));
    ASSERT_FALSE(simple.confirmation.pixels.empty()) << "no picture of the window";
    EXPECT_EQ(Difference(simple.confirmation, tested.confirmation), "") << "the confirmation page";
    EXPECT_EQ(Difference(simple.finished, tested.finished), "") << "the finished page";
}

// Japanese without GTK_IM_MODULE is how a desktop without an input-method
// framework runs it: GTK then takes the X input method for the locale.
INSTANTIATE_TEST_SUITE_P(XInputMethod, LastPagesUnderAnInputMethod,
                         ::testing::Values(InputMethodCase{"ja_JP", std::nullopt, "ja_JP_unset"},
                                           InputMethodCase{"en_GB", "xim", "en_GB_xim"}),
                         [](const ::testing::TestParamInfo<InputMethodCase>& info) {
                             return info.param.name;
                         });

}  // namespace
