/*
 * Registers the toolkit's image handlers and the standard codecs, and remembers the folder of a
 * chosen file.
 */
#include "wizard/rnimageapp.h"

#include <wx/image.h>

#include "imagecodec/standardcodecs.h"
#include "wizard/saveasdialog.h"

void rnImageApp::RegisterCodecs()
{
    wxInitAllImageHandlers();
    RegisterStandardCodecs();
}

void rnImageApp::RememberSaveFolder(const wxFileName& path)
{
    SetSaveFolder(path.GetPath(wxPATH_GET_VOLUME));
}
