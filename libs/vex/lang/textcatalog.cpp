/*
 * Parses and checks the interface text files: keys.txt as a list of escaped keys, and each
 * language file as key/txt line pairs matched against that list. Both readers split the contents
 * into lines and skip blank and comment lines. Each written text becomes bytes through Unescape,
 * and every problem goes to an ErrorSink, which prefixes the file name and a one-based line
 * number. Keys are ordered by CompareKeys, which both the readers and the runtime
 * LookupTranslation depend on, so the key list must be read before any language file is checked
 * against it.
 */
#include "vex/lang/textcatalog.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace vex::lang {

namespace {

// Lower-cases only the ASCII capitals and passes every other byte through, UTF-8 bytes included,
// so the key order depends on no locale setting.
unsigned char FoldAsciiCase(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // For example, 'Q' (0x51) becomes 0x71 'q', while 0xC3 stays 0xC3.
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Splits file contents into lines, dropping a carriage return before a line
// feed so files edited on any system read the same.
std::vector<std::string_view> SplitLines(std::string_view contents)
{
    // The views point into `contents`, so the caller's buffer must outlive the returned lines.
    std::vector<std::string_view> lines;
    while (!contents.empty()) {
        const std::size_t end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        // A last line without a line feed is kept. A final line feed empties `contents`, so no
        // empty line is added: "a\r\nb\n" gives "a" and "b".
        if (end == std::string_view::npos)
            break;
        contents.remove_prefix(end + 1);
    }
    return lines;
}

bool IsIgnoredLine(std::string_view line)
{
    // A comment must start at the first byte. A line holding only spaces is not empty, so it is
    // not ignored.
    return line.empty() || line.starts_with("//");
}

// Counts only the messages it adds itself, so Clean judges this file alone even when `errors`
// already holds messages from other files.
class ErrorSink {
public:
    ErrorSink(std::string_view fileName, std::vector<std::string>& errors)
        : fileName_(fileName), errors_(errors)
    {}

    void Add(std::size_t lineIndex, const std::string& message)
    {
        std::ostringstream text;
        text << fileName_ << ':' << (lineIndex + 1) << ": " << message;
        errors_.push_back(text.str());
        ++count_;
    }
    bool Clean() const { return count_ == 0; }

private:
    std::string_view fileName_;
    // Held by reference: the sink must not outlive the caller's vector.
    std::vector<std::string>& errors_;
    int count_ = 0;
};

// Turns the written form of a text into its bytes. Raw trailing blanks are
// refused because editors strip or add them silently; \s states one on purpose.
bool Unescape(std::string_view written, std::string& text, std::string& problem)
{
    text.clear();
    // Checked on the written form before escapes are decoded, so "abc\s" passes while "abc "
    // fails.
    if (!written.empty() && (written.back() == ' ' || written.back() == '\t')) {
        problem = "trailing blank (write a wanted final space as \\s)";
        return false;
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\\') {
            text += written[i];
            continue;
        }
        if (i + 1 == written.size()) {
            problem = "backslash at the end of the line";
            return false;
        }
        // The pre-increment consumes the escape letter, so "a\tb" yields 'a', a tab and 'b'.
        switch (written[++i]) {
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 's':
            text += ' ';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            problem = std::string("unknown escape \\") + written[i];
            return false;
        }
    }
    // A "key: " or "txt: " line with nothing after its prefix ends up here.
    if (text.empty()) {
        problem = "empty text";
        return false;
    }
    // Checked on the decoded bytes, after escapes have been turned into their characters.
    if (!IsValidUtf8(text)) {
        problem = "invalid UTF-8";
        return false;
    }
    return true;
}

// Only line feeds are written back as \n, which keeps each error message on one line.
std::string Quoted(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\n')
            quoted += "\\n";
        else
            quoted += c;
    }
    return quoted + "\"";
}

std::string JoinPlaceholders(const std::vector<std::string>& list)
{
    // "none" names an empty list in the placeholder mismatch message.
    if (list.empty())
        return "none";
    std::string joined;
    for (const std::string& item : list) {
        if (!joined.empty())
            joined += ' ';
        joined += item;
    }
    return joined;
}

// Index of `key` among the sorted keys, comparing exactly; -1 when absent.
long FindExactKey(const std::vector<std::string>& keys, std::string_view key)
{
    std::size_t low = 0;
    std::size_t high = keys.size();
    // Lower bound: `low` ends at the first key not below `key` in CompareKeys order.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (CompareKeys(keys[middle], key) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // Keys equal but for letter case sit next to each other.
    for (std::size_t i = low; i < keys.size() && CompareKeys(keys[i], key) == 0; ++i) {
        // Exact byte comparison picks the spelling. When only case variants exist, the result is
        // -1.
        if (keys[i] == key)
            return static_cast<long>(i);
    }
    return -1;
}

}  // namespace

// Examples: "Open" and "open" give 0, "ab" against "abc" gives -1, and "B" against "a" gives 1
// because 'b' (0x62) is above 'a'.
int CompareKeys(std::string_view a, std::string_view b)
{
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        const unsigned char ca = FoldAsciiCase(a[i]);
        const unsigned char cb = FoldAsciiCase(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool IsValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is invalid.
        if (i + length > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds its low six bits to the code point.
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by sequence length. Entries 0 and 1 are never read, because length is 2 to 4
        // here.
        static constexpr std::uint32_t kSmallestOfLength[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below 0x80, so the overlong form is rejected. ED A0 80 decodes to
        // 0xD800, a surrogate, and is rejected as well.
        if (code < kSmallestOfLength[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::vector<std::string> FindPlaceholders(std::string_view text)
{
    static constexpr std::string_view kFlags = "-+ #0";
    static constexpr std::string_view kConversions = "diouxXeEfFgGaAcsp";
    std::vector<std::string> found;
    std::size_t i = 0;
    while ((i = text.find('%', i)) != std::string_view::npos) {
        std::size_t end = i + 1;
        // A doubled percent sign is recorded as "%%", so a translation must keep it too.
        if (end < text.size() && text[end] == '%') {
            found.emplace_back("%%");
            i = end + 1;
            continue;
        }
        auto skipWhile = [&](auto predicate) {
            while (end < text.size() && predicate(text[end]))
                ++end;
        };
        auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
        // The parts are read in printf order: flags, width, precision, length modifiers, then the
        // conversion. "%-08.2lf" takes "-0", "8", ".2", "l" and 'f', and is recorded whole.
        skipWhile([&](char c) { return kFlags.find(c) != std::string_view::npos; });
        skipWhile([&](char c) { return isDigit(c) || c == '*'; });
        if (end < text.size() && text[end] == '.') {
            ++end;
            skipWhile([&](char c) { return isDigit(c) || c == '*'; });
        }
        skipWhile([](char c) {
            return c == 'h' || c == 'l' || c == 'L' || c == 'z' || c == 'j' || c == 't' || c == 'q';
        });
        if (end < text.size() && kConversions.find(text[end]) != std::string_view::npos) {
            found.emplace_back(text.substr(i, end + 1 - i));
            i = end + 1;
        } else {
            // A percent sign that starts no conversion still matters: printf
            // would misread it, so it must stay the same in a translation.
            found.emplace_back("%");
            // Scanning restarts just after the lone percent sign, so "100% sure" records a single
            // "%".
            i = i + 1;
        }
    }
    return found;
}

const char* LookupTranslation(const char* const* keys, const char* const* texts, std::size_t count,
                              const char* key)
{
    const std::string_view wanted = key;
    std::size_t low = 0;
    std::size_t high = count;
    // Lower bound over the table, like FindExactKey but on raw arrays.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (CompareKeys(keys[middle], wanted) < 0)
            low = middle + 1;
        else
            high = middle;
    }
    // When no key matches even ignoring case, the caller's own pointer is returned.
    if (low == count || CompareKeys(keys[low], wanted) != 0)
        return key;
    // Defaults to the first case variant when none is spelled exactly like `key`.
    std::size_t found = low;
    for (std::size_t i = low; i < count && CompareKeys(keys[i], wanted) == 0; ++i) {
        if (wanted == keys[i]) {
            found = i;
            break;
        }
    }
    // An untranslated entry falls back to the table's spelling of the key.
    return texts[found] != nullptr ? texts[found] : keys[found];
}

bool ReadKeyList(std::string_view contents, std::string_view fileName, std::vector<std::string>& keys,
                 std::vector<std::string>& errors)
{
    ErrorSink sink(fileName, errors);
    keys.clear();
    // `seen` compares bytes exactly, so keys differing only in case are not duplicates.
    // CompareKeys rates them equal, so their order is not reported either.
    std::set<std::string> seen;
    const std::vector<std::string_view> lines = SplitLines(contents);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (IsIgnoredLine(lines[n]))
            continue;
        std::string key;
        std::string problem;
        if (!Unescape(lines[n], key, problem)) {
            sink.Add(n, problem);
            continue;
        }
        if (!seen.insert(key).second) {
            sink.Add(n, "duplicate key " + Quoted(key));
            continue;
        }
        // An unsorted key is still appended, so later keys are compared with it.
        if (!keys.empty() && CompareKeys(keys.back(), key) > 0)
            sink.Add(n, "unsorted key " + Quoted(key) + " must come before " + Quoted(keys.back()));
        keys.push_back(std::move(key));
    }
    if (keys.empty())
        sink.Add(0, "no keys");
    // False on any problem. `keys` still holds every key that decoded and was not a duplicate.
    return sink.Clean();
}

bool ReadTranslations(std::string_view contents, std::string_view fileName,
                      const std::vector<std::string>& keys, std::vector<std::optional<std::string>>& texts,
                      std::vector<std::string>& errors)
{
    static constexpr std::string_view kKeyPrefix = "key: ";
    static constexpr std::string_view kTextPrefix = "txt: ";
    ErrorSink sink(fileName, errors);
    texts.assign(keys.size(), std::nullopt);
    // The index of the last accepted translation. Order is checked only against accepted entries.
    long previousIndex = -1;
    long pendingKey = -2;  // -2: no key waiting for its text; -1: a bad key is waiting
    std::size_t pendingLine = 0;

    const std::vector<std::string_view> lines = SplitLines(contents);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = lines[n];
        if (IsIgnoredLine(line))
            continue;
        std::string text;
        std::string problem;
        if (line.starts_with(kKeyPrefix)) {
            // A second key line while one is pending reports the earlier key, at that key's own
            // line.
            if (pendingKey != -2)
                sink.Add(pendingLine, "key without a \"txt: \" line");
            // Set to -1 before any check, so a rejected key still takes its txt line without a
            // second report.
            pendingKey = -1;
            pendingLine = n;
            if (!Unescape(line.substr(kKeyPrefix.size()), text, problem)) {
                sink.Add(n, problem);
                continue;
            }
            const long index = FindExactKey(keys, text);
            if (index < 0) {
                sink.Add(n, "unknown key " + Quoted(text) + " (keys must match keys.txt exactly)");
            } else if (texts[index].has_value() || index == previousIndex) {
                sink.Add(n, "duplicate key " + Quoted(text));
            } else if (index < previousIndex) {
                sink.Add(n, "unsorted key " + Quoted(text) + " (keep the order of keys.txt)");
            } else {
                pendingKey = index;
            }
        } else if (line.starts_with(kTextPrefix)) {
            if (pendingKey == -2) {
                sink.Add(n, "\"txt: \" line without a \"key: \" line before it");
                continue;
            }
            const long index = pendingKey;
            // Cleared before decoding, so a txt line that fails still ends its key's pair.
            pendingKey = -2;
            if (!Unescape(line.substr(kTextPrefix.size()), text, problem)) {
                sink.Add(n, problem);
                continue;
            }
            if (index < 0)
                continue;  // the key was already reported
            const std::vector<std::string> wanted = FindPlaceholders(keys[index]);
            const std::vector<std::string> given = FindPlaceholders(text);
            // Sequences are compared in order, so "%s %d" against "%d %s" fails even though both
            // contain the same conversions.
            if (wanted != given) {
                sink.Add(n, "placeholders " + JoinPlaceholders(given) + " differ from the key's " +
                                JoinPlaceholders(wanted));
                continue;
            }
            texts[index] = std::move(text);
            previousIndex = index;
        } else {
            sink.Add(n, "line starts with neither \"key: \" nor \"txt: \" nor \"//\"");
        }
    }
    // The last key line of the file had no txt line after it.
    if (pendingKey != -2)
        sink.Add(pendingLine, "key without a \"txt: \" line");
    return sink.Clean();
}

bool ReadWholeFile(const std::string& path, std::string& contents)
{
    // Binary mode keeps every byte, carriage returns included. SplitLines then drops a carriage
    // return that ends a line.
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    contents.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Reaching the end of the file is expected. Only badbit, a read error, counts as failure.
    return !file.bad();
}

}  // namespace vex::lang
