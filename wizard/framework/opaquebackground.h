#pragma once
// A window that paints its whole area in its top-level window's background
// before its children are drawn, instead of leaving the area to show the
// top-level window's background through it.
//
// GTK draws a dialog's background once, for the whole top-level window.
// GTK's X input method gives a text field's window, and every window that
// holds it, a window of the X server of its own, and the top-level window's
// background no longer reaches into them: a page shown there, or a part of
// the wizard uncovered when a dialog over it closes, kept whatever the
// server showed there before (the page before it, the progress dialog) under
// its own texts.
class wxWindow;

void PaintTopLevelBackground(wxWindow& window);
