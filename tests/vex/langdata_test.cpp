// The interface text files and the tables compiled from them: the same rules
// the build enforces, checked on small broken samples and on the real files,
// plus the compiled tables themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/test_helpers.h"
#include "vex/lang/langtables.h"
#include "vex/lang/languagelist.h"
#include "vex/lang/textcatalog.h"

namespace {

namespace fs = std::filesystem;
using vex::lang::CompareKeys;
using vex::lang::FindPlaceholders;
using vex::lang::kKeyCount;
using vex::lang::kLanguageCount;
using vex::lang::kLanguages;
using vex::lang::kTranslationRows;

fs::path TextFolder()
{
    // The interface text files live in libs/vex/lang, reached two folders above the test data
    // folder.
    return testing_support::TestDataDir() / ".." / ".." / "libs" / "vex" / "lang";
}

std::vector<std::string> Keys(const std::string& contents, std::vector<std::string>* errors = nullptr)
{
    // The keys are returned even when reading fails. The helper checks that ReadKeyList returns
    // true exactly when it reports no problems.
    std::vector<std::string> keys;
    std::vector<std::string> problems;
    const bool ok = vex::lang::ReadKeyList(contents, "keys.txt", keys, problems);
    EXPECT_EQ(ok, problems.empty());
    if (errors != nullptr)
        *errors = problems;
    return keys;
}

// These are sorted under CompareKeys and include two keys that differ only in case, which the
// language samples need.
const std::vector<std::string> kSampleKeys = {"%d of %d",      "Cancel",  "Original size",
                                              "Original Size", "Save As", "Step %d of %d"};

// Reads a language sample against kSampleKeys; returns the problems.
std::vector<std::string> TranslationProblems(const std::string& contents,
                                             std::vector<std::optional<std::string>>* texts = nullptr)
{
    std::vector<std::optional<std::string>> read;
    std::vector<std::string> errors;
    // The texts hold one entry per sample key, in the same order, with nothing for a key the
    // sample leaves out.
    const bool ok = vex::lang::ReadTranslations(contents, "xx.txt", kSampleKeys, read, errors);
    EXPECT_EQ(ok, errors.empty());
    if (texts != nullptr)
        *texts = read;
    return errors;
}

TEST(KeyOrder, CaseIsFoldedAndPrefixesComeFirst)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"cancel", "CANCEL", 0},
        {"Original size", "Original Size", 0},
        {"Save", "Save As", -1},  // a prefix sorts first
        {"Save As", "Save", 1},
        {"#9 Envelope", "%d of %d", -1},
        {"Zoom", "apple", 1},  // case-insensitive, not plain ASCII order
        {"a_b", "aZ", -1},     // '_' (0x5F) is below 'z' once 'Z' is folded
        {"\xc3\xa9", "z", 1},  // bytes above ASCII compare unsigned
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const int result = CompareKeys(c.a, c.b);
        // Only the sign is compared, since CompareKeys may return any magnitude. The expression
        // maps the result to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST(Utf8Check, AcceptsWellFormedAndRejectsTheRest)
{
    EXPECT_TRUE(vex::lang::IsValidUtf8("plain"));
    // Two-, three- and four-byte sequences. The literal is split so that 'e', a hex digit, is not
    // read as part of the \x escape.
    EXPECT_TRUE(vex::lang::IsValidUtf8("Gr\xc3\xb6\xc3\x9f"
                                       "e \xe6\x97\xa5 \xf0\x9f\x98\x80"));
    const char* const bad[] = {
        "\xc3",              // cut short
        "\x80",              // stray continuation byte
        "\xc0\xaf",          // overlong '/'
        "\xed\xa0\x80",      // surrogate
        "\xf4\x90\x80\x80",  // above U+10FFFF
        "\xff",
        "ok\xe6\x97",  // cut short at the end
    };
    // PrintToString shows the bad bytes as escapes in the failure message.
    for (const char* text : bad)
        EXPECT_FALSE(vex::lang::IsValidUtf8(text)) << testing::PrintToString(std::string(text));
}

TEST(Placeholders, AreFoundInOrderAsWritten)
{
    using List = std::vector<std::string>;
    EXPECT_EQ(FindPlaceholders("Resizing %s to %s (%s)"), (List{"%s", "%s", "%s"}));
    EXPECT_EQ(FindPlaceholders("%d of %d"), (List{"%d", "%d"}));
    // Flags, precision and length letters stay in the token, "%%" is a token too, and "&vc=" holds
    // no placeholder.
    EXPECT_EQ(FindPlaceholders("100%% at %.2f %ld &vc=%x"), (List{"%%", "%.2f", "%ld", "%x"}));
    EXPECT_EQ(FindPlaceholders("No placeholders"), List{});
    // A percent sign that starts no conversion is kept as a token of its own.
    EXPECT_EQ(FindPlaceholders("50%!"), List{"%"});
}

TEST(KeyFile, ReadsKeysWithEscapesCommentsAndBlankLines)
{
    std::vector<std::string> errors;
    const auto keys = Keys(
        "// comment\n\n#10 Envelope\r\n'%s' exists.\\nOverwrite?\nback\\\\slash\nTrailing\\s\n", &errors);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    EXPECT_EQ(keys, (std::vector<std::string>{"#10 Envelope", "'%s' exists.\nOverwrite?", "back\\slash",
                                              "Trailing "}));
}

TEST(KeyFile, BrokenFilesAreRefusedWithFileAndLine)
{
    struct Case {
        const char* contents;
        const char* expected;  // a part of the single error message
    };
    // Each broken file gives exactly one error, naming the file and the 1-based line, except "no
    // keys", which belongs to no line.
    const Case cases[] = {
        {"Cancel\nBack\n", "keys.txt:2: unsorted key \"Back\""},
        {"Back\nCancel\nCancel\n", "keys.txt:3: duplicate key \"Cancel\""},
        {"Back\nCaf\xc3\n", "keys.txt:2: invalid UTF-8"},
        {"Back\nCancel \n", "keys.txt:2: trailing blank"},
        {"Back\nCancel\\q\n", "keys.txt:2: unknown escape"},
        {"// only a comment\n", "no keys"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Keys(c.contents, &errors);
        ASSERT_EQ(errors.size(), 1u) << c.contents;
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
}

TEST(KeyFile, KeysDifferingOnlyInCaseMayBothStay)
{
    std::vector<std::string> errors;
    // The folded comparison calls these two equal, so the order check passes, while the duplicate
    // check compares exactly and keeps both.
    const auto keys = Keys("Original size\nOriginal Size\n", &errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(keys.size(), 2u);
}

TEST(LanguageFile, ReadsEntriesByKeyAndLeavesTheRestUntranslated)
{
    std::vector<std::optional<std::string>> texts;
    // Keys are matched exactly, a comment may sit between key and text, and a blank line may
    // separate entries. The split literal keeps 'e' out of the \x9f escape.
    const auto errors = TranslationProblems("// German sample\n"
                                            "key: %d of %d\n"
                                            "txt: %d von %d\n"
                                            "\n"
                                            "key: Original Size\n"
                                            "// a comment between key and text is allowed\n"
                                            "txt: Originalgr\xc3\xb6\xc3\x9f"
                                            "e\n"
                                            "key: Step %d of %d\n"
                                            "txt: Schritt %d von %d\\nweiter\n",
                                            &texts);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    ASSERT_EQ(texts.size(), kSampleKeys.size());
    EXPECT_EQ(texts[0], "%d von %d");
    EXPECT_FALSE(texts[1].has_value());
    // Texts are stored at the index of their key in kSampleKeys: "Original Size" fills index 3 and
    // leaves index 2 empty.
    EXPECT_FALSE(texts[2].has_value());  // "Original size" is another key
    EXPECT_EQ(texts[3], "Originalgr\xc3\xb6\xc3\x9f"
                        "e");
    EXPECT_EQ(texts[5], "Schritt %d von %d\nweiter");
}

TEST(LanguageFile, BrokenEntriesAreRefusedWithFileAndLine)
{
    struct Case {
        const char* contents;
        const char* expected;
    };
    // Placeholder errors list the text's tokens and the key's. "cancel" is unknown because keys
    // are matched with their letter case. A key followed by another key is reported at the first
    // key's line. So is a key at the end of the file.
    const Case cases[] = {
        {"key: Step %d of %d\ntxt: Schritt %d\n", "xx.txt:2: placeholders %d differ from the key's %d %d"},
        {"key: %d of %d\ntxt: %s von %d\n", "xx.txt:2: placeholders %s %d"},
        {"key: Cancel\ntxt: Abbrechen 100%\n", "xx.txt:2: placeholders %"},
        {"key: Save As\ntxt: Sichern\nkey: Cancel\ntxt: Abbrechen\n", "xx.txt:3: unsorted key \"Cancel\""},
        {"key: Cancel\ntxt: A\nkey: Cancel\ntxt: B\n", "xx.txt:3: duplicate key \"Cancel\""},
        {"key: cancel\ntxt: Abbrechen\n", "xx.txt:1: unknown key \"cancel\""},
        {"key: Cancel\ntxt: Abbr\xe9"
         "chen\n",
         "xx.txt:2: invalid UTF-8"},
        {"key: Cancel\nkey: Save As\ntxt: x\n", "xx.txt:1: key without a \"txt: \" line"},
        {"txt: Abbrechen\n", "xx.txt:1: \"txt: \" line without"},
        {"key: Cancel\ntxt: \n", "xx.txt:2: empty text"},
        {"Cancel = Abbrechen\n", "xx.txt:1: line starts with neither"},
        {"key: Cancel\n", "xx.txt:1: key without a \"txt: \" line"},
    };
    for (const Case& c : cases) {
        const auto errors = TranslationProblems(c.contents);
        ASSERT_EQ(errors.size(), 1u) << c.contents << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    }
}

// A small table in the compiled layout, with the cases the real data may not
// have: an untranslated key, and two keys equal but for letter case.
TEST(Lookup, FindsKeysAndFallsBackToTheTablesSpelling)
{
    // The keys are in CompareKeys order, and texts runs in parallel, with nullptr for an
    // untranslated key.
    const char* const keys[] = {"%d of %d", "Cancel", "Original size", "Original Size", "Save As"};
    const char* const texts[] = {"%d von %d", nullptr, "klein", "GROSS", "Speichern unter"};
    const std::size_t count = std::size(keys);
    auto lookup = [&](const char* key) {
        // The result is copied into a string so that the texts, and not the pointers, are
        // compared.
        return std::string(vex::lang::LookupTranslation(keys, texts, count, key));
    };

    EXPECT_EQ(lookup("%d of %d"), "%d von %d");
    EXPECT_EQ(lookup("save as"), "Speichern unter");  // any letter case
    EXPECT_EQ(lookup("CANCEL"), "Cancel");            // untranslated: the table's spelling
    EXPECT_EQ(lookup("Original size"), "klein");      // the exact key wins ...
    EXPECT_EQ(lookup("Original Size"), "GROSS");      // ... on either side
    // With no exact match among keys equal under folding, the first of them in the table wins.
    EXPECT_EQ(lookup("ORIGINAL SIZE"), "klein");      // no exact key: the first of the two
    EXPECT_EQ(lookup("Save"), "Save");                // a prefix of a key is not that key
    EXPECT_EQ(lookup("Zoom"), "Zoom");                // beyond the last key
    EXPECT_EQ(lookup(""), "");                        // before the first key

    const char* unknown = "Not a key";
    // EXPECT_EQ on two const char* compares addresses, so an unknown key must come back as the
    // very pointer passed in.
    EXPECT_EQ(vex::lang::LookupTranslation(keys, texts, count, unknown), unknown);  // the caller's pointer
    EXPECT_EQ(vex::lang::LookupTranslation(keys, texts, 0, unknown), unknown);      // an empty table
}

// The checked-in files obey every rule, so a bad edit fails here as well as
// in the build.
TEST(TextFiles, KeyListAndEveryLanguageFileAreClean)
{
    std::string contents;
    ASSERT_TRUE(vex::lang::ReadWholeFile((TextFolder() / "keys.txt").string(), contents));
    std::vector<std::string> errors;
    const auto keys = Keys(contents, &errors);
    EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    // The key file must have as many keys as the compiled tables.
    EXPECT_EQ(keys.size(), kKeyCount);

    // Index 0 is skipped. Row 0 of the compiled tables holds the keys themselves, as the later
    // tests use it. A language without a file is passed over.
    for (std::size_t language = 1; language < kLanguageCount; ++language) {
        const fs::path path = TextFolder() / (std::string(kLanguages[language].code) + ".txt");
        if (!fs::exists(path))
            continue;
        ASSERT_TRUE(vex::lang::ReadWholeFile(path.string(), contents)) << path;
        std::vector<std::optional<std::string>> texts;
        // errors is reused for every file, so it is emptied to leave only this file's problems in
        // the message.
        errors.clear();
        EXPECT_TRUE(vex::lang::ReadTranslations(contents, path.string(), keys, texts, errors))
            << testing::PrintToString(errors);
    }
}

// Every file in the folder is a known language, so a misnamed file (read by
// nobody) cannot hide translations.
TEST(TextFiles, EveryFileNamesAKnownLanguage)
{
    // "keys" is accepted for keys.txt. Only .txt files are checked below.
    std::set<std::string> known = {"keys"};
    for (const auto& entry : kLanguages)
        known.insert(entry.code);
    for (const auto& file : fs::directory_iterator(TextFolder())) {
        if (file.path().extension() == ".txt") {
            EXPECT_TRUE(known.count(file.path().stem().string())) << file.path();
        }
    }
}

TEST(CompiledTables, KeysAreSortedUniqueAndComplete)
{
    // Row 0 of the compiled tables is the key list. The count must be above 300, so a nearly empty
    // table cannot pass.
    const char* const* keys = kTranslationRows[0];
    ASSERT_GT(kKeyCount, 300u);
    std::set<std::string> seen;
    for (std::size_t k = 0; k < kKeyCount; ++k) {
        ASSERT_NE(keys[k], nullptr) << k;
        EXPECT_TRUE(vex::lang::IsValidUtf8(keys[k])) << k;
        // The set compares exactly, so case-only twins count as unique. The order check below
        // allows 0 for the same reason.
        EXPECT_TRUE(seen.insert(keys[k]).second) << keys[k];
        if (k > 0) {
            EXPECT_LE(CompareKeys(keys[k - 1], keys[k]), 0) << keys[k];
        }
    }
}

TEST(CompiledTables, TranslationsKeepTheirKeysPlaceholders)
{
    for (std::size_t language = 1; language < kLanguageCount; ++language) {
        for (std::size_t k = 0; k < kKeyCount; ++k) {
            // nullptr marks a key that this language leaves untranslated, and it is skipped.
            const char* text = kTranslationRows[language][k];
            if (text == nullptr)
                continue;
            EXPECT_TRUE(vex::lang::IsValidUtf8(text)) << kLanguages[language].code << ": " << text;
            // The placeholders are compared as ordered lists, so a translation must keep their
            // order as well as their kinds.
            EXPECT_EQ(FindPlaceholders(text), FindPlaceholders(kTranslationRows[0][k]))
                << kLanguages[language].code << ": " << text;
        }
    }
}

TEST(CompiledTables, TheTextsTheProgramNamesAreKeys)
{
    // Texts whose exact spelling other code relies on, including the
    // misspelling users have always seen.
    const char* const expected[] = {
        "#10 Envelope",
        "%d of %d",
        "Cancel",
        "Original size",
        "Original Size",
        "The image has been resized succesfully.",
        "Unable to create the file '%s'.",
        "Are you sure you want to abort?",
        "Resized",
        "Progress",
        "Your current regional setting does not seem capable of displaying text in this language.\n"
        "Are you sure you want to select %s?\n\nIf you choose Yes, it will be effective the next time "
        "the program is run.",
    };
    // The set is built from the compiled key row, so each name must match a key exactly, letter
    // case included.
    std::set<std::string> keys(kTranslationRows[0], kTranslationRows[0] + kKeyCount);
    for (const char* key : expected)
        EXPECT_TRUE(keys.count(key)) << key;
}

}  // namespace
