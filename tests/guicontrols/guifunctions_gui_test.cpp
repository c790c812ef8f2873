// Wrapped page texts and shortened paths measured in a real window's font,
// and the labelled sliders of the format options.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "guicontrols/guifunctions.h"
#include "guicontrols/slider.h"

namespace {

class GuiFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame_ = new wxFrame(nullptr, wxID_ANY, L"functions");
        page_ = new wxPanel(frame_);
    }
    void TearDown() override { frame_->Destroy(); }

    // Words appended until the text is at least `pixels` wide in the page's font.
    wxString TextAtLeast(int pixels) const
    {
        wxString text;
        while (page_->GetTextExtent(text + L"ABCD").x < pixels)
            text += L"wrapped words ";
        return text;
    }

    wxFrame* frame_ = nullptr;
    wxPanel* page_ = nullptr;
};

TEST_F(GuiFunctionsTest, WrappedTextHasRoomForEveryLine)
{
    // About 900 pixels with one line break in a 450-pixel field: two wrapped
    // lines for the width, one for the break and one to spare.
    const wxString first = TextAtLeast(900);
    const wxString text = first + L"\nlast line";
    wxStaticText* label = CreateWrappedText(page_, text, 450, wxID_ANY);
    const wxSize extent = page_->GetTextExtent(first + L"last line" + L"ABCD");
    ASSERT_LT(extent.x, 1350) << "the text must be between two and three field widths";
    const int lineHeight = extent.y;

    EXPECT_EQ(label->GetName(), L"staticText");
    EXPECT_EQ(label->GetSize().x, 450);
    EXPECT_EQ(label->GetSize().y, 4 * lineHeight);
    EXPECT_EQ(label->GetMinSize(), label->GetSize());
    // What GTK needs to show the wrapped lines fits into that.
    EXPECT_LE(label->GetBestSize().y, label->GetSize().y);
    EXPECT_LE(label->GetBestSize().x, 450);
}

TEST_F(GuiFunctionsTest, ShortTextKeepsOneLine)
{
    wxStaticText* label = CreateWrappedText(page_, L"Short.", 450, 123);
    const int lineHeight = page_->GetTextExtent(L"Short.ABCD").y;
    EXPECT_EQ(label->GetId(), 123);
    EXPECT_EQ(label->GetSize().y, std::max(label->GetBestSize().y, lineHeight));
}

TEST_F(GuiFunctionsTest, ShortenedPathFitsTheControl)
{
    auto* label = new wxStaticText(page_, wxID_ANY, L"", wxDefaultPosition, wxSize(200, -1));
    const wxString path = L"/home/someone/pictures/holidays/2023/august/beach/the-image.tif";
    const wxString shortened = ShortenPathToWidth(path, label, wxString(), 0);
    EXPECT_TRUE(shortened.StartsWith(L"/.../")) << shortened;
    EXPECT_TRUE(shortened.EndsWith(L"/the-image.tif")) << shortened;
    EXPECT_LE(label->GetTextExtent(shortened).x, 200) << shortened;
}

wxSlider* SliderIn(dmSlider* panel)
{
    return dynamic_cast<wxSlider*>(panel->FindWindow(L"slider"));
}

TEST_F(GuiFunctionsTest, QualitySliderTicksEveryFiveAndShowsItsTitleBoxed)
{
    dmSlider* quality = CreateQualitySlider(page_, 80, true);
    ASSERT_NE(SliderIn(quality), nullptr);
    EXPECT_EQ(SliderIn(quality)->GetMin(), 0);
    EXPECT_EQ(SliderIn(quality)->GetMax(), 100);
    EXPECT_EQ(SliderIn(quality)->GetTickFreq(), 5);
    EXPECT_EQ(quality->GetValue(), 80);
    auto* box = dynamic_cast<wxStaticBox*>(quality->FindWindow(L"groupBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel(), L"Quality");
}

TEST_F(GuiFunctionsTest, CompressionSliderTicksEveryStepAndFollowsTheValue)
{
    dmSlider* compression = CreateCompressionSlider(page_, 3);
    wxSlider* slider = SliderIn(compression);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetMax(), 9);
    EXPECT_EQ(slider->GetTickFreq(), 1);

    // The user drags it: the number above it follows.
    slider->SetValue(7);
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetEventObject(slider);
    moved.SetInt(7);
    slider->GetEventHandler()->ProcessEvent(moved);
    EXPECT_EQ(compression->GetValue(), 7);
    bool shown = false;
    for (wxWindow* child : slider->GetParent()->GetChildren())
        shown |= child->GetName() == L"staticText" && child->GetLabel() == L"7";
    EXPECT_TRUE(shown);
}

TEST_F(GuiFunctionsTest, UnboxedSliderHasItsTitleBeside)
{
    dmSlider* quality = CreateQualitySlider(page_, 10, false);
    EXPECT_EQ(quality->FindWindow(L"groupBox"), nullptr);
    bool titled = false;
    for (wxWindow* child : quality->GetChildren())
        titled |= child->GetLabel() == L"Quality:";
    EXPECT_TRUE(titled);
}

}  // namespace
