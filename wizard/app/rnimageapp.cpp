/*
 * Registers the toolkit's image handlers first, then the standard codecs.
 */
#include "wizard/app/rnimageapp.h"

#include <wx/image.h>

#include "imagecodec/standardcodecs.h"

void rnImageApp::RegisterCodecs()
{
    wxInitAllImageHandlers();
    RegisterStandardCodecs();
}
