#include "vex/messagelanguage.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include <wx/log.h>
#include <wx/translation.h>

#include "vex/translate.h"

namespace vex {

namespace {

// glibc's own catalog, which holds the texts of strerror.
constexpr const char* kSystemCatalog = "libc";

// The catalog name of a language whose code is not the system's name for
// it: our Serbian texts are written in the Latin script.
std::string CatalogName(std::string_view code)
{
    if (code == "sr_YU")
        return "sr@latin";
    return std::string(code);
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
        std::setlocale(LC_MESSAGES, "C.UTF-8");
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

    if (const char* messages = std::setlocale(LC_MESSAGES, nullptr))
        savedMessagesLocale_ = messages;
    if (const char* variable = std::getenv("LANGUAGE"))
        savedLanguageVariable_ = variable;

    // The variable first: changing the locale afterwards makes the catalogs
    // forget what they looked up for the old language.
    setenv("LANGUAGE", MessageCatalogList(code).c_str(), 1);
    SetMessagesLocale(code);
    // The character set stays "C": the system's texts are asked for in
    // UTF-8, which is what we read them as (SystemErrorText).
    bind_textdomain_codeset(kSystemCatalog, "UTF-8");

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
}

}  // namespace vex
