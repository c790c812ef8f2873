/*
 * Names the family's settings scope with fixed text built from UTF-8.
 */
#include "wizard/app/lqapp.h"

wxString lqApp::GetProductScopeName() const
{
    return wxString::FromUTF8("Dunmere Imaging");
}
