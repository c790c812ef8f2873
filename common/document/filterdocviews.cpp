/*
 * Binds views to documents and empties a document's view list without deleting any view, keeping
 * the view's document pointer and the document's list of views in step. AttachViewToDocument takes
 * the view out of its old document's list before rebinding it, and DetachAllViews unbinds every
 * view that still points at the emptied document.
 */
#include "common/document/filterdocviews.h"

#include <vector>

#include <wx/docview.h>

void AttachViewToDocument(wxView* view, wxDocument* doc)
{
    if (!view)
        return;
    wxDocument* previous = view->GetDocument();
    // Rebinding to the current document, null to null included, does nothing.
    if (previous == doc)
        return;
    if (previous)
        previous->RemoveView(view);
    view->SetDocument(doc);
}

void DetachAllViews(wxDocument& doc)
{
    // The views are copied out first because the list is cleared before they are unbound; a view
    // bound to another document keeps that binding.
    std::vector<wxView*> views;
    for (wxList::compatibility_iterator node = doc.GetViews().GetFirst(); node; node = node->GetNext())
        views.push_back(static_cast<wxView*>(node->GetData()));
    doc.GetViews().Clear();
    for (wxView* view : views) {
        if (view->GetDocument() == &doc)
            view->SetDocument(nullptr);
    }
}
