#pragma once
// Controls that come back as the user left them: each reads its state once
// from one settings entry (a page, a selection, column widths, expanded tree
// branches), on the first event it sees after it has been laid out, and then
// lets the event go on. Writing the state is left to their owner.
//
// Nothing in the wizard makes one; a dialog that wants to remember its
// layout across runs would. The entry is the key `key` of the settings
// group `group` (ConfigPathChanger's rules); `config` null means the
// toolkit's global configuration, created when missing.
#include <wx/choice.h>
#include <wx/listbook.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/string.h>
#include <wx/treectrl.h>

#include <optional>

class wxConfigBase;

// Where one control keeps its state, and whether it has been read.
class RestoredEntry {
public:
    RestoredEntry(const wxString& key, const wxString& group, wxConfigBase* config);

    // The entry as a number, the first time only; nothing when absent, when
    // no configuration can be had, or on every later call.
    std::optional<long> TakeNumber();
    // The entry as a text (fallback when absent), the first time only.
    std::optional<wxString> TakeText(const wxString& fallback);

private:
    wxConfigBase* Config() const;
    bool Begin();

    wxString m_key;
    wxString m_group;
    wxConfigBase* m_config;  // not owned; null: the global one
    bool m_taken = false;
};

// The page index; selected when the book has that page.
class dmRestoringNotebook : public wxNotebook {
public:
    dmRestoringNotebook(wxWindow* parent, wxWindowID id, const wxString& key, const wxString& group,
                        wxConfigBase* config = nullptr);

private:
    void OnSize(wxSizeEvent& event);
    RestoredEntry m_entry;
};

// The same for a listbook, which restores its page when the event loop runs
// after its first size event.
class dmRestoringListbook : public wxListbook {
public:
    dmRestoringListbook(wxWindow* parent, wxWindowID id, const wxString& key, const wxString& group,
                        wxConfigBase* config = nullptr);

private:
    void OnSize(wxSizeEvent& event);
    RestoredEntry m_entry;
    bool m_restoreScheduled = false;
};

// Column widths "120:80:200", applied in order up to the column count.
class dmRestoringListCtrl : public wxListCtrl {
public:
    dmRestoringListCtrl(wxWindow* parent, wxWindowID id, long style, const wxString& key,
                        const wxString& group, wxConfigBase* config = nullptr);

    // "120:80:200" read into widths; a part that is no number ends the list.
    static std::vector<int> ParseWidths(const wxString& text);

private:
    void OnSize(wxSizeEvent& event);
    RestoredEntry m_entry;
};

// The item index; selected, with a list-box selection event, when the list
// has that item.
class dmRestoringListBox : public wxListBox {
public:
    dmRestoringListBox(wxWindow* parent, wxWindowID id, const wxArrayString& items, const wxString& key,
                       const wxString& group, wxConfigBase* config = nullptr);

private:
    void OnSize(wxSizeEvent& event);
    RestoredEntry m_entry;
};

// The item index; selected, with a choice event, when the choice has it.
class dmRestoringChoice : public wxChoice {
public:
    dmRestoringChoice(wxWindow* parent, wxWindowID id, const wxArrayString& items, const wxString& key,
                      const wxString& group, wxConfigBase* config = nullptr);

private:
    void OnSize(wxSizeEvent& event);
    RestoredEntry m_entry;
};

// The item index; selected, with a radio-box event, when the box has it.
// It restores on its first idle event: the toolkit does not send every
// platform's radio box a size event of its own.
class dmRestoringRadioBox : public wxRadioBox {
public:
    dmRestoringRadioBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxArrayString& items,
                        const wxString& key, const wxString& group, wxConfigBase* config = nullptr);

private:
    void OnIdle(wxIdleEvent& event);
    RestoredEntry m_entry;
};

// Expanded branches "0,2:1": paths separated by ":", each the positions of
// the children from the root, separated by ","; every item along a path is
// expanded. The default "0" opens the root's first branch.
class dmRestoringTreeCtrl : public wxTreeCtrl {
public:
    dmRestoringTreeCtrl(wxWindow* parent, wxWindowID id, long style, const wxString& key,
                        const wxString& group, wxConfigBase* config = nullptr);

    // Expands the items along the paths of such a text.
    void ExpandPaths(const wxString& paths);

private:
    void OnSize(wxSizeEvent& event);
    wxTreeItemId ChildAt(const wxTreeItemId& parent, long position) const;
    RestoredEntry m_entry;
};
