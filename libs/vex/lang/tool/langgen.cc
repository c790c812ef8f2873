// Build tool: checks the interface text files and writes them out as C++
// tables for the vex library.
//
//   langgen <folder with keys.txt and <code>.txt files> <output .cpp>
//
// Any broken rule (unsorted or duplicate key, a translation whose printf
// placeholders differ from its key, invalid UTF-8, an unknown key) is printed
// as "file:line: message" and fails the build. A language without a file is
// simply untranslated.
//
// This file ends in .cc on purpose: the library takes every .cpp below its
// folder, and this program's main must not end up in it.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "vex/lang/languagelist.h"
#include "vex/lang/textcatalog.h"

namespace {

using vex::lang::kLanguageCount;
using vex::lang::kLanguages;

// A C++ string literal holding exactly the bytes of `text`. Bytes outside
// printable ASCII become three-digit octal escapes, which cannot swallow the
// character after them the way hex escapes can.
std::string CppLiteral(const std::string& text)
{
    std::string literal = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte >= 0x20 && byte < 0x7F && c != '?') {
            literal += c;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", byte);
            literal += escape;
        }
    }
    return literal + "\"";
}

std::string RowName(std::size_t language)
{
    std::string name = "kRow_";
    name += kLanguages[language].code;
    return name;
}

std::string GenerateSource(const std::vector<std::string>& keys,
                           const std::vector<std::vector<std::optional<std::string>>>& rows)
{
    std::ostringstream out;
    out << "// Generated from libs/vex/lang/*.txt by langgen. Do not edit.\n"
           "#include \"vex/lang/langtables.h\"\n\n"
           "namespace vex::lang {\n\n"
           "namespace {\n\n";
    for (std::size_t language = 0; language < kLanguageCount; ++language) {
        out << "// " << kLanguages[language].englishName << "\n"
            << "const char* const " << RowName(language) << "[] = {\n";
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const std::optional<std::string>& text =
                language == 0 ? std::optional<std::string>(keys[k]) : rows[language][k];
            out << "    " << (text ? CppLiteral(*text) : std::string("nullptr")) << ",\n";
        }
        out << "};\n\n";
    }
    out << "}  // namespace\n\n"
        << "const std::size_t kKeyCount = " << keys.size() << ";\n\n"
        << "const char* const* const kTranslationRows[kLanguageCount] = {\n";
    for (std::size_t language = 0; language < kLanguageCount; ++language)
        out << "    " << RowName(language) << ",\n";
    out << "};\n\n}  // namespace vex::lang\n";
    return out.str();
}

bool WriteFile(const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    file.close();
    return !file.fail();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: langgen <text folder> <output.cpp>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string outputPath = argv[2];
    std::vector<std::string> errors;

    std::string contents;
    const std::string keyPath = (folder / "keys.txt").string();
    if (!vex::lang::ReadWholeFile(keyPath, contents)) {
        std::fprintf(stderr, "%s: cannot be read\n", keyPath.c_str());
        return 1;
    }
    std::vector<std::string> keys;
    vex::lang::ReadKeyList(contents, keyPath, keys, errors);

    std::vector<std::vector<std::optional<std::string>>> rows(kLanguageCount);
    for (std::size_t language = 1; language < kLanguageCount; ++language) {
        rows[language].assign(keys.size(), std::nullopt);
        const std::string path = (folder / (std::string(kLanguages[language].code) + ".txt")).string();
        if (!std::filesystem::exists(path))
            continue;
        if (!vex::lang::ReadWholeFile(path, contents)) {
            errors.push_back(path + ": cannot be read");
            continue;
        }
        vex::lang::ReadTranslations(contents, path, keys, rows[language], errors);
    }

    if (!errors.empty()) {
        for (const std::string& error : errors)
            std::fprintf(stderr, "%s\n", error.c_str());
        std::fprintf(stderr, "langgen: %zu problem(s) in the interface texts\n", errors.size());
        return 1;
    }
    if (!WriteFile(outputPath, GenerateSource(keys, rows))) {
        std::fprintf(stderr, "%s: cannot be written\n", outputPath.c_str());
        return 1;
    }
    return 0;
}
