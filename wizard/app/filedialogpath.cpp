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

}  // namespace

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
