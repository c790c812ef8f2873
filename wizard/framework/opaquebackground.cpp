#include "wizard/framework/opaquebackground.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/toplevel.h>
#include <wx/window.h>

void PaintTopLevelBackground(wxWindow& window)
{
    // Only the top-level window has the theme's dialog background; a child
    // window's own default is the buttons' background, a shade darker.
    window.Bind(wxEVT_PAINT, [&window](wxPaintEvent& /*event*/) {
        wxPaintDC dc(&window);
        const wxWindow* topLevel = wxGetTopLevelParent(&window);
        dc.SetBackground(wxBrush((topLevel ? topLevel : &window)->GetBackgroundColour()));
        dc.Clear();
    });
}
