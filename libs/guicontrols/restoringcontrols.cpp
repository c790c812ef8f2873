/*
 * Restores a control's remembered state from a settings entry: the page of a book, the selection
 * of a list, choice or radio box, list column widths, and the expanded branches of a tree. Each
 * control holds a RestoredEntry of key, group and configuration and reads it from its first size
 * event. The radio box reads it from its first idle event instead, and the listbook one event-loop
 * turn later. The entry answers only once, so later size events leave the user's changes alone.
 * Restored selections are announced with the control's own command event, so its handlers react as
 * they would to a user's choice.
 */
#include "guicontrols/restoringcontrols.h"

#include <wx/config.h>
#include <wx/tokenzr.h>

#include "guicontrols/configpathchanger.h"

// ---- The entry

RestoredEntry::RestoredEntry(const wxString& key, const wxString& group, wxConfigBase* config)
    : m_key(key), m_group(group), m_config(config)
{}

wxConfigBase* RestoredEntry::Config() const
{
    // With no configuration given, the global one is used, created on demand if none exists yet.
    return m_config ? m_config : wxConfigBase::Get(true);
}

bool RestoredEntry::Begin()
{
    // The entry is spent by its first use, even when that use finds no key or no configuration, so
    // each control restores at most once.
    if (m_taken)
        return false;
    m_taken = true;
    return !m_key.empty() && Config() != nullptr;
}

std::optional<long> RestoredEntry::TakeNumber()
{
    if (!Begin())
        return std::nullopt;
    // The folder is entered for the read only, so that nobody else using
    // the same configuration meanwhile finds it in another folder.
    wxConfigBase& config = *Config();
    const ConfigPathChanger folder(m_key, m_group, config);
    long value = 0;
    // An absent entry leaves the control as it is.
    if (!config.Read(folder.GetEntry(), &value))
        return std::nullopt;
    return value;
}

std::optional<wxString> RestoredEntry::TakeText(const wxString& fallback)
{
    if (!Begin())
        return std::nullopt;
    wxConfigBase& config = *Config();
    const ConfigPathChanger folder(m_key, m_group, config);
    // An absent entry yields the fallback, so after the first use the caller always gets text.
    return config.Read(folder.GetEntry(), fallback);
}

namespace {

// Selects item `index` of a control with `count` items and tells the
// control's handlers as if the user had chosen it.
template <typename Control> void SelectAndTell(Control& control, std::optional<long> index, wxEventType type)
{
    // Missing or out-of-range indices are ignored; for example, a stored 5 for a control with 3
    // items changes nothing.
    if (!index || *index < 0 || *index >= long(control.GetCount()))
        return;
    // SetSelection sends no selection event by itself, so one is built here with the item's index
    // and text and processed by the control's handlers.
    control.SetSelection(int(*index));
    wxCommandEvent event(type, control.GetId());
    event.SetEventObject(&control);
    event.SetInt(int(*index));
    event.SetString(control.GetString(unsigned(*index)));
    control.GetEventHandler()->ProcessEvent(event);
}

template <typename Book> void SelectPage(Book& book, std::optional<long> page)
{
    if (page && *page >= 0 && *page < long(book.GetPageCount()))
        book.SetSelection(size_t(*page));
}

}  // namespace

// ---- Books

dmRestoringNotebook::dmRestoringNotebook(wxWindow* parent, wxWindowID id, const wxString& key,
                                         const wxString& group, wxConfigBase* config)
    : wxNotebook(parent, id), m_entry(key, group, config)
{
    Bind(wxEVT_SIZE, &dmRestoringNotebook::OnSize, this);
}

void dmRestoringNotebook::OnSize(wxSizeEvent& event)
{
    SelectPage(*this, m_entry.TakeNumber());
    // Skipping lets the notebook do its own size handling after the page is chosen.
    event.Skip();
}

dmRestoringListbook::dmRestoringListbook(wxWindow* parent, wxWindowID id, const wxString& key,
                                         const wxString& group, wxConfigBase* config)
    : wxListbook(parent, id), m_entry(key, group, config)
{
    Bind(wxEVT_SIZE, &dmRestoringListbook::OnSize, this);
}

void dmRestoringListbook::OnSize(wxSizeEvent& event)
{
    // The toolkit sizes a listbook while its first page is being added, so
    // its first size event comes before the other pages exist: the page is
    // chosen when the event loop next runs, once the caller has added them.
    if (!m_restoreScheduled) {
        // Only the first size event schedules a restore; later ones just pass through.
        m_restoreScheduled = true;
        CallAfter([this] { SelectPage(*this, m_entry.TakeNumber()); });
    }
    event.Skip();
}

// ---- List control

dmRestoringListCtrl::dmRestoringListCtrl(wxWindow* parent, wxWindowID id, long style, const wxString& key,
                                         const wxString& group, wxConfigBase* config)
    : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style), m_entry(key, group, config)
{
    Bind(wxEVT_SIZE, &dmRestoringListCtrl::OnSize, this);
}

// Widths are colon-separated, and an empty or non-numeric part ends the list. For example,
// "120:80::60" gives {120, 80}, and " 50 : 70" gives {50, 70} after trimming.
std::vector<int> dmRestoringListCtrl::ParseWidths(const wxString& text)
{
    std::vector<int> widths;
    wxStringTokenizer parts(text, L":", wxTOKEN_RET_EMPTY_ALL);
    while (parts.HasMoreTokens()) {
        long width = 0;
        if (!parts.GetNextToken().Trim().Trim(false).ToLong(&width))
            break;
        widths.push_back(int(width));
    }
    return widths;
}

void dmRestoringListCtrl::OnSize(wxSizeEvent& event)
{
    if (const std::optional<wxString> text = m_entry.TakeText(wxString())) {
        const std::vector<int> widths = ParseWidths(*text);
        // Only columns that exist at the first size event receive widths; extra stored widths are
        // ignored.
        for (size_t column = 0; column < widths.size() && int(column) < GetColumnCount(); ++column)
            SetColumnWidth(int(column), widths[column]);
    }
    event.Skip();
}

// ---- Lists of items

dmRestoringListBox::dmRestoringListBox(wxWindow* parent, wxWindowID id, const wxArrayString& items,
                                       const wxString& key, const wxString& group, wxConfigBase* config)
    : wxListBox(parent, id, wxDefaultPosition, wxDefaultSize, items), m_entry(key, group, config)
{
    Bind(wxEVT_SIZE, &dmRestoringListBox::OnSize, this);
}

void dmRestoringListBox::OnSize(wxSizeEvent& event)
{
    SelectAndTell(*this, m_entry.TakeNumber(), wxEVT_LISTBOX);
    event.Skip();
}

dmRestoringChoice::dmRestoringChoice(wxWindow* parent, wxWindowID id, const wxArrayString& items,
                                     const wxString& key, const wxString& group, wxConfigBase* config)
    : wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, items), m_entry(key, group, config)
{
    Bind(wxEVT_SIZE, &dmRestoringChoice::OnSize, this);
}

void dmRestoringChoice::OnSize(wxSizeEvent& event)
{
    SelectAndTell(*this, m_entry.TakeNumber(), wxEVT_CHOICE);
    event.Skip();
}

dmRestoringRadioBox::dmRestoringRadioBox(wxWindow* parent, wxWindowID id, const wxString& label,
                                         const wxArrayString& items, const wxString& key,
                                         const wxString& group, wxConfigBase* config)
    : wxRadioBox(parent, id, label, wxDefaultPosition, wxDefaultSize, items), m_entry(key, group, config)
{
    // Restored on idle rather than on size; Begin still limits the restore to the first idle
    // event.
    Bind(wxEVT_IDLE, &dmRestoringRadioBox::OnIdle, this);
}

void dmRestoringRadioBox::OnIdle(wxIdleEvent& event)
{
    SelectAndTell(*this, m_entry.TakeNumber(), wxEVT_RADIOBOX);
    event.Skip();
}

// ---- Tree

dmRestoringTreeCtrl::dmRestoringTreeCtrl(wxWindow* parent, wxWindowID id, long style, const wxString& key,
                                         const wxString& group, wxConfigBase* config)
    : wxTreeCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style), m_entry(key, group, config)
{
    Bind(wxEVT_SIZE, &dmRestoringTreeCtrl::OnSize, this);
}

// Walks the siblings from the first child; a position past the last child gives an invalid id.
wxTreeItemId dmRestoringTreeCtrl::ChildAt(const wxTreeItemId& parent, long position) const
{
    wxTreeItemIdValue cookie;
    wxTreeItemId child = GetFirstChild(parent, cookie);
    for (long i = 0; child.IsOk() && i < position; ++i)
        child = GetNextChild(parent, cookie);
    return child;
}

// Paths are colon-separated, each a comma-separated list of child positions counted from the root.
// For example, "0,2:1" expands the root's child 0 and that child's child 2, then the root's child
// 1.
void dmRestoringTreeCtrl::ExpandPaths(const wxString& paths)
{
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk())
        return;
    wxStringTokenizer eachPath(paths, L":");
    while (eachPath.HasMoreTokens()) {
        wxTreeItemId item = root;
        // A hidden root cannot be expanded (and needs not be).
        if (!HasFlag(wxTR_HIDE_ROOT) && ItemHasChildren(item))
            Expand(item);
        wxStringTokenizer positions(eachPath.GetNextToken(), L",");
        while (positions.HasMoreTokens() && item.IsOk()) {
            long position = 0;
            // A negative or non-numeric position ends this path, and the branches expanded so far
            // stay open.
            if (!positions.GetNextToken().ToLong(&position) || position < 0)
                break;
            item = ChildAt(item, position);
            if (item.IsOk() && ItemHasChildren(item))
                Expand(item);
        }
    }
}

void dmRestoringTreeCtrl::OnSize(wxSizeEvent& event)
{
    // With no stored entry, the fallback "0" expands the root's first child.
    if (const std::optional<wxString> paths = m_entry.TakeText(wxString::FromUTF8("0")))
        ExpandPaths(*paths);
    event.Skip();
}
