/*
 * Looks up interface texts and language facts in compiled-in tables. A language number, or
 * CurrentLanguage resolved through the one atomic global, selects a row of the translation table,
 * which is searched against row 0's English keys. For 0 or out of range, TranslateFor returns the
 * key itself, while the code, name and encoding queries clamp to language 0. Conversions between
 * UTF-8 and wxString and a table of Mac text encodings complete the file.
 */
#include "vex/translate.h"

#include <atomic>

#include "vex/lang/langtables.h"
#include "vex/lang/languagelist.h"
#include "vex/lang/textcatalog.h"

namespace vex {

namespace {

using lang::kLanguageCount;
using lang::kLanguages;

// The only mutable language state. It is written at start-up before worker
// threads exist; the atomic keeps a late change well-defined all the same, and
// since the tables themselves never change, readers need no lock.
std::atomic<int> g_currentLanguage{0};

int ResolveLanguage(int language)
{
    // Only the sentinel is replaced; any other number passes through, even out of range, and the
    // caller checks or clamps it.
    if (language == CurrentLanguage)
        return g_currentLanguage.load(std::memory_order_acquire);
    return language;
}

int ClampLanguage(int language)
{
    return (language >= 0 && language < static_cast<int>(kLanguageCount)) ? language : 0;
}

// The Mac text encodings that go with the languages: the first row whose list
// holds the full code wins, then the first that holds its two-letter prefix.
struct CharsetRow {
    const char* codes;
    wxFontEncoding encoding;
};

constexpr CharsetRow kLanguageCharsetTable[] = {
    {"en_GB,nl_NL,fr_FR,de_DE,it_IT,pt_PT,es_ES,da_DK,no_NO,sv_SE,fi_FI", wxFONTENCODING_MACROMAN},
    {"hu_HU,pl_PL,sr_SP", wxFONTENCODING_MACCENTRALEUR},
    {"ru_RU", wxFONTENCODING_MACCYRILLIC},
    {"el_GR", wxFONTENCODING_MACGREEK},
    {"ar_", wxFONTENCODING_MACARABIC},
    {"tr_TR", wxFONTENCODING_MACTURKISH},
    {"he_IL", wxFONTENCODING_MACHEBREW},
    {"zh_CN", wxFONTENCODING_MACCHINESESIMP},
    {"zh_TW", wxFONTENCODING_MACCHINESETRAD},
    {"ko_KR", wxFONTENCODING_MACKOREAN},
    {"th_TH", wxFONTENCODING_MACTHAI},
    {"ja_JP", wxFONTENCODING_MACJAPANESE},
};

}  // namespace

const char* TranslateFor(const char* key, int language)
{
    if (key == nullptr)
        return "";
    language = ResolveLanguage(language);
    // Language 0 is the English of the keys themselves, so no lookup is done and the caller's own
    // pointer comes back.
    if (language <= 0 || language >= static_cast<int>(kLanguageCount))
        return key;
    return lang::LookupTranslation(lang::kTranslationRows[0], lang::kTranslationRows[language],
                                   lang::kKeyCount, key);
}

const char* Translate(const char* key)
{
    return TranslateFor(key, CurrentLanguage);
}

wxString TranslateWx(const char* key)
{
    return wxString::FromUTF8(Translate(key));
}

wxString TranslateWx(const wxString& key)
{
    const std::string utf8 = key.utf8_string();
    const char* text = Translate(utf8.c_str());
    // Untranslated keys keep the caller's string as it is.
    return text == utf8.c_str() ? key : wxString::FromUTF8(text);
}

int GetLanguageCount()
{
    return static_cast<int>(kLanguageCount);
}

int GetCurrentLanguage()
{
    return g_currentLanguage.load(std::memory_order_acquire);
}

const char* GetLanguageCode(int language)
{
    return kLanguages[ClampLanguage(ResolveLanguage(language))].code;
}

wxString GetLanguageName(int language)
{
    const lang::LanguageEntry& entry = kLanguages[ClampLanguage(ResolveLanguage(language))];
    bool ok = false;
    wxString name = Utf8ToLocal(entry.nativeName, &ok);
    // The English name is shown when the native name is not valid UTF-8.
    return ok ? name : wxString::FromUTF8(entry.englishName);
}

int FindLanguage(std::string_view code, bool fallback)
{
    auto equalIgnoringCase = [](std::string_view a, std::string_view b) {
        // The size check first means CompareKeys only has to settle letter case between strings of
        // equal length.
        return a.size() == b.size() && lang::CompareKeys(a, b) == 0;
    };
    for (std::size_t i = 0; i < kLanguageCount; ++i) {
        if (equalIgnoringCase(kLanguages[i].code, code))
            return static_cast<int>(i);
    }
    // Second pass: "de_AT" with no entry of its own takes the first language whose code starts
    // with "de", "de_DE" if the table holds it. Codes shorter than two letters skip this pass.
    if (code.size() >= 2) {
        for (std::size_t i = 0; i < kLanguageCount; ++i) {
            if (equalIgnoringCase(std::string_view(kLanguages[i].code).substr(0, 2), code.substr(0, 2)))
                return static_cast<int>(i);
        }
    }
    return fallback ? 0 : -1;
}

void SetLanguage(int language)
{
    // The value is stored clamped, so passing CurrentLanguage here selects language 0 like any
    // other out-of-range number.
    g_currentLanguage.store(ClampLanguage(language), std::memory_order_release);
}

wxString Utf8ToLocal(const char* text, bool* ok)
{
    const bool valid = text != nullptr && lang::IsValidUtf8(text);
    if (ok != nullptr)
        *ok = valid;
    return valid ? wxString::FromUTF8(text) : wxString();
}

std::string LocalToUtf8(const wxString& text, bool* ok)
{
    if (text.empty()) {
        if (ok != nullptr)
            *ok = true;
        return std::string();
    }
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // A non-empty string whose UTF-8 form comes out empty counts as a failed conversion.
    const bool converted = utf8.length() > 0;
    if (ok != nullptr)
        *ok = converted;
    return converted ? std::string(utf8.data(), utf8.length()) : std::string();
}

wxString MakeHtmlHead()
{
    return wxString::FromUTF8(
        "<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head>");
}

bool IsCjkThaiOrArabicCode(std::string_view code)
{
    if (code.size() < 2)
        return false;
    // Only the first two letters are compared, so "zh_CN" and "zh_TW" both match "zh".
    static constexpr std::string_view kPrefixes[] = {"ja", "zh", "ko", "th", "ar"};
    for (std::string_view prefix : kPrefixes) {
        if (lang::CompareKeys(code.substr(0, 2), prefix) == 0)
            return true;
    }
    return false;
}

bool IsCjkThaiOrArabicLanguage(int language)
{
    return IsCjkThaiOrArabicCode(GetLanguageCode(language));
}

wxFontEncoding GetLanguageEncoding(int language)
{
    const std::string_view code = GetLanguageCode(language);
    for (const CharsetRow& row : kLanguageCharsetTable) {
        // Substring search over the comma-separated list; the first row containing the full code
        // wins.
        if (std::string_view(row.codes).find(code) != std::string_view::npos)
            return row.encoding;
    }
    // Second pass on the two letters and an underscore: "ar_SA" is in no list, but "ar_" finds the
    // Arabic row.
    const std::string prefix = std::string(code.substr(0, 2)) + "_";
    for (const CharsetRow& row : kLanguageCharsetTable) {
        if (std::string_view(row.codes).find(prefix) != std::string_view::npos)
            return row.encoding;
    }
    return wxFONTENCODING_SYSTEM;
}

}  // namespace vex
