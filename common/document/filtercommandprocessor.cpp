/*
 * Builds the translated Undo and Redo labels of the Edit menu from the toolkit processor's
 * history, translating both the pattern and the command's stored English name. GetUndoLabel names
 * the current command, GetRedoLabel the one GetRedoCommand finds after it, and SetMenuStrings
 * writes both labels and their enabled state into the edit menu.
 */
#include "common/document/filtercommandprocessor.h"

#include <wx/menu.h>

#include "vex/translate.h"

namespace {

// Command names are stored in English and translated only for display.
wxString DisplayName(const wxCommand& command)
{
    const wxString name = command.GetName();
    // An unnamed command gets a translated placeholder rather than an empty name in the label.
    return name.empty() ? vex::TranslateWx("Unnamed command") : vex::TranslateWx(name);
}

void UpdateMenuItem(wxMenu* menu, int id, const wxString& label, bool enable)
{
    // A menu without an Undo or Redo item is left as it is.
    if (!menu->FindItem(id))
        return;
    menu->SetLabel(id, label);
    menu->Enable(id, enable);
}

}  // namespace

wxString dmCommandProcessor::GetUndoLabel() const
{
    const wxCommand* command = GetCurrentCommand();
    if (!command)
        return vex::TranslateWx("Undo") + GetUndoAccelerator();
    const char* pattern = command->CanUndo() ? "Undo %s" : "Can't Undo %s";
    return wxString::Format(vex::TranslateWx(pattern), DisplayName(*command)) + GetUndoAccelerator();
}

wxCommand* dmCommandProcessor::GetRedoCommand() const
{
    // Redo runs the command after the current one; with no current command (everything undone) it
    // runs the first in the history, and gives null when nothing follows or the history is empty.
    if (m_currentCommand) {
        const auto next = m_currentCommand->GetNext();
        return next ? static_cast<wxCommand*>(next->GetData()) : nullptr;
    }
    const auto first = m_commands.GetFirst();
    return first ? static_cast<wxCommand*>(first->GetData()) : nullptr;
}

wxString dmCommandProcessor::GetRedoLabel() const
{
    const wxCommand* command = GetRedoCommand();
    if (!command)
        return vex::TranslateWx("Redo") + GetRedoAccelerator();
    return wxString::Format(vex::TranslateWx("Redo %s"), DisplayName(*command)) + GetRedoAccelerator();
}

void dmCommandProcessor::SetMenuStrings()
{
    wxMenu* menu = GetEditMenu();
    if (!menu)
        return;
    UpdateMenuItem(menu, wxID_UNDO, GetUndoLabel(), CanUndo());
    UpdateMenuItem(menu, wxID_REDO, GetRedoLabel(), CanRedo());
}
