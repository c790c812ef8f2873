#include "wizard/web/urlquery.h"

#include <wx/uri.h>

namespace {

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Control characters (C0, DEL, C1) and the blanks of Unicode: the space
// separators, and the line and paragraph separators.
bool IsBlankOrControl(wxUint32 c)
{
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    switch (c) {
    case 0x00A0:  // no-break space
    case 0x1680:  // Ogham space mark
    case 0x180E:  // Mongolian vowel separator, a space in older Unicode
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
    case 0x202F:  // narrow no-break space
    case 0x205F:  // medium mathematical space
    case 0x3000:  // ideographic space
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;  // en quad .. hair space
    }
}

// Unicode's format characters (category Cf): invisible, yet they change how
// an address is shown. A zero-width space or a byte-order mark hides part of
// an address from the user's eye, and a direction override shows its
// characters in another order than they are read.
bool IsFormatCharacter(wxUint32 c)
{
    static constexpr struct {
        wxUint32 first;
        wxUint32 last;
    } kFormatRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
        {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& range : kFormatRanges) {
        if (c >= range.first && c <= range.last)
            return true;
    }
    return false;
}

}  // namespace

wxString PercentEncode(const wxString& text)
{
    static const char kHexDigits[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::string encoded;
    encoded.reserve(utf8.length() * 3);
    for (size_t i = 0; i < utf8.length(); ++i) {
        const auto c = static_cast<unsigned char>(utf8.data()[i]);
        if (IsUnreserved(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHexDigits[c >> 4];
            encoded += kHexDigits[c & 15];
        }
    }
    return wxString::FromUTF8(encoded);
}

bool IsWebAddress(const wxString& address)
{
    // Blanks and control characters never belong in an address; a browser
    // launcher might read them as a second argument.
    for (const wxUniChar c : address) {
        if (IsBlankOrControl(c.GetValue()) || IsFormatCharacter(c.GetValue()))
            return false;
    }
    const wxURI uri(address);
    const wxString scheme = uri.GetScheme().Lower();
    return (scheme == L"http" || scheme == L"https") && uri.HasServer() && !uri.GetServer().empty();
}
