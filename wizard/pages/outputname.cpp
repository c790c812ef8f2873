#include "wizard/pages/outputname.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "imagecodec/codecregistry.h"
#include "vex/translate.h"

bool IsWritableExtension(const wxString& extension)
{
    if (extension.empty())
        return false;
    const FormatCodec* codec = FindCodecByExtension(extension.utf8_str());
    return codec && !codec->IsInternal() && codec->CanEncode();
}

wxString ChooseOutputFormat(const wxString& extension, const wxString& currentFormat)
{
    if (IsWritableExtension(extension))
        return extension;
    return currentFormat.empty() ? wxString(L"bmp") : currentFormat;
}

wxFileName BuildOutputFileName(const wxString& typed, const wxString& folder)
{
    wxFileName name(typed);
    // A folder part ("sub/x.png", "../x.png") is taken from the shown folder;
    // "~/x.png" is in the home folder, as in the file dialogs, not in a
    // folder named "~".
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE, folder);
    return name;
}

wxString ProposeOutputName(const wxString& inputPath, const wxString& currentFormat)
{
    const wxFileName input(inputPath);
    // A format that cannot be written (GIF) would give a file whose name
    // says one format while its bytes are another.
    const wxString extension =
        IsWritableExtension(input.GetExt()) ? input.GetExt() : ChooseOutputFormat(wxString(), currentFormat);
    return input.GetName() + L"-" + vex::TranslateWx("Resized") + L"." + extension;
}

bool IsOutputNameTooLong(const wxFileName& output)
{
    // Measured as the job will open the file: in the file name encoding. A
    // name that has no such form is left for the job to report.
    const wxCharBuffer name = output.GetFullName().fn_str();
    const wxCharBuffer path = output.GetFullPath().fn_str();
    const wxCharBuffer folder = output.GetPath().fn_str();
    if (name.data() == nullptr || path.data() == nullptr || folder.data() == nullptr)
        return false;
    long nameMax = pathconf(folder.data(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = NAME_MAX;
    // PATH_MAX counts the terminating zero.
    return std::strlen(name.data()) > static_cast<size_t>(nameMax) || std::strlen(path.data()) >= PATH_MAX;
}

OutputNameProblem FindOutputNameProblem(const wxFileName& output)
{
    const wxString folder = output.GetPath();
    if (!wxDirExists(folder))
        return {"The folder '%s' does not exist.", folder};
    if (!wxFileName::IsDirWritable(folder))
        return {"The folder '%s' cannot be written to.", folder};
    // A folder of that name would stand in the way only when the finished
    // file is given its name, after the whole job.
    if (wxDirExists(output.GetFullPath()))
        return {"'%s' is a folder.", output.GetFullPath()};
    if (IsOutputNameTooLong(output))
        return {"The name '%s' is too long.", output.GetFullPath()};
    return {};
}
