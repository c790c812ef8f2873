// Translate and the language list: lookups by key in every language, the
// start-up choice of language, and lookups from several threads at once.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "private_home.h"
#include "support/test_helpers.h"
#include "vex/appidentity.h"
#include "vex/lang/langtables.h"
#include "vex/settings.h"
#include "vex/translate.h"

namespace {

// Indexes into the language list. The tests below confirm them: FindLanguage maps "de_DE" to 6,
// and StartLanguage returns 9 for a stored "fr_FR".
constexpr int kEnglish = 0;
constexpr int kGerman = 6;
constexpr int kFrench = 9;

// Each test starts and ends in English, so the order of tests does not matter.
class TranslateTest : public ::testing::Test {
protected:
    void SetUp() override { vex::SetLanguage(kEnglish); }
    void TearDown() override { vex::SetLanguage(kEnglish); }
};

// Translate returns a const char*, so EXPECT_EQ compares pointers here. In English the caller's
// own key pointer comes back for every input, even the empty string and a text that is in no
// table.
TEST_F(TranslateTest, EnglishReturnsEveryKeyItself)
{
    for (const char* key : {"Cancel", "CANCEL", "not a key at all", ""})
        EXPECT_EQ(vex::Translate(key), key);
}

TEST_F(TranslateTest, AnUnknownKeyComesBackUnchangedInEveryLanguage)
{
    const char* key = "No such text in the table";
    // GetLanguageCount bounds the loop, so every language in the list is checked, all 23 of them.
    // In each one, an unknown key gives back its own pointer.
    for (int language = 0; language < vex::GetLanguageCount(); ++language)
        EXPECT_EQ(vex::TranslateFor(key, language), key) << language;
}

TEST_F(TranslateTest, CurrentLanguageGivesTheChosenLanguagesText)
{
    // CurrentLanguage is a marker, not an index. TranslateFor resolves it through the language
    // last set, so it agrees with plain Translate.
    vex::SetLanguage(kGerman);
    EXPECT_STREQ(vex::Translate("Cancel"), "Abbrechen");
    EXPECT_STREQ(vex::TranslateFor("Cancel", vex::CurrentLanguage), "Abbrechen");
    EXPECT_STREQ(vex::Translate("#10 Envelope"), "#10 Umschlag");
    EXPECT_STREQ(vex::Translate("dots per inch"), "Punkte pro Inch");
    EXPECT_EQ(vex::GetCurrentLanguage(), kGerman);
    // The pointer is into the constant tables: asking again gives the same one.
    EXPECT_EQ(vex::Translate("Cancel"), vex::Translate("Cancel"));
}

// TranslateFor with an explicit index reads that language's row only. It does not change the
// current language: the German answer and GetCurrentLanguage are the same before and after the
// French lookup.
TEST_F(TranslateTest, AnotherLanguagesTextLeavesTheCurrentOneAlone)
{
    vex::SetLanguage(kGerman);
    EXPECT_STREQ(vex::TranslateFor("Cancel", kFrench), "Annuler");
    EXPECT_STREQ(vex::Translate("Cancel"), "Abbrechen");
    EXPECT_EQ(vex::GetCurrentLanguage(), kGerman);
}

TEST_F(TranslateTest, KeysAreFoundWhateverTheirLetterCase)
{
    // The key lookup ignores letter case, so "CANCEL", "cancel" and "Cancel" all find the same
    // row.
    EXPECT_STREQ(vex::TranslateFor("CANCEL", kGerman), "Abbrechen");
    EXPECT_STREQ(vex::TranslateFor("cancel", kGerman), "Abbrechen");
}

TEST_F(TranslateTest, NullKeyGivesAnEmptyText)
{
    // A null key gives an empty text rather than a null pointer, even in a language other than
    // English.
    vex::SetLanguage(kGerman);
    EXPECT_STREQ(vex::Translate(nullptr), "");
}

TEST_F(TranslateTest, ToolkitStringsAreTranslatedToo)
{
    vex::SetLanguage(kGerman);
    // TranslateWx takes both narrow and wide toolkit strings. A text with no entry comes back
    // unchanged, and its non-ASCII characters survive the round trip.
    EXPECT_EQ(vex::TranslateWx("Cancel"), wxString::FromUTF8("Abbrechen"));
    EXPECT_EQ(vex::TranslateWx(wxString(L"Cancel")), wxString::FromUTF8("Abbrechen"));
    EXPECT_EQ(vex::TranslateWx(wxString(L"Gr\u00f6\u00dfe unknown")), wxString(L"Gr\u00f6\u00dfe unknown"));
}

TEST_F(TranslateTest, SetLanguageOutOfRangeSelectsEnglish)
{
    // Each out-of-range value falls back to English, not to the language set before it: 30 is past
    // the 23 entries, and -1 is below 0. Passing the CurrentLanguage marker to SetLanguage is
    // treated as out of range too, so German is not kept.
    vex::SetLanguage(kGerman);
    vex::SetLanguage(30);
    EXPECT_EQ(vex::GetCurrentLanguage(), kEnglish);
    vex::SetLanguage(kGerman);
    vex::SetLanguage(vex::CurrentLanguage);
    EXPECT_EQ(vex::GetCurrentLanguage(), kEnglish);
    vex::SetLanguage(-1);
    EXPECT_EQ(vex::GetCurrentLanguage(), kEnglish);
}

TEST(LanguageList, CodesAndNames)
{
    // Out-of-range indexes do not fail. Index 23, one past the last entry, and -5 both give the
    // code "en_GB", while index 99 gives the name "English".
    EXPECT_EQ(vex::GetLanguageCount(), 23);
    EXPECT_STREQ(vex::GetLanguageCode(kGerman), "de_DE");
    EXPECT_STREQ(vex::GetLanguageCode(17), "pt_BR");
    EXPECT_STREQ(vex::GetLanguageCode(23), "en_GB");
    EXPECT_STREQ(vex::GetLanguageCode(-5), "en_GB");
    EXPECT_EQ(vex::GetLanguageName(7), wxString(L"Espa\u00f1ol"));
    EXPECT_EQ(vex::GetLanguageName(15), wxString(L"\u0440\u0443\u0441\u0441\u043a\u0438\u0439"));
    EXPECT_EQ(vex::GetLanguageName(99), wxString(L"English"));

    // With French set, the CurrentLanguage marker resolves to index 9 for both the code and the
    // name. The test then resets to English itself, because it has no fixture to do so.
    vex::SetLanguage(kFrench);
    EXPECT_STREQ(vex::GetLanguageCode(vex::CurrentLanguage), "fr_FR");
    EXPECT_EQ(vex::GetLanguageName(vex::CurrentLanguage), wxString(L"Fran\u00e7ais"));
    vex::SetLanguage(kEnglish);
}

TEST(LanguageList, FindLanguageByCodeThenByFirstTwoLetters)
{
    struct Case {
        const char* code;
        bool fallback;
        int expected;
    };
    // FindLanguage looks for an exact code first, ignoring case, and only then for the first two
    // letters. That is why "zh_TW" gets its own entry 3, while "zh_HK" falls to the first Chinese
    // entry, 2. With no match it returns -1, or 0 when the fallback flag is set. Codes shorter
    // than two letters, like "" and "d", match nothing.
    const Case cases[] = {
        {"de_DE", false, 6},  {"DE_de", false, 6},  // letter case is ignored
        {"de_AT", false, 6},                        // first two letters
        {"PT_PT", false, 17},                       // Portuguese of Portugal falls to Brazilian
        {"ar", false, 1},     {"ar_EG", false, 1}, {"sr_RS", false, 19},
        {"EN_US", false, 0},  {"zh_TW", false, 3},  // an exact code beats the earlier zh_CN
        {"zh_HK", false, 2},                        // by two letters the first Chinese wins
        {"xx", false, -1},    {"xx", true, 0},     {"", false, -1},
        {"d", false, -1},  // one letter matches nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(vex::FindLanguage(c.code, c.fallback), c.expected) << c.code;
}

TEST(LanguageList, ScriptsWithoutAccessKeys)
{
    // The check is by code and ignores case ("ZH_tw" counts). "fa_IR" is not in the set, and texts
    // too short to hold a code give false rather than reading past their end.
    for (const char* code : {"ja_JP", "zh_CN", "ZH_tw", "ko_KR", "th_TH", "ar"})
        EXPECT_TRUE(vex::IsCjkThaiOrArabicCode(code)) << code;
    for (const char* code : {"de_DE", "fa_IR", "a", ""})
        EXPECT_FALSE(vex::IsCjkThaiOrArabicCode(code)) << code;
    EXPECT_TRUE(vex::IsCjkThaiOrArabicLanguage(11));
    EXPECT_FALSE(vex::IsCjkThaiOrArabicLanguage(kGerman));
}

TEST(LanguageList, EncodingsFollowTheCharsetTable)
{
    struct Case {
        int language;
        wxFontEncoding expected;
    };
    // The encoding comes from the charset table by code prefix: "pt_BR" matches through "pt_", and
    // "ar" matches through "ar_". A language with no row in the table gets wxFONTENCODING_SYSTEM
    // rather than a failure.
    const Case cases[] = {
        {0, wxFONTENCODING_MACROMAN},       {kGerman, wxFONTENCODING_MACROMAN},
        {17, wxFONTENCODING_MACROMAN},       // pt_BR by its prefix "pt_"
        {19, wxFONTENCODING_MACCENTRALEUR},  // sr_YU by its prefix "sr_"
        {1, wxFONTENCODING_MACARABIC},       // "ar" inside "ar_"
        {15, wxFONTENCODING_MACCYRILLIC},   {22, wxFONTENCODING_MACTURKISH},
        {11, wxFONTENCODING_MACJAPANESE},   {4, wxFONTENCODING_SYSTEM},  // cs_CZ has no row
        {8, wxFONTENCODING_SYSTEM},                                      // fa_IR
        {18, wxFONTENCODING_SYSTEM},                                     // ro_RO
    };
    for (const Case& c : cases)
        EXPECT_EQ(vex::GetLanguageEncoding(c.language), c.expected) << c.language;
}

TEST(TextConversion, Utf8AndBack)
{
    bool ok = false;
    const char* text = "Gr\xc3\xb6\xc3\x9f"
                       "e \xe6\x97\xa5";
    const wxString wide = vex::Utf8ToLocal(text, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(vex::LocalToUtf8(wide, &ok), text);
    EXPECT_TRUE(ok);

    // An invalid byte, 0xFF, makes Utf8ToLocal return an empty string and clear ok. Converting an
    // empty string back still sets ok to true.
    EXPECT_EQ(vex::Utf8ToLocal("bad \xff", &ok), wxString());
    EXPECT_FALSE(ok);
    EXPECT_EQ(vex::LocalToUtf8(wxString(), &ok), "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(
        vex::MakeHtmlHead(),
        wxString(L"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>"));
}

TEST(StartCode, SystemLanguageStandsInForEnUs)
{
    struct Case {
        const char* stored;
        const char* systemName;
        bool japaneseCodePage;
        const char* expected;
    };
    // Only a stored EN_US, compared in capitals so "en_us" counts, is replaced by the system's
    // canonical name. A Japanese code page wins over the system name and gives "ja_JP". Any other
    // stored code, such as "fr_FR" or "en_GB", is kept. With no system name, "EN_US" stays.
    const Case cases[] = {
        {"EN_US", "de_DE", false, "de_DE"},
        {"en_us", "fr_FR", false, "fr_FR"},  // the comparison is on capitals
        {"EN_US", "", false, "EN_US"},       // system language unknown: stays, English by prefix
        {"EN_US", "de_DE", true, "ja_JP"},   // a Japanese code page wins
        {"EN_US", "", true, "ja_JP"},
        {"fr_FR", "de_DE", true, "fr_FR"},  // a real choice is kept
        {"en_GB", "de_DE", false, "en_GB"},
    };
    for (const Case& c : cases) {
        vex::SystemLanguageInfo system;
        system.canonicalName = wxString::FromUTF8(c.systemName);
        system.japaneseCodePage = c.japaneseCodePage;
        EXPECT_EQ(vex::ResolveStartLanguageCode(wxString::FromUTF8(c.stored), system),
                  wxString::FromUTF8(c.expected))
            << c.stored << " / " << c.systemName;
    }
    vex::SystemLanguageInfo unknown;
    // A default SystemLanguageInfo has an empty name and no Japanese code page. The code therefore
    // stays "EN_US", which FindLanguage maps to index 0.
    EXPECT_EQ(vex::FindLanguage(vex::ResolveStartLanguageCode(L"EN_US", unknown).utf8_string(), false), 0);
}

class TestIdentity : public vex::AppIdentity {
public:
    wxString GetProductName() const override { return L"LanguageTestApp"; }
};

// Start-up reads "/Language" from the settings, which live in a private
// configuration folder for these tests.
class StartLanguageTest : public ::testing::Test {
protected:
    // The identity is installed before any setting is read and removed in TearDown. identity_ is
    // destroyed only after that, so the installed pointer never outlives it.
    void SetUp() override
    {
        vex::SetAppIdentity(&identity_);
        vex::SetLanguage(kEnglish);
    }
    void TearDown() override
    {
        vex::SetLanguage(kEnglish);
        vex::SetAppIdentity(nullptr);
    }

private:
    vex_test::PrivateHome home_;
    TestIdentity identity_;
};

TEST_F(StartLanguageTest, TheStoredChoiceStartsTheProgramInThatLanguage)
{
    // WriteLanguage stores the code in the private settings. StartLanguage, called with no
    // argument, reads it back, makes it current and returns its index, 9.
    ASSERT_TRUE(vex::WriteLanguage(L"fr_FR"));
    EXPECT_EQ(vex::StartLanguage(), kFrench);
    EXPECT_EQ(vex::GetCurrentLanguage(), kFrench);
    EXPECT_STREQ(vex::Translate("Cancel"), "Annuler");
}

TEST_F(StartLanguageTest, AGivenCodeWinsOverTheStoredOne)
{
    ASSERT_TRUE(vex::WriteLanguage(L"fr_FR"));
    // A code passed in takes precedence over the stored "fr_FR", and it becomes the current
    // language.
    EXPECT_EQ(vex::StartLanguage(L"de_DE"), kGerman);
    EXPECT_EQ(vex::GetCurrentLanguage(), kGerman);
}

TEST_F(StartLanguageTest, AnUnknownStoredCodeLeavesTheInterfaceEnglish)
{
    // "xx_XX" matches no entry by code or by its first two letters. The interface stays English,
    // so Translate gives back the key.
    ASSERT_TRUE(vex::WriteLanguage(L"xx_XX"));
    EXPECT_EQ(vex::StartLanguage(), kEnglish);
    EXPECT_EQ(vex::GetCurrentLanguage(), kEnglish);
    EXPECT_STREQ(vex::Translate("Cancel"), "Cancel");
}

// Worker threads translate while the GUI thread does too; every answer must
// be the one a single thread gets, and stay valid afterwards.
TEST(TranslateThreads, ConcurrentLookupsAreStable)
{
    vex::SetLanguage(kGerman);
    // Row 0 of the translation table holds the keys themselves: its first key, "#10 Envelope",
    // translates to "#10 Umschlag" in German.
    const char* const* keys = vex::lang::kTranslationRows[0];
    std::vector<const char*> expected(vex::lang::kKeyCount);
    // The expected answers are gathered on one thread before any worker starts, so the workers
    // only read them.
    for (std::size_t k = 0; k < vex::lang::kKeyCount; ++k)
        expected[k] = vex::Translate(keys[k]);

    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    // There is one counter per thread plus one for the main thread in the last slot. No counter is
    // written by two threads, so plain ints are enough.
    std::vector<int> mismatches(kThreads + 1, 0);
    auto work = [&](int slot) {
        for (int round = 0; round < kRounds; ++round) {
            for (std::size_t k = 0; k < vex::lang::kKeyCount; ++k) {
                if (vex::Translate(keys[k]) != expected[k])
                    ++mismatches[slot];
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(work, t);
    // The main thread runs the same loop while the workers are running, as a GUI thread would.
    work(kThreads);
    for (std::thread& thread : threads)
        thread.join();
    vex::SetLanguage(kEnglish);

    for (int count : mismatches)
        EXPECT_EQ(count, 0);
    // This check runs after all threads have joined. It shows the pointers gathered at the start
    // still lead to the right text.
    EXPECT_STREQ(expected[0], "#10 Umschlag");
}

}  // namespace
