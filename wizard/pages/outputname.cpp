#include "wizard/pages/outputname.h"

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
