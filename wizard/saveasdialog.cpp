/*
 * Keeps the last Save As folder in a function-local static, created on first use.
 */
#include "wizard/saveasdialog.h"

namespace {
wxString& SaveFolder()
{
    static wxString folder;
    return folder;
}
}  // namespace

const wxString& GetSaveFolder()
{
    return SaveFolder();
}

void SetSaveFolder(const wxString& folder)
{
    SaveFolder() = folder;
}
