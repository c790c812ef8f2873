// The About box on the screen: its title, picture and page, and a click on a
// website link reaching the browser with the language key as the site
// expects it.
#include <gtest/gtest.h>

#include <memory>

#include <wx/button.h>
#include <wx/filesys.h>
#include <wx/html/htmlcell.h>

#include "../browser_recorder.h"
#include "../gui_driver.h"
#include "wizard/about/aboutbox.h"
#include "wizard/about/aboutpage.h"
#include "wizard/web/websitelinks.h"

namespace {

using wizard_test::SaveScreenshot;
using wizard_test::ShowModalDriven;
using wizard_test::WaitUntil;

// Facts shared by every test here; the en_GB value in it is the language key that the clicked link
// must carry as &%6Cang=en_GB.
const WebsiteLinkFacts kFacts{L"Grandix3", L"machoXYZ0.0", L"3.0.0", L"en_GB", 'B'};

// Opens the name through the wxWidgets memory file system; the unique_ptr frees an opened file, so
// the check leaves nothing open.
bool MemoryFileExists(const wxString& name)
{
    wxFileSystem files;
    std::unique_ptr<wxFSFile> file(files.OpenFile(L"memory:" + name));
    return file != nullptr;
}

// The first piece of text in the page that links to an address containing
// `part`.
const wxHtmlCell* FindLinkCell(const wxHtmlWindow& html, const wxString& part)
{
    const wxHtmlContainerCell* root = html.GetInternalRepresentation();
    // Terminal cells are walked in document order, so the first linked cell whose address contains
    // the part wins; nullptr comes back when none does.
    for (wxHtmlTerminalCellsInterator cell(root->GetFirstTerminal(), root->GetLastTerminal()); cell; ++cell) {
        const wxHtmlLinkInfo* link = cell->GetLink();
        if (link && link->GetHref().Contains(part))
            return *cell;
    }
    return nullptr;
}

// Scrolls the cell into view and clicks it.
bool ClickCell(wxHtmlWindow& html, const wxHtmlCell& cell)
{
    // Scroll units start at 1 in case the window reports none.
    int unitX = 1;
    int unitY = 1;
    html.GetScrollPixelsPerUnit(&unitX, &unitY);
    // Aims 20 pixels above the cell, clamped at 0 and divided by the unit size (itself kept at
    // least 1); for example, a cell at y=500 with 10-pixel units scrolls to unit 48.
    html.Scroll(0, std::max(0, cell.GetAbsPos().y - 20) / std::max(unitY, 1));
    // The condition never holds, so this only waits out 0.3 seconds before positions are read
    // after the scroll.
    WaitUntil([] { return false; }, 0.3);
    const wxPoint inWindow =
        html.CalcScrolledPosition(cell.GetAbsPos()) + wxPoint(cell.GetWidth() / 2, cell.GetHeight() / 2);
    const wxPoint onScreen = html.ClientToScreen(inWindow);
    // Moves the real pointer to the screen point and presses button 1; the result is whether the
    // driver command succeeded.
    return gui_driver::Xdotool("mousemove " + gui_driver::Coordinates(onScreen) + " click 1");
}

class AboutBoxTest : public ::testing::Test {
protected:
    // Each test gets its own recorder, whose opened list holds the addresses that reached the
    // browser.
    wizard_test::BrowserRecorder browser_;
};

TEST_F(AboutBoxTest, ShowsTitlePictureAndPage)
{
    {
        // Credit flags 7 turn on both the JPEG and the TIFF credits checked below.
        wxAboutDialog dialog(nullptr, L"Dunmere Grandix", L"3.0", 7, nullptr, kFacts);
        EXPECT_EQ(dialog.GetTitle(), L"About Dunmere Grandix 3.0");
        EXPECT_TRUE(MemoryFileExists(kAboutImageName));
        const wxString text = dialog.GetHtmlWindow()->ToText();
        EXPECT_TRUE(text.Contains(L"Dunmere Grandix 3.0"));
        EXPECT_TRUE(text.Contains(L"Independent JPEG Group"));
        EXPECT_TRUE(text.Contains(L"Sam Leffler"));
        auto* close = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_CANCEL));
        ASSERT_TRUE(close);
        EXPECT_EQ(close->GetLabel(), L"Close");
        // The Close button carries wxID_CANCEL and must also be the default item.
        EXPECT_EQ(dialog.GetDefaultItem(), close);
        // The lambda runs while the dialog is modal; answer is the code the modal loop ended with.
        const int answer = ShowModalDriven(dialog, [&] {
            SaveScreenshot("about-box");
            ASSERT_TRUE(wizard_test::ClickOn(dialog.FindWindow(wxID_CANCEL)));
        });
        EXPECT_EQ(answer, wxID_CANCEL);
    }
    // The picture is published only while a box is open.
    EXPECT_FALSE(MemoryFileExists(kAboutImageName));

    // An empty version drops it from the title, and flags 0 leave out the library credits.
    wxAboutDialog noVersion(nullptr, L"Dunmere Grandix", wxString(), 0, nullptr, kFacts);
    EXPECT_EQ(noVersion.GetTitle(), L"About Dunmere Grandix");
    EXPECT_FALSE(noVersion.GetHtmlWindow()->ToText().Contains(L"Independent JPEG Group"));
}

TEST_F(AboutBoxTest, LinkClickOpensTheBrowserWithTheEscapedLanguageKey)
{
    wxAboutDialog dialog(nullptr, L"Dunmere Grandix", L"3.0", 7, nullptr, kFacts);
    wxString expected = MakeSupportPageLink(kFacts);
    // The page writes the l of lang percent-encoded, so the expected address is the support link
    // with that one change.
    expected.Replace(L"&lang=", L"&%6Cang=");
    const int answer = ShowModalDriven(dialog, [&] {
        const wxHtmlCell* cell = FindLinkCell(*dialog.GetHtmlWindow(), L"page=support");
        ASSERT_TRUE(cell);
        ASSERT_TRUE(ClickCell(*dialog.GetHtmlWindow(), *cell));
        // Closing the dialog before the click reaches the recorder would make the size check below
        // fail.
        EXPECT_TRUE(WaitUntil([&] { return !browser_.opened.empty(); }));
        SaveScreenshot("about-box-scrolled");
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(answer, wxID_CANCEL);
    ASSERT_EQ(browser_.opened.size(), 1u);
    EXPECT_EQ(browser_.opened[0], expected);
    EXPECT_TRUE(browser_.opened[0].Contains(L"&%6Cang=en_GB"));
}

TEST(MyHtmlWindowTest, OnlyWebAddressesReachTheBrowser)
{
    wizard_test::BrowserRecorder browser;
    wxAboutDialog dialog(nullptr, L"Dunmere Grandix", L"3.0", 0, nullptr, kFacts);
    for (const wchar_t* href : {L"file:///etc/passwd", L"https://example.com/", L"/usr/bin/xterm"})
        dialog.GetHtmlWindow()->OnHTMLLinkClicked(wxHtmlLinkInfo(href));
    ASSERT_EQ(browser.opened.size(), 1u);
    EXPECT_EQ(browser.opened[0], L"https://example.com/");
}

}  // namespace
