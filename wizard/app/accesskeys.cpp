/*
 * Gives dialog controls keyboard access keys by putting '&' before one letter of their labels.
 * ApplyAccessKeys gathers buttons, check boxes and static boxes (not OK, Cancel or excluded
 * windows), and AssignAccessKeysFor marks their labels in list order. The letters already marked,
 * together with the reserved ones, count as taken before any new letter is chosen. Each unmarked
 * label then gets the first free letter from A to Z. The labels are written back, and the return
 * value is the reserved letters plus the new ones, so one call's result can be passed as the next
 * call's `reserved`.
 */
#include "wizard/app/accesskeys.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/statbox.h>
#include <wx/tokenzr.h>
#include <wx/window.h>

#include "vex/translate.h"

namespace {

bool IsLabelledControl(const wxWindow* window)
{
    // OK and Cancel are left out, so their labels are never given a letter here.
    if (window->GetId() == wxID_OK || window->GetId() == wxID_CANCEL)
        return false;
    return window->IsKindOf(wxCLASSINFO(wxButton)) || window->IsKindOf(wxCLASSINFO(wxCheckBox)) ||
           window->IsKindOf(wxCLASSINFO(wxStaticBox));
}

bool IsStaticBox(const wxWindow* window)
{
    return window->IsKindOf(wxCLASSINFO(wxStaticBox));
}

// A label may end in an accelerator text after a TAB; it is never searched.
void SplitTabPart(const wxString& label, wxString& text, wxString& tabPart)
{
    const size_t tab = label.find(L'\t');
    text = label.substr(0, tab);
    // The tab and the text after it are kept apart and put back unchanged once a letter is marked.
    tabPart = tab == wxString::npos ? wxString() : label.substr(tab);
}

// The letter after the first '&' when there is one before the last character.
bool FindMarkedLetter(const wxString& text, wxUniChar& letter)
{
    const size_t amp = text.find(L'&');
    // An '&' as the last character marks nothing: "Save&" gives false.
    if (amp == wxString::npos || amp + 1 >= text.length())
        return false;
    letter = text[amp + 1];
    return true;
}

bool IsFreeLetter(wxUniChar c, const wxString& used)
{
    // Only A to Z can be chosen, so letters such as "Ä" never become keys. `used` is uppercased
    // before this test.
    return c >= L'A' && c <= L'Z' && used.find(c) == wxString::npos;
}

// Gives the label the first free letter by position within the words, the
// words taken in order; answers false when every letter is taken.
bool MarkFreeLetter(wxString& text, wxString& used, wxString& assigned)
{
    std::vector<wxString> words;
    wxStringTokenizer tokens(text, L" \t\r\n", wxTOKEN_STRTOK);
    while (tokens.HasMoreTokens())
        words.push_back(tokens.GetNextToken());
    size_t longest = 0;
    for (const wxString& word : words)
        longest = std::max(longest, word.length());
    // Words are scanned column by column: for "Open File" with O taken, position 0 tries O and
    // then F, and the result is "Open &File".
    for (size_t position = 0; position < longest; ++position) {
        for (const wxString& word : words) {
            if (word.length() <= position)
                continue;
            // The letter is uppercased only for the comparison; the label keeps its own case after
            // the inserted '&'.
            const wxUniChar letter = wxString(word[position]).Upper()[0];
            if (!IsFreeLetter(letter, used))
                continue;
            const wxString marked = word.substr(0, position) + L"&" + word.substr(position);
            text.replace(text.find(word), word.length(), marked);
            used += letter;
            assigned += letter;
            return true;
        }
    }
    return false;
}

}  // namespace

void CollectLabelledControls(wxWindow* window, std::vector<wxWindow*>& controls,
                             const std::vector<wxWindow*>& excluded, bool recursive)
{
    const wxWindowList& children = window->GetChildren();
    for (auto it = children.begin(); it != children.end(); ++it) {
        wxWindow* child = *it;
        // An excluded window is skipped together with all its children.
        if (std::find(excluded.begin(), excluded.end(), child) != excluded.end())
            continue;
        // Children are gathered before their parent is checked, so nested controls come earlier in
        // the list and pick their letters first.
        if (recursive)
            CollectLabelledControls(child, controls, excluded, true);
        if (!IsLabelledControl(child))
            continue;
        if (IsStaticBox(child)) {
            // Neighbouring group boxes share their keys: only the last counts.
            auto last = it;
            // The iterator jumps to the last box of a run of adjacent static boxes, so the boxes
            // before it are neither added nor searched.
            for (auto next = std::next(it); next != children.end() && IsStaticBox(*next); ++next)
                last = next;
            controls.push_back(*last);
            it = last;
            continue;
        }
        controls.push_back(child);
    }
}

wxString AssignAccessKeysFor(wxArrayString& labels, const wxString& reserved, int language)
{
    // For these languages, no label is changed and nothing is reported as assigned.
    if (vex::IsCjkThaiOrArabicLanguage(language))
        return wxString();
    wxString used = reserved;
    for (const wxString& label : labels) {
        wxString text, tabPart;
        SplitTabPart(label, text, tabPart);
        wxUniChar letter;
        // This first pass reserves every marked letter before any new one is chosen. An earlier
        // unmarked label therefore cannot take a letter that a later label already has.
        if (FindMarkedLetter(text, letter))
            used += letter;
    }
    // Uppercasing makes a marked "&s" block S as well.
    used.MakeUpper();

    wxString assigned;
    for (wxString& label : labels) {
        wxString text, tabPart;
        SplitTabPart(label, text, tabPart);
        // Empty labels and labels that already contain '&' are left as they are.
        if (text.empty() || text.find(L'&') != wxString::npos)
            continue;
        if (MarkFreeLetter(text, used, assigned))
            label = text + tabPart;
    }
    return assigned;
}

wxString AssignAccessKeys(wxArrayString& labels, const wxString& reserved)
{
    return AssignAccessKeysFor(labels, reserved, vex::GetCurrentLanguage());
}

wxString ApplyAccessKeys(wxWindow* window, const std::vector<wxWindow*>& excluded, const wxString& reserved,
                         bool recursive)
{
    std::vector<wxWindow*> controls;
    CollectLabelledControls(window, controls, excluded, recursive);
    wxArrayString labels;
    for (wxWindow* control : controls)
        labels.push_back(control->GetLabel());
    const wxString assigned = AssignAccessKeys(labels, reserved);
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i]->SetLabel(labels[i]);
    // With reserved "X" and new letters "OF", the result is "XOF".
    return reserved + assigned;
}

wxString ApplyAccessKeysRecursive(wxWindow* window, const wxString& reserved)
{
    return ApplyAccessKeys(window, {}, reserved, true);
}
