#include "wizard/app/filedialogpath.h"

#include <dlfcn.h>

#include <memory>

#include <wx/filedlg.h>
#include <wx/strconv.h>

#include "vex/filesystemname.h"

namespace {

// GTK's functions are looked up in the running process: the toolkit has
// loaded GTK, and the program is built without GTK's headers.
template <typename Function>
Function GtkFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

using FreeFunction = void (*)(void* memory);

struct GlibFree {
    FreeFunction free;
    void operator()(char* memory) const { free(memory); }
};

// The chooser's file name, in the bytes of the file system, straight from GTK.
std::unique_ptr<char, GlibFree> ChooserFileName(const wxFileDialog& dialog)
{
    const auto getFilename = GtkFunction<char* (*)(void*)>("gtk_file_chooser_get_filename");
    const auto freeMemory = GtkFunction<FreeFunction>("g_free");
    void* chooser = dialog.GetHandle();
    if (getFilename == nullptr || freeMemory == nullptr || chooser == nullptr)
        return {nullptr, GlibFree{nullptr}};
    return {getFilename(chooser), GlibFree{freeMemory}};
}

}  // namespace

void ProposeSaveName(wxFileDialog& dialog, const wxString& folder, const wxString& name)
{
#ifdef __WXGTK__
    // The toolkit hands GTK the proposed name in the file name encoding,
    // where GTK wants UTF-8 text to show (the file is named in the file name
    // encoding once chosen), and a folder it cannot convert is dropped.
    const auto setFolder = GtkFunction<int (*)(void*, const char*)>("gtk_file_chooser_set_current_folder");
    const auto setName = GtkFunction<void (*)(void*, const char*)>("gtk_file_chooser_set_current_name");
    void* chooser = dialog.GetHandle();
    if (setFolder == nullptr || setName == nullptr || chooser == nullptr)
        return;
    if (const std::string folderBytes = vex::FileSystemName(folder); !folderBytes.empty())
        setFolder(chooser, folderBytes.c_str());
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
