#include "wizard/web/urlquery.h"

#include <wx/uri.h>

namespace {

bool IsUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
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
        if (c.GetValue() <= 0x20 || c.GetValue() == 0x7F)
            return false;
    }
    const wxURI uri(address);
    const wxString scheme = uri.GetScheme().Lower();
    return (scheme == L"http" || scheme == L"https") && uri.HasServer() && !uri.GetServer().empty();
}
