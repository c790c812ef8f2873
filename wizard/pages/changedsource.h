#pragma once
// A source that another program wrote again, replaced or only touched after
// the user chose it. The pages after the choose-image page read it again, as
// choosing it does, before they show it or resize it, and tell the user:
// what they showed was the old picture, and the settings were made for it.
class FilterDoc;
class wxWindow;

enum class SourceCheck {
    kAsRead,      // the document holds the file as it is
    kReadAgain,   // the file changed and was read again: the user is to be told
    kUnreadable,  // the file cannot be read (any more); the log says why
};

// Reads the document's source again when the file is no longer the one its
// record was read from, or when the last attempt to read it failed. The
// sizes, the proportion mode and the output keep what the user chose: they
// resolve against the new picture.
SourceCheck ReadChangedSourceAgain(FilterDoc& doc);

// Tells the user that the picture changed since it was chosen and that the
// settings are to be checked before the resize starts.
void TellSourceChanged(wxWindow* parent);

// Both: reads a changed source again and, when it was, tells the user once
// the page that asked is shown. The answer is what the check found.
SourceCheck ReadChangedSourceAgainAndTell(FilterDoc& doc, wxWindow* page);
