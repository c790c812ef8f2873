#pragma once
// The running application's identity, as the foundation library sees it.
//
// The library sits below the application classes and cannot call them
// directly. The application registers an object implementing this interface
// at start-up; until it does, the defaults below answer.
#include <wx/string.h>

namespace vex {

class AppIdentity {
public:
    virtual ~AppIdentity() = default;

    // The product's name; the settings of the application scope are named
    // after it. The default is the toolkit's application name.
    virtual wxString GetProductName() const;

    // The name of a settings scope shared by a family of products; empty when
    // the product has none (the usual case).
    virtual wxString GetProductScopeName() const { return wxString(); }
};

// Makes `identity` the one the library asks; null restores the defaults.
// The caller keeps ownership and must outlive every later query.
void SetAppIdentity(const AppIdentity* identity);

// The registered identity, or a default one.
const AppIdentity& GetAppIdentity();

}  // namespace vex
