/*
 * Draws a two-state picture button. Painting shows the picture for the current state. A left click
 * flips the state through SetValue, then sends a button event through the window's own handler
 * chain.
 */
#include "guicontrols/togglebutton.h"

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(dmToggleButton, wxWindow) EVT_PAINT(dmToggleButton::OnPaint)
    EVT_LEFT_DOWN(dmToggleButton::OnLeftDown) wxEND_EVENT_TABLE()

        dmToggleButton::dmToggleButton(wxWindow* parent, wxWindowID id, const wxBitmap& onBitmap,
                                       const wxBitmap& offBitmap, bool stayOn, const wxString& tooltip)
    : wxWindow(parent, id, wxDefaultPosition, onBitmap.IsOk() ? onBitmap.GetSize() : wxDefaultSize,
               wxBORDER_NONE),
      m_onBitmap(onBitmap), m_offBitmap(offBitmap), m_stayOn(stayOn)
{
    if (m_onBitmap.IsOk())
        SetMinSize(m_onBitmap.GetSize());
    if (!tooltip.empty())
        SetToolTip(tooltip);
}

void dmToggleButton::SetValue(bool value)
{
    m_value = value;
    // Refresh erases and repaints, so the other picture shows at once.
    Refresh(true);
}

void dmToggleButton::OnPaint(wxPaintEvent& event)
{
    wxPaintDC dc(this);
    const wxBitmap& bitmap = m_value ? m_onBitmap : m_offBitmap;
    if (bitmap.IsOk())
        dc.DrawBitmap(bitmap, 0, 0, false);
    event.Skip();
}

void dmToggleButton::OnLeftDown(wxMouseEvent& event)
{
    // On and told to stay on: the click is swallowed, nothing is sent.
    if (m_value && m_stayOn)
        return;
    SetValue(!m_value);
    // The id is 0 rather than the window's id, so handlers tell buttons apart by the event object.
    wxCommandEvent click(wxEVT_BUTTON, 0);
    click.SetEventObject(this);
    GetEventHandler()->ProcessEvent(click);
    event.Skip();
}
