/*
 * Shortens a path to fit a control's width, optionally placing it in a format string.
 */
#include "wizard/standin_shortenpath.h"

#include <wx/window.h>

wxString ShortenPathToWidth(const wxString& fileName, const wxWindow* control, const wxString& format,
                            int width)
{
    // The room is the given width, or the control's width when none is given, less the format
    // text's width.
    const int room =
        (width > 0 ? width : control->GetSize().x) - (format.empty() ? 0 : control->GetTextExtent(format).x);
    const auto place = [&format](const wxString& path) {
        return format.empty() ? path : wxString::Format(format, path);
    };
    wxString path = fileName;
    // Folders after the first "/" give way to "..." one by one from the left.
    wxString head = path.StartsWith(L"/") ? wxString(L"/") : wxString();
    wxString rest = path.Mid(head.length());
    while (control->GetTextExtent(path).x > room) {
        const int slash = rest.Find(L'/');
        // With no slash left, the path stays too long and is returned as it is.
        if (slash == wxNOT_FOUND)
            break;
        rest = rest.Mid(size_t(slash) + 1);
        // E.g. "/a/b/c.png" becomes "/.../b/c.png", then "/.../c.png", then stops.
        path = head + L".../" + rest;
    }
    return place(path);
}
