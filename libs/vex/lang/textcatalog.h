#pragma once
// Reading and checking the interface text files in this folder.
//
// The same code runs twice: in the build, where the generator refuses to
// compile texts that break a rule, and in the tests, so that a bad edit is
// reported with its file and line either way. No toolkit header is used, so
// the generator can be built before anything else.
//
// File formats (also written at the top of every text file):
//   keys.txt      one English key per line, sorted with CompareKeys.
//   <code>.txt    pairs of lines "key: <English key>" / "txt: <translation>",
//                 in the order of keys.txt; an untranslated key is left out.
//   In both, lines starting with "//" are comments, blank lines are ignored,
//   and a text may use the escapes \n (line break), \t (tab), \s (a space,
//   needed only at the end of a text) and \\ (a backslash).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vex::lang {

// The order of the key table: bytes compared with the ASCII capitals
// lower-cased; when one text is a prefix of the other the shorter comes first.
// Returns <0, 0 or >0. Texts differing only in ASCII case compare equal.
int CompareKeys(std::string_view a, std::string_view b);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text);

// The printf conversions of a text in order, each as written ("%s", "%d",
// "%%", "%.2f" ...). A translation must give back exactly this sequence, or
// the formatting call that receives it would read the wrong arguments.
std::vector<std::string> FindPlaceholders(std::string_view text);

// The lookup behind Translate, on any table in the compiled layout: `keys`
// sorted with CompareKeys, `texts` the language's row of the same length with
// null where untranslated. Keys equal but for letter case may sit side by
// side; the exact spelling wins, else the first of them. Returns the
// translation, the table's key when there is none (its spelling may differ
// from the caller's in letter case), or `key` itself when it is not a key.
const char* LookupTranslation(const char* const* keys, const char* const* texts, std::size_t count,
                              const char* key);

// Reads keys.txt. Appends one message per problem to `errors`, each starting
// with "<fileName>:<line>: ", and answers false when there was any.
bool ReadKeyList(std::string_view contents, std::string_view fileName, std::vector<std::string>& keys,
                 std::vector<std::string>& errors);

// Reads one language file against the key list. `texts` receives one entry
// per key, empty where the file has no translation.
bool ReadTranslations(std::string_view contents, std::string_view fileName,
                      const std::vector<std::string>& keys, std::vector<std::optional<std::string>>& texts,
                      std::vector<std::string>& errors);

// Reads a whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace vex::lang
