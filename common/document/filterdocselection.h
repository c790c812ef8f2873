#pragma once
// The document the preview view shows: a list of resize documents (in this
// application always exactly one), so that a view is not tied to a single
// FilterDoc.
#include <cstdint>
#include <memory>

#include <wx/docview.h>

#include "vex/ptrlist.h"

class FilterDoc;

class gxFilterDocSelection : public wxDocument {
public:
    gxFilterDocSelection();
    ~gxFilterDocSelection() override;

    // 0 without a list.
    virtual uint32_t GetDocCount() const;
    // The list, or null. The documents belong to their owners.
    virtual vex::DynList<FilterDoc>* GetDocs() const;

    // The document when exactly one is selected, else null.
    FilterDoc* GetSingleDoc() const;
    // Replaces the list; the documents in it are not taken over.
    void SetDocs(std::unique_ptr<vex::DynList<FilterDoc>> docs);

    bool OnSaveModified() override { return true; }
    // The selection belongs to its owner, not to its last view.
    void OnChangedViewList() override {}

private:
    std::unique_ptr<vex::DynList<FilterDoc>> m_docs;

    wxDECLARE_DYNAMIC_CLASS(gxFilterDocSelection);
};
