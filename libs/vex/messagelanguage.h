#pragma once
// The language of the texts that the toolkit and the libraries under it show
// on their own: the Yes and No of a question, the words of the toolkit's
// progress dialog and log boxes, the buttons of the open-file dialog, the
// system's reason for a failed file operation. Our interface texts come from
// our own tables (translate.h); those come from the system's message
// catalogs, which follow the process's message locale and the LANGUAGE
// variable, and from the toolkit's own catalog.
//
// The character type changes with the messages: it becomes a UTF-8 one, so
// that the system's texts in the language reach GLib and the toolkit in a
// character set that holds them. The numeric locale stays "C", so a number is
// written and read with a decimal point in every interface language, as the
// size fields and the settings expect.
#include <optional>
#include <string>
#include <string_view>

namespace vex {

class MessageLanguage {
public:
    // Makes the interface language `language` (a number of translate.h; out
    // of range means language 0) the process's message language for as long
    // as the object lives. Meant for start-up, before any worker thread runs:
    // it changes the process's locale and environment.
    explicit MessageLanguage(int language);
    // Puts back the message locale, the character type and the LANGUAGE
    // variable as they were, and leaves the toolkit without translations.
    ~MessageLanguage();
    MessageLanguage(const MessageLanguage&) = delete;
    MessageLanguage& operator=(const MessageLanguage&) = delete;

    // Whether the toolkit found its own catalog for the language (English
    // needs none).
    bool HasToolkitCatalog() const { return hasToolkitCatalog_; }

private:
    std::string savedCharacterType_;
    std::string savedMessagesLocale_;
    std::optional<std::string> savedLanguageVariable_;
    bool hasToolkitCatalog_ = false;
};

// The LANGUAGE value for a language code: the catalogs to look in, most
// specific first ("de_DE" gives "de_DE:de").
std::string MessageCatalogList(std::string_view code);

}  // namespace vex
