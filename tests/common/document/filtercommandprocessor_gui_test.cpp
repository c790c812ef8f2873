// The Edit menu's Undo and Redo items follow the document's history.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include "common/document/filtercommandprocessor.h"

namespace {

// A command whose Do and Undo succeed without changing anything, so only its name and its undo
// flag reach the processor's history and the menu labels.
class NamedCommand : public wxCommand {
public:
    NamedCommand(const wxString& name, bool canUndo) : wxCommand(canUndo, name) {}
    bool Do() override { return true; }
    bool Undo() override { return true; }
};

// One command is followed through submit, undo and a non-undoable submit, and the two items'
// enabled state and label text are checked after each step.
TEST(CommandProcessorMenu, LabelsAndEnablesUndoAndRedo)
{
    wxMenu menu;
    menu.Append(wxID_UNDO, L"Undo");
    menu.Append(wxID_REDO, L"Redo");
    dmCommandProcessor processor;
    processor.SetEditMenu(&menu);
    processor.SetMenuStrings();
    // With an empty history there is nothing to undo or redo, so both items start disabled once
    // SetMenuStrings has run.
    EXPECT_FALSE(menu.IsEnabled(wxID_UNDO));
    EXPECT_FALSE(menu.IsEnabled(wxID_REDO));

    ASSERT_TRUE(processor.Submit(new NamedCommand(L"Rotate Left", true)));
    EXPECT_TRUE(menu.IsEnabled(wxID_UNDO));
    EXPECT_EQ(menu.GetLabel(wxID_UNDO), processor.GetUndoLabel());
    // A label may carry a tab and an accelerator after the text; BeforeFirst cuts at the tab so
    // only the visible words are compared.
    EXPECT_EQ(menu.GetLabel(wxID_UNDO).BeforeFirst(L'\t'), L"Undo Rotate Left");

    ASSERT_TRUE(processor.Undo());
    EXPECT_FALSE(menu.IsEnabled(wxID_UNDO));
    EXPECT_TRUE(menu.IsEnabled(wxID_REDO));
    EXPECT_EQ(menu.GetLabel(wxID_REDO).BeforeFirst(L'\t'), L"Redo Rotate Left");

    // The reset empties the history first and cannot be undone itself.
    processor.ClearCommands();
    ASSERT_TRUE(processor.Submit(new NamedCommand(L"Reset Image", false)));
    // History was cleared and the reset cannot be undone, so neither item is enabled, yet the undo
    // label still names the reset as "Can't Undo".
    EXPECT_FALSE(menu.IsEnabled(wxID_UNDO));
    EXPECT_FALSE(menu.IsEnabled(wxID_REDO));
    EXPECT_EQ(menu.GetLabel(wxID_UNDO).BeforeFirst(L'\t'), L"Can't Undo Reset Image");
    // Detaches the stack-allocated menu from the processor before the test's locals go away.
    processor.SetEditMenu(nullptr);
}

// A menu holding neither wxID_UNDO nor wxID_REDO must not make the submit fail, and its other item
// keeps the label it was given.
TEST(CommandProcessorMenu, MenuWithoutTheItemsIsLeftAlone)
{
    wxMenu menu;
    menu.Append(wxID_COPY, L"Copy");
    dmCommandProcessor processor;
    processor.SetEditMenu(&menu);
    ASSERT_TRUE(processor.Submit(new NamedCommand(L"Crop", true)));
    EXPECT_EQ(menu.GetLabel(wxID_COPY), L"Copy");
    processor.SetEditMenu(nullptr);
}

}  // namespace
