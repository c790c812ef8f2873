#pragma once
// The compiled-in interface texts, generated at build time from the text files
// of this folder (see lang.cmake). Row 0 holds the English keys in the order of
// CompareKeys; every other row holds that language's texts by key number, with
// a null pointer where the text is not translated. All texts are UTF-8.
#include <cstddef>

#include "vex/lang/languagelist.h"

namespace vex::lang {

extern const std::size_t kKeyCount;
extern const char* const* const kTranslationRows[kLanguageCount];

}  // namespace vex::lang
