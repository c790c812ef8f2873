/*
 * Handles text as NUL-terminated bytes. It provides free helpers for comparison, number parsing,
 * UTF-8 and hashing; the string class with its own growing block; decimal and hex number text; a
 * formatter with numbered placeholders; and StringArray, a growing array of strings in one raw
 * block. Reserve allocates a string's block in 256-byte steps and keeps a terminator after the
 * text, and Assign and Append leave the text unchanged when the room cannot be had. Searching,
 * case folding and trimming work on bytes and fold only ASCII letters. FormatArgs reads
 * placeholders with ReadPlaceholder and turns each argument into text with ConvertArgument, which
 * reuses FromDouble and Hex.
 */
#include "vex/vexstring.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "vex/memory.h"

namespace vex {

namespace {

// Longest text a string holds; keeps every capacity within 32 bits.
constexpr std::size_t kMaxLength = 0xFFFFFE00u;

// Only A to Z are folded; every other byte, those above 0x7F included, passes unchanged.
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A null set matches nothing, and NUL is never a member even though strchr would find the set's
// terminator.
bool InSet(const char* set, char c)
{
    return set != nullptr && c != 0 && std::strchr(set, c) != nullptr;
}

// Saturates sizes above INT_MAX so that lengths can be returned as int.
int ClampLength(std::size_t n)
{
    return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// Decimal text of any 64-bit value, independent of the C locale.
std::string DecimalText(std::int64_t value)
{
    // 24 bytes hold the 20 digits of the largest 64-bit value plus a sign, so to_chars cannot run
    // out of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

std::string DecimalText(std::uint64_t value)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

}  // namespace

// ---- NUL-terminated texts ----

std::size_t StrLen(const char* text)
{
    // A null text has length 0.
    return text ? std::strlen(text) : 0;
}

// Null texts count as empty, and an empty text sorts before any other. Bytes are compared as
// signed char, so bytes of 0x80 and above sort below every ASCII byte and below the end of b; when
// a ends first, the longer b sorts after it.
int StrCompare(const char* a, const char* b)
{
    if (!a)
        a = "";
    if (!b)
        b = "";
    if (*a == 0)
        return *b == 0 ? 0 : -1;
    if (*b == 0)
        return 1;
    std::size_t i = 0;
    for (; a[i] != 0; ++i) {
        const auto ca = static_cast<signed char>(a[i]);
        const auto cb = static_cast<signed char>(b[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return b[i] == 0 ? 0 : -1;
}

// Compares exactly n bytes with no regard to NULs, so both ranges must hold n bytes; when exact is
// false, ASCII letters match regardless of case.
bool MatchN(const char* a, const char* b, std::size_t n, bool exact)
{
    if (exact)
        return std::memcmp(a, b, n) == 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// Skips spaces and tabs and an optional sign, then reads decimal digits and leaves cursor on the
// first byte that is not a digit; with no digits the result is 0.
std::int32_t ParseInt(const char*& cursor)
{
    while (*cursor == ' ' || *cursor == '\t')
        ++cursor;
    bool negative = false;
    if (*cursor == '-' || *cursor == '+') {
        negative = *cursor == '-';
        ++cursor;
    }
    // Accumulate the magnitude in 64 bits and stop growing it past the
    // int32 range, so long digit runs saturate instead of overflowing.
    std::int64_t magnitude = 0;
    // The limit is one above INT32_MAX, so -2147483648 is reached exactly; past the limit the
    // magnitude stops growing and stays below 10 x limit + 9, which fits 64 bits. 99999999999
    // returns INT32_MAX and -99999999999 returns INT32_MIN.
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    while (*cursor >= '0' && *cursor <= '9') {
        if (magnitude <= kLimit)
            magnitude = magnitude * 10 + (*cursor - '0');
        ++cursor;
    }
    if (negative)
        return static_cast<std::int32_t>(std::max(-magnitude, std::int64_t{INT32_MIN}));
    return static_cast<std::int32_t>(std::min(magnitude, std::int64_t{INT32_MAX}));
}

// Decodes one sequence and moves cursor past it; the count of leading 1 bits in the lead byte
// gives the length. A stray continuation byte, or a lead of 0xFE or 0xFF, gives -1 after one byte.
std::int32_t Utf8Decode(const char*& cursor)
{
    const auto lead = static_cast<unsigned char>(*cursor++);
    if (lead < 0x80)
        return lead;
    const int length = std::countl_one(lead);
    if (length < 2 || length > 6)
        return -1;
    // Example: C3 A9 has length 2; the low 5 bits of C3 give 3, then 3 x 64 + 0x29 = 0xE9.
    std::uint32_t value = lead & ((1u << (8 - length)) - 1);
    for (int i = 1; i < length; ++i) {
        const auto c = static_cast<unsigned char>(*cursor++);
        value = value * 64 + (c & 63);
        // A byte that is not a continuation ends the sequence with -1 and the cursor stays after
        // it, except after a NUL.
        if ((c & 0xC0) != 0x80) {
            if (c == 0)
                --cursor;  // let the caller see the end of the text
            return -1;
        }
    }
    return static_cast<std::int32_t>(value);
}

// A null text counts as valid; the check stops at the first byte that fails to decode.
bool IsValidUtf8(const char* text)
{
    if (!text)
        return true;
    while (*text != 0) {
        if (Utf8Decode(text) < 0)
            return false;
    }
    return true;
}

// Seeds the hash with the length and mixes the bytes in four at a time as little-endian words,
// then one at a time for the last 0 to 3 bytes; s keeps a running sum of the mixed values. The
// result does not depend on the host's byte order.
std::uint32_t HashBytes(const void* bytes, std::size_t length)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::uint32_t h = static_cast<std::uint32_t>(length);
    std::uint32_t s = 0;
    auto step = [&](std::uint32_t v) {
        const std::uint32_t t = (v - s) ^ h;
        s += v;
        h = std::rotl(t, static_cast<int>((t + 19) & 31));
    };
    std::size_t i = 0;
    // i never passes length, so length - i cannot wrap.
    for (; length - i >= 4; i += 4) {
        step(std::uint32_t{p[i]} | std::uint32_t{p[i + 1]} << 8 | std::uint32_t{p[i + 2]} << 16 |
             std::uint32_t{p[i + 3]} << 24);
    }
    for (; i < length; ++i)
        step(p[i]);
    return h;
}

// Hashes the bytes on their own and folds the result into h, so a chain of calls can hash several
// pieces in turn.
std::uint32_t CombineHash(std::uint32_t h, const void* bytes, std::size_t length)
{
    return std::rotr(HashBytes(bytes, length) ^ h, 21) + 666u;
}

// ---- FormatArg ----

FormatArg::FormatArg(const string& text) : kind_(Kind::kText), text_(text.c_str()) {}

// ---- string: storage ----

string::string()
{
    // A new string already owns a 256-byte block that holds an empty text.
    Reserve(0);
}

// Copies only the text, so the copy gets a block sized for that text, not the other string's
// capacity.
string::string(const string& other) : string(other.c_str()) {}

// The source is left with no block, and StrLen reads its length as 0.
string::string(string&& other) noexcept : buffer_(other.buffer_), capacity_(other.capacity_)
{
    other.buffer_ = nullptr;
    other.capacity_ = 0;
}

// Copies at most length bytes and stops early at a NUL; a null text or a length of 0 or less gives
// an empty string.
string::string(const char* text, int length)
{
    const std::size_t n =
        (text == nullptr || length <= 0) ? 0 : strnlen(text, static_cast<std::size_t>(length));
    // A text that is too long, or a failed allocation, ends construction without copying anything.
    if (n > kMaxLength || !Reserve(static_cast<std::uint32_t>(n)))
        return;
    if (n > 0)
        std::memcpy(buffer_, text, n);
    buffer_[n] = 0;
}

string::~string()
{
    MemFree(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
}

string& string::operator=(const string& other)
{
    if (this != &other)
        Assign(other.c_str());
    return *this;
}

// Frees this string's block and takes the other's; the source is left with no block.
string& string::operator=(string&& other) noexcept
{
    if (this != &other) {
        MemFree(buffer_);
        buffer_ = std::exchange(other.buffer_, nullptr);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

int string::Length() const
{
    return ClampLength(StrLen(buffer_));
}

// Ensures room for n bytes plus the terminator and keeps the current text. Capacity grows in
// 256-byte steps: n = 0 and n = 255 both give 256, n = 256 gives 512. kMaxLength keeps n + 256
// within 32 bits.
bool string::Reserve(std::uint32_t n)
{
    // The 64-bit sum keeps n + 1 from wrapping when n is the largest 32-bit value.
    if (buffer_ && std::uint64_t{n} + 1 <= capacity_)
        return true;
    if (n > kMaxLength)
        return false;
    const std::uint32_t newCapacity = (n + 256u) & ~255u;
    auto* block = static_cast<char*>(MemAlloc(newCapacity));
    if (!block)
        return false;
    // The old text is copied with its terminator before the old block is freed; without an old
    // block the new one starts empty.
    if (buffer_)
        std::memcpy(block, buffer_, std::strlen(buffer_) + 1);
    else
        block[0] = 0;
    MemFree(buffer_);
    buffer_ = block;
    capacity_ = newCapacity;
    return true;
}

// A null text assigns the empty text.
void string::Assign(const char* text)
{
    // Assigning the string's own text does nothing.
    if (text == buffer_ && text != nullptr)
        return;
    const std::size_t n = StrLen(text);
    // A text inside our own block may move when the block grows: copy it first.
    if (text && buffer_ && text >= buffer_ && text < buffer_ + capacity_) {
        // A tail of its own text needs no new room: Assign(c_str() + 3) moves the rest, terminator
        // included, to the front, and memmove handles the overlap.
        std::memmove(buffer_, text, n + 1);
        return;
    }
    // A text that cannot be stored leaves the string unchanged.
    if (n > kMaxLength || !Reserve(static_cast<std::uint32_t>(n)))
        return;
    std::memcpy(buffer_, text ? text : "", n);
    buffer_[n] = 0;
}

void string::AssignInt(std::int32_t value)
{
    Assign(DecimalText(std::int64_t{value}).c_str());
}

// ---- string: comparing ----

int string::CompareNoCase(const char* text) const
{
    const char* self = c_str();
    // A null or empty text sorts before any non-empty string. Otherwise bytes are folded to
    // lower-case ASCII and compared as signed char, and a string that goes on after text ends
    // sorts after it.
    if (text == nullptr || *text == 0)
        return *self != 0 ? 1 : 0;
    if (*self == 0)
        return -1;
    std::size_t i = 0;
    for (; text[i] != 0; ++i) {
        const auto a = static_cast<signed char>(FoldAscii(self[i]));
        const auto b = static_cast<signed char>(FoldAscii(text[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return self[i] != 0 ? 1 : 0;
}

// ---- string: appending ----

void string::Append(const char* text)
{
    const std::size_t add = StrLen(text);
    if (add == 0)
        return;
    // A piece of this string's own text is copied first, because Reserve may free the block it
    // points into.
    if (buffer_ && text >= buffer_ && text < buffer_ + capacity_) {
        const string copy(text);
        Append(copy.c_str());
        return;
    }
    const std::size_t length = StrLen(buffer_);
    // Nothing is appended when the sum would pass kMaxLength or memory runs out; copying add + 1
    // bytes brings the terminator along.
    if (length + add > kMaxLength || !Reserve(static_cast<std::uint32_t>(length + add)))
        return;
    std::memcpy(buffer_ + length, text, add + 1);
}

void string::AppendChar(char c)
{
    const char text[2] = {c, 0};
    Append(text);
}

void string::AppendInt(std::int32_t value)
{
    Append(DecimalText(std::int64_t{value}).c_str());
}

// Encodes up to 31 bits in a UTF-8 scheme of up to 6 bytes and returns the number of bytes added;
// values of 0x80000000 and above, or a failed append, give 0.
int string::AppendUtf8(std::uint32_t codePoint)
{
    if (codePoint >= 0x80000000u)
        return 0;
    if (codePoint < 0x80) {
        AppendChar(static_cast<char>(codePoint));
        return 1;
    }
    const int highBit = 31 - std::countl_zero(codePoint);
    // Each continuation byte carries 6 bits and the lead fewer, so 5 bits per byte sets the
    // length: 0xE9 has its high bit at 7, giving (7 + 4) / 5 = 2 bytes, C3 A9; 0x800 has it at 11,
    // giving 3 bytes, E0 A0 80.
    const int count = (highBit + 4) / 5;
    char bytes[8] = {};
    // 0xFF00 >> count leaves count one bits at the top of the low byte, which is the lead marker:
    // C0 for 2 bytes, E0 for 3.
    bytes[0] = static_cast<char>(((0xFF00u >> count) & 0xFFu) | (codePoint >> (6 * (count - 1))));
    for (int i = 1; i < count; ++i)
        bytes[i] = static_cast<char>(0x80u | ((codePoint >> (6 * (count - 1 - i))) & 63u));
    const int before = Length();
    Append(bytes);
    return Length() - before;
}

// ---- string: numbers ----

string string::Hex(std::uint64_t value, bool upperCase)
{
    // 20 bytes hold the 16 hex digits of any 64-bit value and the terminator written after them;
    // to_chars gives lowercase digits without leading zeros.
    char digits[20];
    auto result = std::to_chars(digits, digits + sizeof digits, value, 16);
    *result.ptr = 0;
    if (upperCase) {
        for (char* p = digits; p != result.ptr; ++p)
            *p = UpperAscii(*p);
    }
    return string(digits);
}

namespace {

// The parsed form of a FromDouble spec, [+ or ++]I.m.M: the fewest integer digits, and the fewest
// and most decimals.
struct NumberSpec {
    int signMode = 0;     // 0 none, 1 "+" above zero, 2 "+" at zero and above
    int minInteger = 1;   // I
    int minDecimals = 0;  // m
    int maxDecimals = 5;  // M
};

// Digits in a spec number beyond this make no sense for a double.
constexpr int kMaxSpecNumber = 40;

NumberSpec ParseNumberSpec(const char* spec)
{
    NumberSpec result;
    if (!spec)
        return result;
    if (spec[0] == '+' && spec[1] == '+') {
        result.signMode = 2;
        spec += 2;
    } else if (spec[0] == '+') {
        result.signMode = 1;
        spec += 1;
    }
    bool given[3] = {false, false, false};
    int value[3] = {0, 0, 0};
    int index = 0;
    for (; *spec != 0; ++spec) {
        if (*spec >= '0' && *spec <= '9') {
            given[index] = true;
            value[index] = std::min(value[index] * 10 + (*spec - '0'), kMaxSpecNumber);
        } else if (*spec == '.') {
            if (++index == 3)
                break;
        }
    }
    if (given[0])
        result.minInteger = value[0];
    if (given[2]) {
        result.maxDecimals = value[2];
        if (given[1])
            result.minDecimals = value[1];
    } else if (given[1]) {
        result.maxDecimals = value[1];
    }
    // The most decimals never fall below the fewest.
    result.maxDecimals = std::max(result.maxDecimals, result.minDecimals);
    return result;
}

// signMode 1 marks only values above zero with +, signMode 2 marks zero as well; negatives get
// their minus elsewhere.
std::string SignPrefix(int signMode, bool above, bool zero)
{
    if ((signMode == 1 && above) || (signMode == 2 && (above || zero)))
        return "+";
    return "";
}

std::string IntegerNumberText(double value, const NumberSpec& spec)
{
    // Round half away from zero into the int32 range; out-of-range values saturate, NaN gives 0.
    std::int64_t rounded = 0;
    if (!std::isnan(value)) {
        const double shifted = std::trunc(value + (value < 0.0 ? -0.5 : 0.5));
        rounded = static_cast<std::int64_t>(std::clamp(shifted, double{INT32_MIN}, double{INT32_MAX}));
    }
    // The digits come from the magnitude and are padded with zeros up to minInteger: 7 under spec
    // 3.0 gives 007, and -2.5 rounds to -3.
    std::string digits =
        DecimalText(rounded < 0 ? static_cast<std::uint64_t>(-rounded) : static_cast<std::uint64_t>(rounded));
    if (static_cast<int>(digits.size()) < spec.minInteger)
        digits.insert(0, static_cast<std::size_t>(spec.minInteger) - digits.size(), '0');
    if (rounded < 0)
        return "-" + digits;
    return SignPrefix(spec.signMode, rounded > 0, rounded == 0) + digits;
}

// Fixed notation with exactly decimals digits after the point.
std::string FixedText(double value, int decimals)
{
    // A double may need about 310 integer digits; size the buffer by the request.
    std::string text(static_cast<std::size_t>(decimals) + 330, '\0');
    auto result =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

std::string DecimalNumberText(double value, const NumberSpec& spec)
{
    // NaN and infinities print as words and ignore the spec.
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Push halves away from zero before printing, and tiny values onto zero.
    double nudged = 0.0;
    // Example: 0.125 with M 2 becomes 0.1250000001 and prints as 0.13 rather than rounding to the
    // even 0.12.
    if (value > 1e-10)
        nudged = value + 1e-10;
    else if (value < -1e-10)
        nudged = value - 1e-10;

    // The minus is held apart while the integer digits are padded or trimmed, then put back in
    // front of any plus.
    std::string text = FixedText(nudged, spec.maxDecimals);
    const bool negative = !text.empty() && text[0] == '-';
    if (negative)
        text.erase(0, 1);

    std::size_t point = text.find('.');
    if (point == std::string::npos)
        point = text.size();
    // Pads the integer part to minInteger and strips zeros above it, so with I 0 the value 0.5
    // prints as .5 and with I 3 as 000.5.
    if (static_cast<int>(point) < spec.minInteger) {
        text.insert(0, static_cast<std::size_t>(spec.minInteger) - point, '0');
        point = static_cast<std::size_t>(spec.minInteger);
    }
    while (static_cast<int>(point) > spec.minInteger && text[0] == '0') {
        text.erase(0, 1);
        --point;
    }
    // Trailing zeros go down to minDecimals, and a point left with no decimals goes too: 2.0
    // prints as 2 under the default spec and as 2.00 under spec 1.2.4.
    if (point < text.size()) {
        std::size_t decimals = text.size() - point - 1;
        while (decimals > static_cast<std::size_t>(spec.minDecimals) && text.back() == '0') {
            text.pop_back();
            --decimals;
        }
        if (decimals == 0)
            text.pop_back();
    }
    text = SignPrefix(spec.signMode, nudged > 0.0, nudged == 0.0) + text;
    if (negative)
        text.insert(0, 1, '-');
    return text;
}

}  // namespace

// A spec whose most decimals is 0 takes the integer path, which saturates to the int32 range and
// prints NaN as 0; other specs print NaN and infinities as words. A null spec uses the defaults,
// at least one integer digit and up to 5 decimals, so 3.1 prints as 3.1.
string string::FromDouble(double value, const char* spec)
{
    const NumberSpec parsed = ParseNumberSpec(spec);
    const std::string text =
        parsed.maxDecimals == 0 ? IntegerNumberText(value, parsed) : DecimalNumberText(value, parsed);
    return string(text.c_str());
}

// ---- string: searching ----

int string::Find(const char* text, int start, bool exact) const
{
    // An empty or null text gives -1; a negative start searches from 0, and a start past the end
    // finds nothing.
    if (!buffer_ || text == nullptr || *text == 0)
        return -1;
    const std::size_t length = std::strlen(buffer_);
    const std::size_t needle = std::strlen(text);
    std::size_t from = start < 0 ? 0 : static_cast<std::size_t>(start);
    // Tries each start in turn with MatchN, so the first match wins, case-folded when exact is
    // false.
    for (; from + needle <= length; ++from) {
        if (MatchN(buffer_ + from, text, needle, exact))
            return static_cast<int>(from);
    }
    return -1;
}

int string::FindChar(char c, int start) const
{
    const char* text = c_str();
    const int length = Length();
    if (start < 0)
        start = 0;
    if (start > length)
        return -1;
    // Searching for NUL finds the terminator at the string's length, as strchr would.
    if (c == 0)
        return length;
    const char* found = std::strchr(text + start, c);
    return found ? static_cast<int>(found - text) : -1;
}

bool string::ContainsChar(char c, bool exact) const
{
    if (c == 0)
        return false;
    for (const char* p = c_str(); *p != 0; ++p) {
        if (exact ? *p == c : FoldAscii(*p) == FoldAscii(c))
            return true;
    }
    return false;
}

// Counts the bytes from start on that belong to set; a null set, or a start at or past the end,
// gives 0.
int string::SpanIncluding(const char* set, int start) const
{
    const int length = Length();
    if (start < 0)
        start = 0;
    if (start >= length)
        return 0;
    int n = 0;
    while (start + n < length && InSet(set, c_str()[start + n]))
        ++n;
    return n;
}

// Counts the bytes at the end of the string that belong to set.
int string::TrailingSpan(const char* set) const
{
    const int length = Length();
    int n = 0;
    while (n < length && InSet(set, c_str()[length - 1 - n]))
        ++n;
    return n;
}

// ---- string: pieces ----

string string::Left(int n) const
{
    if (n <= 0)
        return string();
    return string(c_str(), n);
}

string string::Right(int n) const
{
    const int length = Length();
    if (n <= 0)
        return string();
    // A count that reaches the whole length returns a copy of the whole string.
    if (n >= length)
        return *this;
    return string(c_str() + (length - n));
}

string string::Mid(int start, int count) const
{
    if (count <= 0)
        return string();
    // The bounds are worked out in 64 bits, so start + count cannot overflow, and are then clamped
    // to the text: Mid(-2, 5) on abcdef covers 0 to 3 and gives abc.
    const std::int64_t length = Length();
    const std::int64_t from = std::clamp<std::int64_t>(start, 0, length);
    const std::int64_t to = std::clamp<std::int64_t>(std::int64_t{start} + count, 0, length);
    if (to <= from)
        return string();
    return string(c_str() + from, static_cast<int>(to - from));
}

// Drops n bytes at the start; an n at or above the length gives an empty string, and a negative n
// gives the whole string.
string string::ChopLeft(int n) const
{
    return Right(Length() - n);
}

// Drops n bytes at the end, within the same limits as ChopLeft.
string string::ChopRight(int n) const
{
    return Left(Length() - n);
}

string string::TrimLeft(const char* set) const
{
    return string(c_str() + SpanIncluding(set, 0));
}

string string::TrimRight(const char* set) const
{
    return Left(Length() - TrailingSpan(set));
}

string string::Trim() const
{
    // Trims only spaces and tabs.
    return TrimLeft(" \t").TrimRight(" \t");
}

// Only ASCII letters change; every other byte is copied as it is.
string string::Upper() const
{
    string result(*this);
    for (char* p = result.buffer_; p && *p != 0; ++p)
        *p = UpperAscii(*p);
    return result;
}

string string::Lower() const
{
    string result(*this);
    for (char* p = result.buffer_; p && *p != 0; ++p)
        *p = FoldAscii(*p);
    return result;
}

// Reverses bytes, so multi-byte UTF-8 sequences come out with their bytes reversed.
string string::Reversed() const
{
    string result(*this);
    if (result.buffer_)
        std::reverse(result.buffer_, result.buffer_ + std::strlen(result.buffer_));
    return result;
}

namespace {

// Repeats pad from its first byte until count bytes are filled, so pad ab and count 5 give ababa;
// both callers check first that pad is not empty, since its length is a divisor.
std::string CycledPad(const char* pad, std::size_t count)
{
    const std::size_t padLength = std::strlen(pad);
    std::string result(count, ' ');
    for (std::size_t i = 0; i < count; ++i)
        result[i] = pad[i % padLength];
    return result;
}

}  // namespace

// Pads at the front up to width bytes; a null or empty pad leaves the string short. When the
// string is already as wide, cut keeps its last width bytes, and otherwise it is returned whole.
string string::PadLeft(const char* pad, int width, bool cut) const
{
    const int length = Length();
    if (width > length) {
        if (pad == nullptr || *pad == 0)
            return *this;
        const std::string padding = CycledPad(pad, static_cast<std::size_t>(width - length));
        return string(padding.c_str()) + *this;
    }
    return cut ? Right(width) : *this;
}

// Pads at the end; with cut, a wider string keeps its first width bytes.
string string::PadRight(const char* pad, int width, bool cut) const
{
    const int length = Length();
    if (width > length) {
        if (pad == nullptr || *pad == 0)
            return *this;
        const std::string padding = CycledPad(pad, static_cast<std::size_t>(width - length));
        return *this + padding.c_str();
    }
    return cut ? Left(width) : *this;
}

// Scans left to right and replaces matches that do not overlap: finding aa in aaa replaces the
// first two bytes and keeps the last. A null replacement deletes the matches.
string string::Replace(const char* find, const char* replacement, bool exact) const
{
    if (find == nullptr || *find == 0)
        return *this;
    const std::size_t findLength = std::strlen(find);
    const char* text = c_str();
    std::string result;
    std::size_t i = 0;
    const std::size_t length = std::strlen(text);
    while (i < length) {
        if (i + findLength <= length && MatchN(text + i, find, findLength, exact)) {
            if (replacement)
                result += replacement;
            i += findLength;
        } else {
            result += text[i++];
        }
    }
    return string(result.c_str());
}

// Cuts the string at the first delimiter outside brackets and drops that delimiter. brackets is
// read in pairs, entries 2k and 2k + 1, and either member opens a group that its partner closes,
// so a pair of equal bytes works as quotes. By default this string keeps the front and the back is
// returned, and kSplitTakeFront swaps the two. With no delimiter found, an empty string is
// returned and this string keeps its text, with doubled delimiters already collapsed.
string string::Split(const char* delimiters, const char* brackets, int flags)
{
    if (!buffer_)
        return string();
    char* text = buffer_;
    const std::size_t bracketCount = StrLen(brackets);
    int depth = 0;
    std::size_t pair = 0;
    std::size_t i = 0;
    bool found = false;
    for (; text[i] != 0; ++i) {
        const char c = text[i];
        if (InSet(delimiters, c)) {
            // A doubled delimiter collapses into one literal byte in the stored text itself and
            // does not end the front; continue then steps past the byte that stays.
            if ((flags & kSplitDoubledIsLiteral) && text[i + 1] == c) {
                // Keep one of the two as an ordinary byte.
                std::memmove(text + i + 1, text + i + 2, std::strlen(text + i + 2) + 1);
                continue;
            }
            if (depth == 0) {
                found = true;
                break;
            }
        }
        if (depth == 0) {
            // Outside a group any bracket byte opens one, and pair records which entry matched.
            if (const char* at = bracketCount ? std::strchr(brackets, c) : nullptr; at && c != 0) {
                depth = 1;
                pair = static_cast<std::size_t>(at - brackets);
            }
        } else {
            // Inside a group, the byte that opened it nests one level deeper and its partner
            // closes one level. The parity only swaps which index same and other name, so the
            // effect is the same at every depth: for brackets () entered at (, another ( goes to
            // depth 2 and a ) goes back one level.
            const std::size_t odd = static_cast<std::size_t>(depth & 1);
            const std::size_t same = pair ^ odd;
            const std::size_t other = pair ^ (odd ^ 1);
            if (same < bracketCount && c == brackets[same])
                depth += odd ? -1 : 1;
            else if (other < bracketCount && c == brackets[other])
                depth += odd ? 1 : -1;
        }
    }
    if (!found)
        return string();
    // Both pieces are copied out before the assignment below frees the block they were cut from.
    string front(text, static_cast<int>(i));
    string back(text + i + 1);
    if (flags & kSplitTakeFront) {
        *this = std::move(back);
        return front;
    }
    *this = std::move(front);
    return back;
}

// ---- string: formatting ----

namespace {

constexpr const char* kBadArgument = "<?>";
// A longer spec makes ReadPlaceholder reject the placeholder, so the % is copied literally.
constexpr std::size_t kMaxFormatSpec = 15;
// A hex field wider than this is a mistake in the format, not a request.
constexpr int kMaxHexWidth = 64;

struct Placeholder {
    int number = 0;
    std::string spec;
    char letter = 0;
    std::size_t length = 0;  // bytes from the "%" to the letter inclusive
};

// Reads a placeholder at a "%"; false when the text there is not one.
bool ReadPlaceholder(const char* at, Placeholder& out)
{
    // The number after the % is read by ParseInt, so it may be missing (argument 0), signed or
    // preceded by spaces. An optional : brings a spec of digits, + and dots, and one of the
    // letters c, f, h, i or s, in either case, must follow.
    const char* p = at + 1;
    out.number = ParseInt(p);
    out.spec.clear();
    if (*p == ':') {
        ++p;
        while ((*p >= '0' && *p <= '9') || *p == '+' || *p == '.') {
            out.spec += *p++;
            if (out.spec.size() > kMaxFormatSpec)
                return false;
        }
    }
    const char letter = FoldAscii(*p);
    if (letter != 'c' && letter != 'f' && letter != 'h' && letter != 'i' && letter != 's')
        return false;
    out.letter = letter;
    out.length = static_cast<std::size_t>(p + 1 - at);
    return true;
}

bool IsInteger(const FormatArg& arg)
{
    return arg.kind() == FormatArg::Kind::kSigned || arg.kind() == FormatArg::Kind::kUnsigned;
}

// The text of one argument under a placeholder; kBadArgument when the kinds do not fit.
std::string ConvertArgument(const Placeholder& ph, const FormatArg& arg)
{
    const bool isSigned = arg.kind() == FormatArg::Kind::kSigned;
    switch (ph.letter) {
    case 'c': {
        if (!IsInteger(arg))
            return kBadArgument;
        // A character placeholder takes the low byte of the integer.
        const char c =
            static_cast<char>(isSigned ? arg.AsSigned() : static_cast<std::int64_t>(arg.AsUnsigned()));
        // A NUL would end the text and lose everything after it.
        return c == 0 ? std::string() : std::string(1, c);
    }
    case 'f': {
        double value = 0.0;
        if (arg.kind() == FormatArg::Kind::kDouble)
            value = arg.AsDouble();
        else if (isSigned)
            value = static_cast<double>(arg.AsSigned());
        else if (arg.kind() == FormatArg::Kind::kUnsigned)
            value = static_cast<double>(arg.AsUnsigned());
        else
            return kBadArgument;
        // Integers are widened to double and printed under the placeholder's spec, as in %0:.2f.
        return string::FromDouble(value, ph.spec.c_str()).c_str();
    }
    case 'h': {
        if (!IsInteger(arg))
            return kBadArgument;
        const std::uint64_t bits = isSigned ? static_cast<std::uint64_t>(arg.AsSigned()) : arg.AsUnsigned();
        std::string digits = string::Hex(bits, true).c_str();
        const char* spec = ph.spec.c_str();
        // The first number of the spec is the fewest digits, padded with zeros: 255 under %0:4h
        // gives 00FF, and widths are capped at 64.
        const int width = std::min(ParseInt(spec), kMaxHexWidth);
        if (width > static_cast<int>(digits.size()))
            digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
        return digits;
    }
    case 'i':
        if (!IsInteger(arg))
            return kBadArgument;
        // Signed and unsigned values each print their full range in decimal.
        return isSigned ? DecimalText(arg.AsSigned()) : DecimalText(arg.AsUnsigned());
    case 's':
        if (arg.kind() != FormatArg::Kind::kText)
            return kBadArgument;
        // A null text gives an empty piece.
        return arg.AsText() ? arg.AsText() : "";
    default:
        return kBadArgument;
    }
}

}  // namespace

// Copies format and replaces each placeholder %N[:spec]letter with the text of argument N. %%
// gives one %, a % that starts no valid placeholder is copied as it is, and a number outside 0 ..
// count - 1 gives <?>. A null format gives an empty string.
string string::FormatArgs(const char* format, const FormatArg* args, std::size_t count)
{
    if (!format)
        return string();
    // Each argument is converted once, by the first placeholder that names
    // it; later placeholders with the same number repeat that text.
    std::vector<std::string> texts(count);
    std::vector<bool> converted(count, false);
    std::string result;
    Placeholder ph;
    for (const char* p = format; *p != 0;) {
        if (*p != '%') {
            result += *p++;
            continue;
        }
        if (p[1] == '%') {
            result += '%';
            p += 2;
            continue;
        }
        if (!ReadPlaceholder(p, ph)) {
            result += *p++;
            continue;
        }
        p += ph.length;
        if (ph.number < 0 || static_cast<std::size_t>(ph.number) >= count) {
            result += kBadArgument;
            continue;
        }
        const auto n = static_cast<std::size_t>(ph.number);
        // A repeated number reuses the first text, even when the later placeholder asks for
        // another letter or spec.
        if (!converted[n]) {
            texts[n] = ConvertArgument(ph, args[n]);
            converted[n] = true;
        }
        result += texts[n];
    }
    return string(result.c_str());
}

// ---- concatenation and the toolkit ----

string operator+(const string& a, const string& b)
{
    string result(a);
    result.Append(b.c_str());
    return result;
}

string operator+(const char* a, const string& b)
{
    string result(a);
    result.Append(b.c_str());
    return result;
}

string operator+(const string& a, const char* b)
{
    string result(a);
    result.Append(b);
    return result;
}

// Both directions treat the bytes as UTF-8.
wxString ToWxString(const string& text)
{
    return wxString::FromUTF8(text.c_str());
}

string FromWxString(const wxString& text)
{
    return string(text.utf8_str().data());
}

// ---- StringArray ----

StringArray::~StringArray()
{
    // The entries are destroyed before the block that held them is freed.
    Clear();
    MemFree(items_);
}

// Grows the raw block to hold n entries, rounded by RoundUpTo256; false when the rounding or the
// allocation fails, and the array is then unchanged.
bool StringArray::Reserve(std::uint32_t n)
{
    if (capacity_ >= n)
        return true;
    std::uint32_t newCapacity = 0;
    if (!RoundUpTo256(n, newCapacity))
        return false;
    auto* block = static_cast<string*>(MemAlloc(std::size_t{newCapacity} * sizeof(string)));
    if (!block)
        return false;
    // Each entry is moved into the new block with placement new and its old slot is destroyed; the
    // move leaves that old slot without a block.
    for (std::uint32_t i = 0; i < count_; ++i) {
        new (block + i) string(std::move(items_[i]));
        items_[i].~string();
    }
    MemFree(items_);
    items_ = block;
    capacity_ = newCapacity;
    return true;
}

bool StringArray::AddEmpty(std::uint32_t n)
{
    // Writing the bound as 0xFFFFFF00 - count_ keeps count_ + n from wrapping.
    if (n > 0xFFFFFF00u - count_ || !Reserve(count_ + n))
        return false;
    // Each new slot is built in place as an empty string.
    for (std::uint32_t i = 0; i < n; ++i)
        new (items_ + count_++) string();
    return true;
}

string* StringArray::Add(const char* text)
{
    if (!Reserve(count_ + 1))
        return nullptr;
    // The entry is built in place and is only counted once its copy is known to be complete.
    string* entry = new (items_ + count_) string(text);
    if (entry->Length() != ClampLength(StrLen(text))) {
        entry->~string();  // the copy ran out of memory
        return nullptr;
    }
    ++count_;
    return entry;
}

int StringArray::Find(const char* text, std::uint32_t start, bool exact) const
{
    // With exact, bytes are compared by StrCompare; otherwise ASCII case is ignored. A start at or
    // past the end finds nothing.
    for (std::uint32_t i = start; i < count_; ++i) {
        const bool equal =
            exact ? StrCompare(items_[i].c_str(), text) == 0 : items_[i].CompareNoCase(text) == 0;
        if (equal)
            return static_cast<int>(i);
    }
    return -1;
}

// Returns the index of an equal entry when there is one; otherwise it appends the text and returns
// the new index, or -1 when the append fails.
int StringArray::AddUnique(const char* text, bool exact)
{
    const int found = Find(text, 0, exact);
    if (found >= 0)
        return found;
    return Add(text) ? static_cast<int>(count_ - 1) : -1;
}

void StringArray::RemoveAt(std::uint32_t index)
{
    if (index >= count_)
        return;  // nothing there: above all, do not destroy the last entry
    // Later entries move down one place by move assignment, and then the duplicated last slot is
    // destroyed.
    for (std::uint32_t i = index; i + 1 < count_; ++i)
        items_[i] = std::move(items_[i + 1]);
    items_[--count_].~string();
}

// Destroys the entries from the back but keeps the block and its capacity.
void StringArray::Clear()
{
    while (count_ > 0)
        items_[--count_].~string();
}

}  // namespace vex
