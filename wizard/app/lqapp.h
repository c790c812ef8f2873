#pragma once
// An image application that belongs to a family of products: its settings
// have a product scope shared by the family (vex/settings.h), besides the
// vendor's common scope and its own. Grandix stands alone and derives from
// rnImageApp directly; a member of such a family would derive from this.
#include "wizard/app/rnimageapp.h"

class lqApp : public rnImageApp {
public:
    // The family's settings scope.
    wxString GetProductScopeName() const override;
};
