#pragma once
// Access keys for the labels of buttons, check boxes and group boxes: one
// letter of each label is marked with '&', so the toolkit underlines it and
// Alt with the letter works the control. Labels that carry a '&' keep their
// letter; the others get the first free letter, preferring the first letters
// of their words. Scripts without Latin letters (Japanese, Chinese, Korean,
// Thai, Arabic) get no keys.
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxWindow;

// Appends the labelled children of `window` to `controls`, in child order:
// buttons, check boxes and static boxes (subclasses count), except the
// OK and Cancel buttons and anything in `excluded` together with what lies
// below it. With `recursive`, a child's own children come before the child.
// Of a run of neighbouring static boxes only the last one is taken.
void CollectLabelledControls(wxWindow* window, std::vector<wxWindow*>& controls,
                             const std::vector<wxWindow*>& excluded, bool recursive);

// Marks one free letter in each label that has none yet. `reserved` holds
// letters that must not be used. Returns the letters assigned, in order.
wxString AssignAccessKeys(wxArrayString& labels, const wxString& reserved);
// The same in the given interface language (AssignAccessKeys uses the current one).
wxString AssignAccessKeysFor(wxArrayString& labels, const wxString& reserved, int language);

// Collects the controls, assigns keys to their labels and writes every label
// back. Returns `reserved` followed by the letters assigned.
wxString ApplyAccessKeys(wxWindow* window, const std::vector<wxWindow*>& excluded, const wxString& reserved,
                         bool recursive);
wxString ApplyAccessKeysRecursive(wxWindow* window, const wxString& reserved);
