#pragma once
// The names under which the application runs. The toolkit's vendor and
// application names decide where the settings live; the identity that the
// libraries below ask gives the same name, so that the wizard's own keys and
// the language read at start-up share one settings file.
#include "vex/appidentity.h"

inline constexpr wchar_t kGrandixVendorName[] = L"Dunmere";
inline constexpr wchar_t kGrandixApplicationName[] = L"Grandix 3";

class GrandixIdentity : public vex::AppIdentity {
public:
    wxString GetProductName() const override { return kGrandixApplicationName; }
};
