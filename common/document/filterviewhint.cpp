/*
 * Reads the flags of any hint object; null and objects of other classes give 0.
 */
#include "common/document/filterviewhint.h"

wxIMPLEMENT_CLASS(gxUpdateViewHint, wxObject);

int gxUpdateViewHint::FlagsOf(const wxObject* hint)
{
    const auto* update = wxDynamicCast(hint, gxUpdateViewHint);
    return update ? update->GetFlags() : 0;
}
