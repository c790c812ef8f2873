/*
 * Implements both directions of the update protocol. BuildUpdateQuery joins the request's fields
 * through QueryValue. ParseUpdateAnswer splits the service's bytes into lines and hands each to
 * ReadAnswerLine, which stores the known keys in the UpdateInfo. The result is decided only after
 * every line is read, by comparing latestVersion with the version asked about.
 */
#include "wizard/web/updateinfo.h"

#include "wizard/web/urlquery.h"
#include "wizard/web/websitelinks.h"

namespace {

// The service expects values without blanks; the encoding then keeps any
// other character from changing the query's structure.
wxString QueryValue(wxString value)
{
    value.Replace(L" ", wxString());
    return PercentEncode(value);
}

// UTF-8 decoding gives an empty string for invalid input, so an empty result from non-empty bytes
// falls back to reading each byte as one character.
wxString DecodeAnswer(std::string_view answer)
{
    wxString text = wxString::FromUTF8(answer.data(), answer.size());
    if (text.empty() && !answer.empty())
        text = wxString::From8BitData(answer.data(), answer.size());
    return text;
}

void ReadAnswerLine(const wxString& line, UpdateInfo& info)
{
    // Only the first "=" splits: "page=a=b" gives key "page" and value "a=b", and a line without
    // "=" is a key with an empty value. Unknown keys are ignored; a repeated key other than info
    // keeps its last value.
    const int equals = line.Find(L'=');
    const wxString key = equals == wxNOT_FOUND ? line : line.Left(static_cast<size_t>(equals));
    const wxString value = equals == wxNOT_FOUND ? wxString() : line.Mid(static_cast<size_t>(equals) + 1);
    if (key == L"latestversion")
        info.latestVersion = value;
    else if (key == L"page")
        info.page = value;
    else if (key == L"file")
        info.file = value;
    else if (key == L"size")
        info.size = value;
    else if (key == L"upgrade")
        info.upgrade = value;
    else if (key == L"info")
        info.info += value + L"\n";
}

}  // namespace

wxString BuildUpdateQuery(const UpdateInfo& info, const UpdateQueryContext& context)
{
    wxString query = L"product=" + QueryValue(info.product) + L"&version=" + QueryValue(info.version) +
                     L"&build=" + QueryValue(info.build) + L"&platform=" + QueryValue(context.platform) +
                     L"&lang=" + QueryValue(context.language);
    if (!info.oem.empty())
        query += L"&oem=" + QueryValue(info.oem);
    if (context.distributionCode != 0 && context.distributionCode != 'B')
        query += L"&vc=" + FormatDistributionCode(context.distributionCode);
    return query;
}

void ParseUpdateAnswer(std::string_view answer, UpdateInfo& info)
{
    answer = answer.substr(0, kMaxUpdateAnswerBytes);
    if (answer.empty())
        return;
    if (answer.size() <= 3) {
        info.result = kUpdateShortAnswer;
        return;
    }
    const wxString text = DecodeAnswer(answer);
    size_t start = 0;
    while (start < text.length()) {
        size_t end = start;
        while (end < text.length() && text[end] != L'\r' && text[end] != L'\n')
            ++end;
        const size_t length = end - start;
        if (length > 0 && length <= kMaxUpdateAnswerLine)
            ReadAnswerLine(text.Mid(start, length), info);
        // Stepping one character past the break makes CRLF leave an empty line between, which the
        // length test drops.
        start = end + 1;
    }
    info.result = !info.latestVersion.empty() && info.latestVersion != info.version ? kUpdateAvailable
                                                                                    : kUpdateNotNewer;
}
