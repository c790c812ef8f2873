// The process's message language follows the interface language: GTK's
// button words, the toolkit's own texts and the system's error reasons come
// in it, and go back when it ends; numbers keep their decimal point. A GUI
// test: GTK has bound its catalog once it has started.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libintl.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/translation.h>

#include "private_home.h"
#include "vex/measureunit.h"
#include "vex/messagelanguage.h"
#include "vex/systemerror.h"
#include "vex/translate.h"

namespace {

// GTK's text for a label of its stock buttons (such as the Yes and No of a
// question), as GTK looks it up.
std::string GtkStockLabel(const char* label)
{
    const std::string key = std::string("Stock label") + '\004' + label;
    const char* text = dgettext("gtk30", key.c_str());
    return text == key ? std::string(label) : std::string(text);
}

wxString ToolkitText(const char* text)
{
    return wxGetTranslation(wxString::FromUTF8(text));
}

struct Case {
    int language;
    const char* yes;      // GTK's Yes button
    const char* unknown;  // the toolkit's progress dialog
    const char* error;    // the toolkit's log box caption
    const char* tooLong;  // the system's reason (strerror); null: not looked at
};

TEST(MessageLanguage, TheToolkitAndTheSystemSpeakTheInterfaceLanguageUntilItEnds)
{
    const Case cases[] = {
        {0, "_Yes", "unknown", "%s Error", "File name too long"},
        {6, "_Ja", "unbekannt", "%s Fehler", "Der Dateiname ist zu lang"},
        {11, "はい(_Y)", "不明", "%s エラー", "ファイル名が長すぎます"},
        // No Serbian locale is installed, and its texts are in Latin letters
        // (the system's own Serbian reasons are in Cyrillic ones only).
        {19, "_Da", "unknown", "%s Error", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        {
            vex::MessageLanguage messages(c.language);
            EXPECT_EQ(GtkStockLabel("_Yes"), c.yes);
            EXPECT_EQ(ToolkitText("unknown"), wxString::FromUTF8(c.unknown));
            EXPECT_EQ(ToolkitText("%s Error"), wxString::FromUTF8(c.error));
            // Read as UTF-8 whatever the language: Japanese must not come
            // as question marks.
            if (c.tooLong != nullptr) {
                EXPECT_EQ(vex::SystemErrorText(ENAMETOOLONG), wxString::FromUTF8(c.tooLong));
            }
        }
        EXPECT_EQ(GtkStockLabel("_Yes"), "_Yes");
        EXPECT_EQ(ToolkitText("unknown"), L"unknown");
        EXPECT_EQ(vex::SystemErrorText(ENAMETOOLONG), L"File name too long");
    }
}

// The system's text, as the C library gives it, for an error code.
std::string RawSystemErrorText(int code)
{
    char buffer[256] = {};
    return strerror_r(code, buffer, sizeof buffer);
}

// GLib's reading of a text of the C library (g_locale_to_utf8): the step by
// which GLib takes in the system's error texts (g_strerror), and which fails
// when the text does not fit the character type's set. GLib comes with the
// toolkit and is looked up in the running process; its headers are not
// needed.
std::optional<std::string> GLibLocaleToUtf8(const std::string& text)
{
    using LocaleToUtf8 = char* (*)(const char*, long, unsigned long*, unsigned long*, void**);
    using Free = void (*)(void*);
    static const auto convert = reinterpret_cast<LocaleToUtf8>(dlsym(RTLD_DEFAULT, "g_locale_to_utf8"));
    static const auto release = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "g_free"));
    if (convert == nullptr || release == nullptr) {
        ADD_FAILURE() << "GLib is not in the process";
        return std::nullopt;
    }
    char* converted = convert(text.c_str(), -1, nullptr, nullptr, nullptr);
    if (converted == nullptr)
        return std::nullopt;
    std::string result = converted;
    release(converted);
    return result;
}

// In every interface language GLib can read the system's error texts (it
// cannot, and stops the program, when the character type's set cannot hold
// them), the texts are the language's own where the system translates them,
// and ASCII names still compare alike ignoring case (a Turkish character
// type would pair 'I' with the dotless 'ı').
TEST(MessageLanguage, TheSystemsTextsReachGLibReadablyInEveryLanguage)
{
    // The languages whose system texts Debian translates (libc-l10n); the
    // Serbian ones are in Cyrillic letters only.
    const std::vector<std::string> translated = {
        "zh_CN", "zh_TW", "cs_CZ", "da_DK", "de_DE", "es_ES", "fr_FR", "it_IT", "ja_JP", "ko_KR",
        "hu_HU", "nl_NL", "ru_RU", "pl_PL", "pt_BR", "sr_YU", "fi_FI", "sv_SE", "tr_TR"};
    const std::string english = RawSystemErrorText(ENOENT);
    const std::string characterType = std::setlocale(LC_CTYPE, nullptr);
    for (int language = 0; language < vex::GetLanguageCount(); ++language) {
        const std::string code = vex::GetLanguageCode(language);
        SCOPED_TRACE(code);
        {
            vex::MessageLanguage messages(language);
            const std::string text = RawSystemErrorText(ENOENT);
            EXPECT_EQ(GLibLocaleToUtf8(text), text);
            EXPECT_EQ(vex::SystemErrorText(ENOENT), wxString::FromUTF8(text));
            EXPECT_EQ(std::find(translated.begin(), translated.end(), code) != translated.end(),
                      text != english)
                << text;
            EXPECT_EQ(strcasecmp("IMAGE.TIF", "image.tif"), 0);
            EXPECT_EQ(wxString(L"IMAGE.TIF").Lower(), L"image.tif");
            EXPECT_EQ(wxString(L"image.tif").Upper(), L"IMAGE.TIF");
        }
        EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), characterType);
    }
}

TEST(MessageLanguage, TheUsersOwnLanguageVariableIsBackAfterwards)
{
    vex_test::ScopedEnv french("LANGUAGE", "fr_FR:fr");
    {
        vex::MessageLanguage messages(6);
        EXPECT_STREQ(std::getenv("LANGUAGE"), "de_DE:de");
        EXPECT_EQ(GtkStockLabel("_Yes"), "_Ja") << "the user's own variable must not win";
    }
    EXPECT_STREQ(std::getenv("LANGUAGE"), "fr_FR:fr");
}

TEST(MessageLanguage, NumbersKeepTheirDecimalPointInEveryLanguage)
{
    // A German locale in the environment too: nothing may take it up.
    vex_test::ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
    for (int language = 0; language < vex::GetLanguageCount(); ++language) {
        SCOPED_TRACE(vex::GetLanguageCode(language));
        vex::MessageLanguage messages(language);
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
        char printed[32];
        std::snprintf(printed, sizeof printed, "%.2f", 2.5);
        EXPECT_STREQ(printed, "2.50");
        EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
        EXPECT_EQ(wxString::Format(L"%.1f", 12.5), L"12.5");
        double value = 0;
        EXPECT_TRUE(wxString(L"12.5").ToDouble(&value));
        EXPECT_EQ(value, 12.5);
        EXPECT_EQ(vex::FormatNumber(16.9333, 1, 0, 4), L"16.9333");
        EXPECT_TRUE(vex::ParseNumber(L"16.9333", value));
        EXPECT_EQ(value, 16.9333);
    }
}

}  // namespace
