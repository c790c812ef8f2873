#pragma once
// Small helpers for building windows: wrapped page texts, file paths that fit
// a label, and pictures compiled into the program.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include "guicontrols/linebreaking.h"

class wxStaticText;
class wxWindow;

// A static text (window name "staticText") `width` pixels wide whose text
// wraps at that width (see BreakLines). Its height leaves room for every
// wrapped line and is also its minimum height, so sizers never squeeze it.
wxStaticText* CreateWrappedText(wxWindow* parent, const wxString& text, int width, int id);

// Gives a wrapped text a new label (with "&" access keys, as SetLabel takes
// it), broken into lines of at most `width` pixels; its size follows.
void SetWrappedText(wxStaticText* label, const wxString& text, int width);

// `text` broken into lines that fit `width` pixels in the window's font.
wxString WrapTextForWindow(const wxString& text, const wxWindow* window, int width);

// The widest a dialog's text may be on the screen that shows `parent` (the
// first screen without one): the screen's width less a dialog's icon,
// margins and frame.
int ScreenTextWidth(const wxWindow* parent);

// How wide the lines of a toolkit message box are made: a comfortable
// reading width, less on a screen too narrow for it.
int MessageBoxTextWidth(const wxWindow* parent);

// The text of a dialog broken into lines of at most `width` pixels in the
// dialogs' font, so that a long path or any other long text without spaces
// cannot make the dialog wider than the screen.
wxString WrapDialogText(const wxString& text, int width);

// `fileName` made short enough for a label: while it is too wide, the
// folders after the first "/" are replaced one by one, from the left, by
// "..." ("/Users/a/b/image.tif" becomes "/.../a/b/image.tif", "/.../b/image.tif",
// then "/.../image.tif"). A name still too wide loses characters from its
// middle ("/.../a-long-na...ame-end.tif"), never its end or its extension. A
// name without folders stays whole.
// The room is `width` pixels, or the control's width when `width` is 0, less
// the width of `format`. The result is `format` with the path in place of its
// "%s", or the path alone when `format` is empty. Measured in the control's font.
wxString ShortenPathToWidth(const wxString& fileName, const wxWindow* control, const wxString& format,
                            int width);

// The same with the room given and an own way of measuring text.
wxString ShortenPathToWidth(const wxString& fileName, const wxString& format, int width,
                            const TextWidthMeasure& measure);

// A picture compiled into the program: `block` starts with the byte count as
// a 32-bit little-endian number, followed by that many bytes of an image file
// of the given type (the program's pictures are PNG). Gives an invalid image
// when the block is null or cannot be read.
wxImage LoadEmbeddedImage(const unsigned char* block, wxBitmapType type);
