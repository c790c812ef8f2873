#pragma once
// The interface languages in their fixed order. The index is the language
// number stored nowhere but used everywhere else (tables, the language choice
// on the welcome page), so entries are only ever appended, never reordered.
// Language 0 is the language the texts are written in.
#include <array>
#include <cstddef>

namespace vex::lang {

struct LanguageEntry {
    const char* code;         // locale-style code, also the name of its text file
    const char* nativeName;   // UTF-8, shown in the language choice
    const char* englishName;  // shown when the native name cannot be displayed
};

inline constexpr std::size_t kLanguageCount = 23;

inline constexpr std::array<LanguageEntry, kLanguageCount> kLanguages = {{
    {"en_GB", "English", "English"},
    {"ar", "Arabic", "Arabic"},
    {"zh_CN", "Chinese (Simplified)", "Chinese (Simplified)"},
    {"zh_TW", "Chinese (Traditional)", "Chinese (Traditional)"},
    {"cs_CZ", "Czech", "Czech"},
    {"da_DK", "Dansk", "Danish"},
    {"de_DE", "Deutsch", "German"},
    {"es_ES", "Espa\xc3\xb1ol", "Spanish"},
    {"fa_IR", "Farsi", "Farsi"},
    {"fr_FR",
     "Fran\xc3\xa7"
     "ais",
     "French"},
    {"it_IT", "Italiano", "Italian"},
    {"ja_JP", "Japanese", "Japanese"},
    {"ko_KR", "Korean", "Korean"},
    {"hu_HU", "Magyar", "Hungarian"},
    {"nl_NL", "Nederlands", "Dutch"},
    {"ru_RU", "\xd1\x80\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9", "Russian"},
    {"pl_PL", "Polski", "Polish"},
    {"pt_BR", "Portugu\xc3\xaas (Brasileiro)", "Portuguese (Brazilian)"},
    {"ro_RO", "Rom\xc3\xa2n\xc4\x83", "Romanian"},
    {"sr_YU", "Srpski", "Serbian"},
    {"fi_FI", "Suomi", "Finnish"},
    {"sv_SE", "Svenska", "Swedish"},
    {"tr_TR", "T\xc3\xbcrkiye", "Turkish"},
}};

}  // namespace vex::lang
