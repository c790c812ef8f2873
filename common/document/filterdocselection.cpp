/*
 * Holds the list of resize documents a preview view shows, without owning them; views are detached
 * on destruction, and the single-document accessor serves callers that expect one.
 */
#include "common/document/filterdocselection.h"

#include "common/document/filterdoc.h"
#include "common/document/filterdocviews.h"

wxIMPLEMENT_DYNAMIC_CLASS(gxFilterDocSelection, wxDocument);

gxFilterDocSelection::gxFilterDocSelection() = default;

gxFilterDocSelection::~gxFilterDocSelection()
{
    // The list's destructor leaves the documents alive, as it must.
    DetachAllViews(*this);
}

uint32_t gxFilterDocSelection::GetDocCount() const
{
    return m_docs ? m_docs->Count() : 0;
}

vex::DynList<FilterDoc>* gxFilterDocSelection::GetDocs() const
{
    return m_docs.get();
}

FilterDoc* gxFilterDocSelection::GetSingleDoc() const
{
    // The count check covers a missing list, so Item(0) is never reached on null.
    return GetDocCount() == 1 ? m_docs->Item(0) : nullptr;
}

void gxFilterDocSelection::SetDocs(std::unique_ptr<vex::DynList<FilterDoc>> docs)
{
    m_docs = std::move(docs);
}
