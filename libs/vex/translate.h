#pragma once
// Interface languages: every text the user sees is written in English in the
// code and passed through Translate, which gives the current interface
// language's text.
//
// The texts of all languages are compiled in as UTF-8 and never change, and
// the current language is chosen once at start-up. A lookup therefore only
// reads constant data: it is safe from any thread, and the pointer it returns
// stays valid for the whole run.
#include <string>
#include <string_view>

#include <wx/event.h>
#include <wx/fontenc.h>
#include <wx/string.h>

namespace vex {

// Stands for "the current interface language" where a language number is
// asked for (not in SetLanguage, where like any number out of range it
// selects language 0).
inline constexpr int CurrentLanguage = 0x789ABCDE;

// The current language's text for an English key (UTF-8). A key that is not
// in the table comes back unchanged (the same pointer); a key found with other
// letter case but not translated gives the table's own spelling. Null gives "".
const char* Translate(const char* key);

// The same for a given language number, or CurrentLanguage.
const char* TranslateFor(const char* key, int language);

// Translate for the toolkit's string type.
wxString TranslateWx(const char* key);
wxString TranslateWx(const wxString& key);

int GetLanguageCount();
int GetCurrentLanguage();

// The language's code ("de_DE"); a number out of range gives language 0's.
const char* GetLanguageCode(int language);

// The language's own name as shown in the language choice, or its English
// name when the native name cannot be converted; out of range counts as 0.
wxString GetLanguageName(int language);

// The first language whose code equals `code` ignoring case, else the first
// whose code starts with the same two letters; else 0 with `fallback`, -1
// without.
int FindLanguage(std::string_view code, bool fallback);

// Makes `language` the interface language (out of range selects language 0).
// Meant for start-up, before any worker thread runs.
void SetLanguage(int language);

// Chooses the interface language at start-up. An empty code means the stored
// "/Language" setting (default "EN_US"); "EN_US" in any letter case means the
// system's language. Sets and returns the language found, or returns 0 and
// leaves the interface in English when none matches.
int StartLanguage(const wxString& code = wxString());

// What the system says about its language, kept apart so that choosing the
// start-up language can be checked without changing the machine's locale.
struct SystemLanguageInfo {
    wxString canonicalName;         // "de_DE"; empty when the toolkit cannot name it
    bool japaneseCodePage = false;  // the system's 8-bit encoding is code page 932
};
SystemLanguageInfo QuerySystemLanguage();

// The code StartLanguage looks up for `code`: "EN_US" (any letter case) is
// replaced by the system's language when the system can name it, and a
// Japanese code page means Japanese whatever the language is.
wxString ResolveStartLanguageCode(const wxString& code, const SystemLanguageInfo& system);

// UTF-8 to the toolkit's string; `ok` tells whether the text was valid UTF-8
// (an invalid text gives "").
wxString Utf8ToLocal(const char* text, bool* ok = nullptr);

// The toolkit's string to UTF-8; an empty text gives "" and success.
std::string LocalToUtf8(const wxString& text, bool* ok = nullptr);

// The HTML head that declares the page's text as UTF-8.
wxString MakeHtmlHead();

// True for Japanese, Chinese, Korean, Thai and Arabic codes (by their first
// two letters); these scripts need no access-key letters in labels.
bool IsCjkThaiOrArabicCode(std::string_view code);
bool IsCjkThaiOrArabicLanguage(int language);

// The 8-bit Mac text encoding that goes with a language, for code that still
// exchanges 8-bit text with such systems; wxFONTENCODING_SYSTEM when the
// language has none of its own.
wxFontEncoding GetLanguageEncoding(int language);

// The event handler of a menu that lists the interface languages: nothing
// of its own beyond the toolkit's handler. Nothing in the wizard makes one
// (its welcome page offers a language choice); an application with a menu
// bar would hang its language menu's commands here.
class LanguageMenu : public wxEvtHandler {};

}  // namespace vex
