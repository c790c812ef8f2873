#pragma once
// The library's own 8-bit text type and its helpers.
//
// `string` holds bytes; the project stores UTF-8 in it. Case folding touches
// only the ASCII letters and a character is one byte. Number texts never
// depend on the C locale. Operations that return a string return a new one
// and leave the receiver unchanged, except Split.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <type_traits>

class wxString;

namespace vex {

// ---- NUL-terminated texts ----

// Length of a text; null gives 0.
std::size_t StrLen(const char* text);
// -1, 0 or 1; null and "" are equal and sort before any other text.
int StrCompare(const char* a, const char* b);
// Whether n bytes of both texts are equal, exactly or with A-Z folded to a-z.
bool MatchN(const char* a, const char* b, std::size_t n, bool exact);
// Reads an optionally signed decimal number at the cursor after spaces and
// tabs and leaves the cursor on the first byte after the digits. No digits
// give 0; values beyond the int32 range saturate.
std::int32_t ParseInt(const char*& cursor);
// Decodes one UTF-8 sequence at the cursor and advances past it; -1 on a
// malformed sequence. A truncated sequence leaves the cursor on the NUL.
std::int32_t Utf8Decode(const char*& cursor);
bool IsValidUtf8(const char* text);

// The 32-bit byte hash; the empty input hashes to 0.
std::uint32_t HashBytes(const void* bytes, std::size_t length);
// One step of building a combined hash: rotr32(HashBytes(bytes) ^ h, 21) + 666.
std::uint32_t CombineHash(std::uint32_t h, const void* bytes, std::size_t length);

class string;

// One argument of string::Format, converted from a number or a text. Any
// other type is a compile error.
class FormatArg {
public:
    enum class Kind { kSigned, kUnsigned, kDouble, kText };

    template <std::integral T>
    FormatArg(T value)  // NOLINT: implicit on purpose, Format converts its arguments
    {
        if constexpr (std::is_signed_v<T>) {
            kind_ = Kind::kSigned;
            signed_ = value;
        } else {
            kind_ = Kind::kUnsigned;
            unsigned_ = value;
        }
    }
    template <std::floating_point T>
    FormatArg(T value) : kind_(Kind::kDouble), double_(static_cast<double>(value))
    {}
    FormatArg(const char* text) : kind_(Kind::kText), text_(text) {}
    FormatArg(const string& text);

    Kind kind() const { return kind_; }
    std::int64_t AsSigned() const { return signed_; }
    std::uint64_t AsUnsigned() const { return unsigned_; }
    double AsDouble() const { return double_; }
    const char* AsText() const { return text_; }

private:
    Kind kind_;
    union {
        std::int64_t signed_;
        std::uint64_t unsigned_;
        double double_;
        const char* text_;
    };
};

// ---- the string ----

class string {
public:
    // Length argument meaning "up to the NUL".
    static constexpr int kWhole = 0x7fffffff;

    string();
    string(const string& other);
    string(string&& other) noexcept;
    // The first `length` bytes of text (kWhole: up to the NUL; null: empty).
    string(const char* text, int length = kWhole);
    ~string();

    string& operator=(const string& other);
    string& operator=(string&& other) noexcept;
    string& operator=(const char* text)
    {
        Assign(text);
        return *this;
    }

    // Never null: an empty string reads as "".
    const char* c_str() const { return buffer_ ? buffer_ : ""; }
    int Length() const;
    bool IsEmpty() const { return buffer_ == nullptr || buffer_[0] == 0; }
    std::uint32_t Capacity() const { return capacity_; }

    // Makes room for a text of n bytes plus its NUL; the capacity becomes the
    // smallest multiple of 256 above n. False when memory runs out (unchanged).
    bool Reserve(std::uint32_t n);

    void Assign(const char* text);
    void AssignInt(std::int32_t value);

    bool operator==(const char* text) const { return StrCompare(c_str(), text) == 0; }
    bool operator==(const string& other) const { return StrCompare(c_str(), other.c_str()) == 0; }
    bool operator!=(const string& other) const { return !(*this == other); }

    // Address of the byte at index (no bounds test).
    char* operator[](int index) { return buffer_ + index; }
    const char* operator[](int index) const { return c_str() + index; }

    // -1, 0 or 1 against text with ASCII case folded.
    int CompareNoCase(const char* text) const;

    void Append(const char* text);
    void Append(const string& text) { Append(text.c_str()); }
    void AppendChar(char c);
    void AppendInt(std::int32_t value);
    // Appends a code point below 0x80000000 as UTF-8; returns the number of
    // bytes appended (0 for a value out of range).
    int AppendUtf8(std::uint32_t codePoint);

    // Hexadecimal digits without leading zeros, at least one.
    static string Hex(std::uint64_t value, bool upperCase);
    // A number text under a spec of the form [+|++][I][.m][.M]: I minimum
    // integer digits (1), m minimum and M maximum decimals (0 and 5); "+"
    // signs results above 0, "++" results of 0 and above. With M = 0 the
    // value is rounded half away from zero to an int32 (saturating).
    static string FromDouble(double value, const char* spec = nullptr);

    // Index of the first occurrence of text at or after start, else -1.
    int Find(const char* text, int start = 0, bool exact = true) const;
    // Index of byte c at or after start, else -1; the NUL is found at the length.
    int FindChar(char c, int start = 0) const;
    bool ContainsChar(char c, bool exact = true) const;
    // Number of bytes from start that all occur in set.
    int SpanIncluding(const char* set, int start = 0) const;
    // Number of bytes at the end that all occur in set.
    int TrailingSpan(const char* set) const;

    string Left(int n) const;
    string Right(int n) const;
    string Mid(int start, int count) const;
    string ChopLeft(int n) const;
    string ChopRight(int n) const;
    string TrimLeft(const char* set) const;
    string TrimRight(const char* set) const;
    // Without leading and trailing spaces and tabs.
    string Trim() const;
    string Upper() const;
    string Lower() const;
    string Reversed() const;
    // Pads to width with pad repeated cyclically; a longer text is cut to its
    // last (PadLeft) or first (PadRight) width bytes only when cut is set.
    string PadLeft(const char* pad, int width, bool cut) const;
    string PadRight(const char* pad, int width, bool cut) const;
    // Replaces every match of find, scanning left to right; a null
    // replacement deletes the matches.
    string Replace(const char* find, const char* replacement, bool exact = true) const;

    // Split flags: a doubled delimiter stands for itself; the result is the
    // part before the split (the receiver keeps the part after it).
    static constexpr int kSplitDoubledIsLiteral = 1;
    static constexpr int kSplitTakeFront = 2;
    // Splits at the first delimiter outside brackets (brackets holds
    // opening/closing pairs). Without kSplitTakeFront the receiver keeps the
    // front and the rest is returned. Without a split point the result is
    // "" and the receiver is unchanged.
    string Split(const char* delimiters, const char* brackets = nullptr, int flags = 0);

    // Positional formatting: "%<n>[:<fmt>]<letter>" takes argument n (no
    // digits: 0). Letters: c one byte, f FromDouble with <fmt>, h upper-
    // case hex padded with zeros to the width in <fmt>, i decimal, s text.
    // "%%" is "%". A placeholder whose argument is missing or of the wrong
    // kind becomes "<?>"; a placeholder with an unknown letter stays as it is.
    template <class... Args> static string Format(const char* format, const Args&... args)
    {
        const FormatArg converted[] = {FormatArg(args)..., FormatArg(0)};
        return FormatArgs(format, converted, sizeof...(Args));
    }
    static string FormatArgs(const char* format, const FormatArg* args, std::size_t count);

private:
    char* buffer_ = nullptr;
    std::uint32_t capacity_ = 0;
};

string operator+(const string& a, const string& b);
string operator+(const char* a, const string& b);
string operator+(const string& a, const char* b);

// Conversions to and from the toolkit's strings (always UTF-8).
wxString ToWxString(const string& text);
string FromWxString(const wxString& text);

// ---- an array of strings ----

class StringArray {
public:
    StringArray() = default;
    ~StringArray();
    StringArray(const StringArray&) = delete;
    StringArray& operator=(const StringArray&) = delete;

    std::uint32_t Count() const { return count_; }
    std::uint32_t Capacity() const { return capacity_; }
    // No bounds test: index must be below Count().
    string& operator[](std::uint32_t index) { return items_[index]; }
    const string& operator[](std::uint32_t index) const { return items_[index]; }
    string* begin() { return items_; }
    string* end() { return items_ + count_; }
    const string* begin() const { return items_; }
    const string* end() const { return items_ + count_; }

    // Room for n entries (multiples of 256). False when memory runs out.
    bool Reserve(std::uint32_t n);
    // Appends n empty strings. False when memory runs out (unchanged).
    bool AddEmpty(std::uint32_t n);
    // Appends a copy of text; returns the new entry, or null when memory ran out.
    string* Add(const char* text);
    string* Append(const char* text) { return Add(text); }
    // Index of the first entry at or after start equal to text, else -1.
    int Find(const char* text, std::uint32_t start = 0, bool exact = true) const;
    // Index of an equal entry, else appends text and returns its index (-1 when memory ran out).
    int AddUnique(const char* text, bool exact = true);
    void RemoveAt(std::uint32_t index);
    void Clear();

private:
    string* items_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t capacity_ = 0;
};

}  // namespace vex
