#include "wizard/app/filedialogpath.h"

#include <dlfcn.h>

#include <memory>

#include <wx/filedlg.h>
#include <wx/strconv.h>

namespace {

// The chooser's file name, in the bytes of the file system, straight from
// GTK. The functions are looked up in the running process: the toolkit has
// loaded GTK, and the program is built without GTK's headers.
using GetFilenameFunction = char* (*)(void* chooser);
using FreeFunction = void (*)(void* memory);

struct GlibFree {
    FreeFunction free;
    void operator()(char* memory) const { free(memory); }
};

std::unique_ptr<char, GlibFree> ChooserFileName(const wxFileDialog& dialog)
{
    const auto getFilename =
        reinterpret_cast<GetFilenameFunction>(dlsym(RTLD_DEFAULT, "gtk_file_chooser_get_filename"));
    const auto freeMemory = reinterpret_cast<FreeFunction>(dlsym(RTLD_DEFAULT, "g_free"));
    void* chooser = dialog.GetHandle();
    if (getFilename == nullptr || freeMemory == nullptr || chooser == nullptr)
        return {nullptr, GlibFree{nullptr}};
    return {getFilename(chooser), GlibFree{freeMemory}};
}

// Looks a GTK function up in the running process.
template <typename Function>
Function GtkFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

void ProposeSaveName(wxFileDialog& dialog, const wxString& folder, const wxString& name)
{
#ifdef __WXGTK__
    // The toolkit hands GTK the proposed name in the file name encoding,
    // where GTK wants UTF-8 text to show (the file is named in the file name
    // encoding once chosen), and a folder it cannot convert is dropped.
    using SetFunction = int (*)(void* chooser, const char* text);
    const auto setFolder = GtkFunction<SetFunction>("gtk_file_chooser_set_current_folder");
    const auto setName = reinterpret_cast<void (*)(void*, const char*)>(
        dlsym(RTLD_DEFAULT, "gtk_file_chooser_set_current_name"));
    void* chooser = dialog.GetHandle();
    if (setFolder == nullptr || setName == nullptr || chooser == nullptr)
        return;
    const wxCharBuffer folderBytes = folder.fn_str();
    if (!folder.empty() && folderBytes.data() != nullptr)
        setFolder(chooser, folderBytes.data());
    setName(chooser, name.utf8_str().data());
#else
    (void)dialog;
    (void)folder;
    (void)name;
#endif
}

wxString GetChosenPath(const wxFileDialog& dialog)
{
#ifdef __WXGTK__
    if (const auto name = ChooserFileName(dialog)) {
        const wxString path(name.get(), *wxConvFileName);
        if (!path.empty())
            return path;
    }
#endif
    return dialog.GetPath();
}
