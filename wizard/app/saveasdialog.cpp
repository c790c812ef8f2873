/*
 * Runs the Save As file dialog and keeps, for the process, the folder last saved into.
 * SaveAsDialog loops: each round it shows a new dialog and turns the chosen name and filter into a
 * SaveAsChoice. It then asks before replacing an existing file. A refusal reopens the dialog at
 * the resolved folder, name and filter. Only an accepted choice changes the caller's path and
 * format and the remembered folder.
 */
#include "wizard/app/saveasdialog.h"

#include <wx/app.h>
#include <wx/filedlg.h>

#include "imagecodec/codecregistry.h"
#include "vex/translate.h"
#include "wizard/app/filedialogpath.h"
#include "wizard/app/messageboxes.h"

namespace {

wxString& SaveFolder()
{
    // This function-local static is empty until SetSaveFolder first runs.
    static wxString folder;
    return folder;
}

wxString WriterExtension(int index)
{
    return wxString::FromUTF8(GetWriterExtension(index).c_str());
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

SaveAsChoice ResolveSaveAsChoice(const wxString& chosenPath, int filterIndex)
{
    SaveAsChoice choice{wxFileName(chosenPath), WriterExtension(filterIndex)};
    // The filter's extension is added only when the typed name has none; a typed extension is kept
    // even when another filter is chosen.
    if (!choice.path.HasExt())
        choice.path.SetExt(choice.format);
    return choice;
}

bool SaveAsDialog(wxFileName& path, wxString& format)
{
    if (format.empty())
        format = WriterExtension(0);
    wxFileName proposed = path;
    proposed.SetExt(format);
    // This is -1 when no writer has this format; the dialog's filter is then left at its default.
    int filterIndex = FindWriterIndex(format.utf8_str());

    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    wxString folder = GetSaveFolder();
    for (;;) {
        // No overwrite prompt of the dialog's own: it would judge the name
        // as typed, before the format's extension is added.
        wxFileDialog dialog(parent, vex::TranslateWx("Save As"), folder, proposed.GetFullName(),
                            wxString::FromUTF8(GetSaveFileFilter().c_str()), wxFD_SAVE, wxDefaultPosition,
                            wxDefaultSize, L"filedlg");
        if (filterIndex != -1)
            dialog.SetFilterIndex(filterIndex);
        ProposeSaveName(dialog, folder, proposed.GetFullName());
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const wxString chosen = GetChosenPath(dialog);
        // A chosen path with no name part is treated like Cancel, and nothing is changed.
        if (!wxFileName(chosen).HasName())
            return false;
        const SaveAsChoice choice = ResolveSaveAsChoice(chosen, dialog.GetFilterIndex());
        const wxString finalPath = choice.path.GetFullPath();
        if (wxFileExists(finalPath)) {
            const wxString question = wxString::Format(
                vex::TranslateWx("'%s' already exists.\nDo you want to overwrite it?"), finalPath);
            if (!AskYesNo(question, nullptr, wxString())) {
                // Back to the dialog, where the user left it.
                folder = choice.path.GetPath(wxPATH_GET_VOLUME);
                proposed = choice.path;
                filterIndex = dialog.GetFilterIndex();
                continue;
            }
        }
        // The folder is remembered only after the user accepted the choice.
        SetSaveFolder(choice.path.GetPath(wxPATH_GET_VOLUME));
        path = choice.path;
        format = choice.format;
        return true;
    }
}
