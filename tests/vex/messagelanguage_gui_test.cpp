// The process's message language follows the interface language: GTK's
// button words, the toolkit's own texts and the system's error reasons come
// in it, and go back when it ends; numbers keep their decimal point. A GUI
// test: GTK has bound its catalog once it has started.
#include <gtest/gtest.h>
#include <libintl.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/intl.h>
#include <wx/translation.h>

#include "private_home.h"
#include "vex/measureunit.h"
#include "vex/messagelanguage.h"
#include "vex/systemerror.h"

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
    for (const int language : {6, 11, 9}) {
        SCOPED_TRACE(language);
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
