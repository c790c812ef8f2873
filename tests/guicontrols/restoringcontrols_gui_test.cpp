// Controls that restore their state from the settings on their first event:
// a page of a notebook and of a listbook, a selection (with the event a
// user's choice sends), column widths and expanded tree branches; entries out
// of range change nothing.
#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "gui_driver.h"
#include "guicontrols/restoringcontrols.h"

namespace {

using gui_driver::WaitFor;

// Returns labels "Item 0" up to "Item count-1".
wxArrayString Items(int count)
{
    wxArrayString items;
    for (int i = 0; i < count; ++i)
        items.Add(wxString::Format(L"Item %d", i));
    return items;
}

class RestoringControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, gui_driver::UniqueTitle(L"Restoring controls"));
        frame->SetSizer(new wxBoxSizer(wxVERTICAL));
        // Somewhere else: the controls must find their group themselves and
        // leave the configuration where it was.
        config.SetPath(L"/Elsewhere");
    }
    // DestroyNow is used rather than a deferred Destroy, so the frame and its controls are gone
    // before the next test begins.
    void TearDown() override { gui_driver::DestroyNow(frame); }

    // Writing by full path under /Layout leaves the configuration's current path at /Elsewhere,
    // which the tests later check is unchanged.
    void Store(const wchar_t* key, long value) { config.Write(wxString(L"/Layout/") + key, value); }
    void Store(const wchar_t* key, const wchar_t* text)
    {
        config.Write(wxString(L"/Layout/") + key, wxString(text));
    }

    // Every control shares the frame's height equally. The wait matters because restoring happens
    // on a control's first event after it is shown, not in its constructor.
    void ShowAll(const std::vector<wxWindow*>& controls)
    {
        for (wxWindow* control : controls)
            frame->GetSizer()->Add(control, 1, wxEXPAND);
        frame->SetClientSize(400, 600);
        frame->Show();
        frame->Layout();
        ASSERT_TRUE(WaitFor([this] { return frame->IsShownOnScreen(); }));
    }

    wxFileConfig config{L"", L"", L"", L"", 0};  // no files
    wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(RestoringControlsTest, ASelectionComesBackWithTheEventOfAChoice)
{
    struct Case {
        const wchar_t* key;
        long stored;  // -1: nothing stored
        int count;
        int selected;  // wxNOT_FOUND: nothing restored
    };
    // Stored 2 is in range for four items; stored 4 is one past the last index (0 to 3), so
    // nothing is selected; "ChoiceMissing" has no entry at all.
    const Case cases[] = {
        {L"Choice", 2, 4, 2},
        {L"ChoiceTooFar", 4, 4, wxNOT_FOUND},
        {L"ChoiceMissing", -1, 4, wxNOT_FOUND},
    };
    for (const Case& c : cases)
        if (c.stored >= 0)
            Store(c.key, c.stored);
    Store(L"List", 1);
    Store(L"Radio", 2);

    std::vector<dmRestoringChoice*> choices;
    int choiceEvents = 0;
    for (const Case& c : cases)
        choices.push_back(new dmRestoringChoice(frame, wxID_ANY, Items(c.count), c.key, L"Layout", &config));
    auto* list = new dmRestoringListBox(frame, wxID_ANY, Items(3), L"List", L"Layout", &config);
    auto* radio = new dmRestoringRadioBox(frame, wxID_ANY, L"Radio", Items(3), L"Radio", L"Layout", &config);
    int listEvent = -1, radioEvent = -1;
    frame->Bind(wxEVT_CHOICE, [&](wxCommandEvent&) { ++choiceEvents; });
    frame->Bind(wxEVT_LISTBOX, [&](wxCommandEvent& e) { listEvent = e.GetInt(); });
    frame->Bind(wxEVT_RADIOBOX, [&](wxCommandEvent& e) { radioEvent = e.GetInt(); });
    ShowAll({choices[0], choices[1], choices[2], list, radio});

    // Restoring happens in later events, so the checks wait for it; the list and radio box must
    // also send the event a user's choice sends, carrying the restored index.
    ASSERT_TRUE(WaitFor([&] { return list->GetSelection() == 1 && radio->GetSelection() == 2; }));
    EXPECT_EQ(listEvent, 1);
    EXPECT_EQ(radioEvent, 2);
    for (size_t i = 0; i < choices.size(); ++i)
        EXPECT_EQ(choices[i]->GetSelection(), cases[i].selected) << cases[i].key;
    // Only the in-range choice restores anything, so exactly one wxEVT_CHOICE arrives.
    EXPECT_EQ(choiceEvents, 1);
    EXPECT_EQ(config.GetPath(), L"/Elsewhere");

    // Only once: a later size event leaves the user's choice alone.
    list->SetSelection(0);
    list->SetSize(list->GetSize() + wxSize(5, 5));
    wxSizeEvent again(list->GetSize(), list->GetId());
    list->GetEventHandler()->ProcessEvent(again);
    EXPECT_EQ(list->GetSelection(), 0);
}

TEST_F(RestoringControlsTest, APageColumnWidthsAndTreeBranchesComeBack)
{
    Store(L"Book", 1);
    // Widths are split at ':'. In the tree entry, ':' separates paths and ',' separates child
    // indices: "1,0" leads to root's second child and then to its first child, and "0" to root's
    // first child.
    Store(L"Columns", L"50:70:90");
    Store(L"Tree", L"1,0:0");

    Store(L"Listbook", 2);
    auto* book = new dmRestoringNotebook(frame, wxID_ANY, L"Book", L"Layout", &config);
    auto* listbook = new dmRestoringListbook(frame, wxID_ANY, L"Listbook", L"Layout", &config);
    for (wxBookCtrlBase* each : {static_cast<wxBookCtrlBase*>(book), static_cast<wxBookCtrlBase*>(listbook)})
        for (int i = 0; i < 3; ++i)
            each->AddPage(new wxPanel(each), wxString::Format(L"Page %d", i));
    auto* columns = new dmRestoringListCtrl(frame, wxID_ANY, wxLC_REPORT, L"Columns", L"Layout", &config);
    columns->AppendColumn(L"A");
    // With two columns, 90 is ignored rather than failing the restore.
    columns->AppendColumn(L"B");  // two columns: the third width has nowhere to go
    auto* tree = new dmRestoringTreeCtrl(frame, wxID_ANY, wxTR_DEFAULT_STYLE, L"Tree", L"Layout", &config);
    const wxTreeItemId root = tree->AddRoot(L"Root");
    const wxTreeItemId first = tree->AppendItem(root, L"First");
    tree->AppendItem(first, L"First's child");
    const wxTreeItemId second = tree->AppendItem(root, L"Second");
    const wxTreeItemId inner = tree->AppendItem(second, L"Second's first");
    tree->AppendItem(inner, L"Leaf");
    const wxTreeItemId third = tree->AppendItem(root, L"Third");
    tree->AppendItem(third, L"Third's child");
    ShowAll({book, listbook, columns, tree});

    ASSERT_TRUE(WaitFor([&] {
        return book->GetSelection() == 1 && listbook->GetSelection() == 2 && tree->IsExpanded(inner);
    }));
    EXPECT_EQ(columns->GetColumnWidth(0), 50);
    EXPECT_EQ(columns->GetColumnWidth(1), 70);
    EXPECT_TRUE(tree->IsExpanded(root));
    EXPECT_TRUE(tree->IsExpanded(first)) << "the path 0";
    EXPECT_TRUE(tree->IsExpanded(second)) << "the path 1,0";
    EXPECT_FALSE(tree->IsExpanded(third));
}

// Parsing stops at the first part that is no number: "50:x:90" keeps only 50, and an empty text
// gives no widths.
TEST(RestoringListCtrlTest, WidthsAreReadUpToTheFirstPartThatIsNoNumber)
{
    EXPECT_EQ(dmRestoringListCtrl::ParseWidths(L"50:70:90"), (std::vector<int>{50, 70, 90}));
    EXPECT_EQ(dmRestoringListCtrl::ParseWidths(L"50:x:90"), (std::vector<int>{50}));
    EXPECT_EQ(dmRestoringListCtrl::ParseWidths(L""), (std::vector<int>{}));
}
