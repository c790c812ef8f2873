#pragma once
// Binding toolkit views to the documents of this application. These
// documents live outside any document manager and outlast their views, and
// a view may move from one document to another; the toolkit's own binding
// leaves a moved view in its old document's list and lets a deleted document
// dangle in its views.
class wxDocument;
class wxView;

// Binds view to doc (null: to none), first taking it out of the list of the
// document it was bound to before.
void AttachViewToDocument(wxView* view, wxDocument* doc);

// Empties the document's list of views, deleting none; each view forgets the
// document.
void DetachAllViews(wxDocument& doc);
