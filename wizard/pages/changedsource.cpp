#include "wizard/pages/changedsource.h"

#include <wx/filename.h>
#include <wx/window.h>

#include "common/document/filterdoc.h"
#include "vex/translate.h"
#include "wizard/app/messageboxes.h"

SourceCheck ReadChangedSourceAgain(FilterDoc& doc)
{
    // Nothing chosen yet: nothing to compare.
    if (doc.GetFilename().empty())
        return SourceCheck::kAsRead;
    // A record that could not be built holds no file; it is tried again on
    // every look, so that each Start says why it cannot run.
    if (doc.PeekSourceImage().HasFile() && doc.IsSourceUnchanged())
        return SourceCheck::kAsRead;
    // Opening points the output at the source; the user's output stays.
    const wxFileName output = doc.GetOutputPath();
    const bool opened = doc.OpenImage(doc.GetFilename(), doc.GetFormatName());
    doc.SetOutputPath(output);
    return opened ? SourceCheck::kReadAgain : SourceCheck::kUnreadable;
}

void TellSourceChanged(wxWindow* parent)
{
    ShowWarning(vex::TranslateWx("The image has changed since it was chosen. Please check the settings "
                                 "before you start."),
                parent, wxString());
}

SourceCheck ReadChangedSourceAgainAndTell(FilterDoc& doc, wxWindow* page)
{
    const SourceCheck check = ReadChangedSourceAgain(doc);
    // After the page change: the box then stands over the page that shows
    // the new picture, not over the one being left.
    if (check == SourceCheck::kReadAgain)
        page->CallAfter([page] { TellSourceChanged(wxGetTopLevelParent(page)); });
    return check;
}
