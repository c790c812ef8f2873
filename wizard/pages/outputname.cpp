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
    if (!name.IsAbsolute())
        name.SetPath(folder);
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
