#include "vex/messagelanguage.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>
#include <string>

#include <wx/log.h>
#include <wx/translation.h>

#include "vex/translate.h"

namespace vex {

namespace {

// The character type every language can fall back on: it holds any text.
constexpr const char* kNeutralUtf8Locale = "C.UTF-8";

// The catalog name of a language whose code is not the system's name for
// it: our Serbian texts are written in the Latin script.
std::string CatalogName(std::string_view code)
{
    if (code == "sr_YU")
        return "sr@latin";
    return std::string(code);
}

// Whether the character type pairs the 26 ASCII letters as ASCII does. A
// Turkish one pairs 'I' with the dotless 'ı' instead, and then "TIF" no
// longer equals "tif" ignoring case: file extensions and other ASCII names
// must compare alike in every language.
bool PairsAsciiLettersAsAscii()
{
    for (int upper = 'A'; upper <= 'Z'; ++upper) {
        const int lower = upper - 'A' + 'a';
        if (std::tolower(upper) != lower || std::toupper(lower) != upper ||
            std::towlower(wint_t(upper)) != wint_t(lower) || std::towupper(wint_t(lower)) != wint_t(upper))
            return false;
    }
    return true;
}

bool TrySetCharacterType(const char* name)
{
    return std::setlocale(LC_CTYPE, name) != nullptr && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 &&
           PairsAsciiLettersAsAscii();
}

// Makes the character type one whose character set is UTF-8: the language's
// own where the system has it (GTK and Pango take their default language
// from it), else the neutral one. The system's texts in the message language
// come in this character set, and GLib converts them from it; a set that
// cannot hold them ("C" is ASCII) turns them into question marks or makes
// GLib's conversion fail. Answers false, with the character type as it was,
// when the system has no UTF-8 locale at all.
bool SetUtf8CharacterType(std::string_view code, const std::string& saved)
{
    const std::string own = std::string(code) + ".UTF-8";
    if (TrySetCharacterType(own.c_str()) || TrySetCharacterType(kNeutralUtf8Locale))
        return true;
    std::setlocale(LC_CTYPE, saved.empty() ? "C" : saved.c_str());
    return false;
}

// Sets the message locale. The catalogs keep what they have looked up until
// the locale changes, and setting the same name again is no change: going
// through "C" makes sure they look again, now in the catalogs LANGUAGE names.
bool SwitchMessagesLocale(const char* name)
{
    std::setlocale(LC_MESSAGES, "C");
    return std::setlocale(LC_MESSAGES, name) != nullptr;
}

// The message locale for a language: its own where the system has it, else
// the neutral UTF-8 one. Either way LANGUAGE chooses the catalogs; only the
// "C" locale would make the catalogs ignore it.
void SetMessagesLocale(std::string_view code)
{
    const std::string own = std::string(code) + ".UTF-8";
    if (!SwitchMessagesLocale(own.c_str()))
        std::setlocale(LC_MESSAGES, kNeutralUtf8Locale);
}

std::string CurrentLocale(int category)
{
    const char* name = std::setlocale(category, nullptr);
    return name != nullptr ? name : std::string();
}

}  // namespace

std::string MessageCatalogList(std::string_view code)
{
    std::string list = CatalogName(code);
    const size_t country = list.find('_');
    if (country != std::string::npos)
        list += ":" + list.substr(0, country);
    return list;
}

MessageLanguage::MessageLanguage(int language)
{
    const std::string_view code = GetLanguageCode(language);

    savedCharacterType_ = CurrentLocale(LC_CTYPE);
    savedMessagesLocale_ = CurrentLocale(LC_MESSAGES);
    if (const char* variable = std::getenv("LANGUAGE"))
        savedLanguageVariable_ = variable;

    // The system's texts follow the message locale but come in the character
    // type's set: without a UTF-8 character type they stay English (ASCII),
    // which any set holds.
    if (SetUtf8CharacterType(code, savedCharacterType_)) {
        // The variable first: changing the locale afterwards makes the
        // catalogs forget what they looked up for the old language.
        setenv("LANGUAGE", MessageCatalogList(code).c_str(), 1);
        SetMessagesLocale(code);
    }

    auto translations = std::make_unique<wxTranslations>();
    translations->SetLanguage(wxString::FromUTF8(code.data(), code.size()));
    {
        // A language the toolkit has no catalog for keeps its English texts;
        // that is no error to show.
        wxLogNull quiet;
        hasToolkitCatalog_ = translations->AddStdCatalog();
    }
    wxTranslations::Set(translations.release());
}

MessageLanguage::~MessageLanguage()
{
    wxTranslations::Set(nullptr);
    if (savedLanguageVariable_)
        setenv("LANGUAGE", savedLanguageVariable_->c_str(), 1);
    else
        unsetenv("LANGUAGE");
    SwitchMessagesLocale(savedMessagesLocale_.empty() ? "C" : savedMessagesLocale_.c_str());
    std::setlocale(LC_CTYPE, savedCharacterType_.empty() ? "C" : savedCharacterType_.c_str());
}

}  // namespace vex
