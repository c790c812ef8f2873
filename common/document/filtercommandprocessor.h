#pragma once
// The resize document's undo history: the toolkit's command processor with
// Edit-menu labels in the interface language.
#include <wx/cmdproc.h>

class dmCommandProcessor : public wxCommandProcessor {
public:
    // -1 keeps every command.
    explicit dmCommandProcessor(int maxCommands = -1) : wxCommandProcessor(maxCommands) {}

    // Relabels and enables the Undo and Redo items of the edit menu, when
    // the processor has one.
    void SetMenuStrings() override;

    // "Undo <name>" (or "Can't Undo <name>" for a command that cannot be
    // undone), translated, with the undo accelerator.
    wxString GetUndoLabel() const;
    // "Redo <name>" for the command Redo would run, translated, with the redo
    // accelerator.
    wxString GetRedoLabel() const;

    // The command Redo would run, or null.
    wxCommand* GetRedoCommand() const;
};
