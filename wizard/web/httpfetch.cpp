#include "wizard/web/httpfetch.h"

#include <memory>

#include <wx/protocol/http.h>
#include <wx/stopwatch.h>
#include <wx/url.h>

std::optional<std::string> FetchHttpPage(const wxString& address, size_t maxBytes, int timeoutSeconds)
{
    wxURL url(address);
    if (url.GetError() != wxURL_NOERR || url.GetScheme().Lower() != L"http")
        return std::nullopt;
    auto* http = dynamic_cast<wxHTTP*>(&url.GetProtocol());
    if (!http)
        return std::nullopt;
    http->SetTimeout(timeoutSeconds);

    const wxStopWatch clock;
    std::unique_ptr<wxInputStream> in(url.GetInputStream());
    if (!in || http->GetResponse() != 200)
        return std::nullopt;

    std::string body;
    char buffer[4096];
    const long deadline = clock.Time() + 1000L * timeoutSeconds;
    while (body.size() < maxBytes && clock.Time() < deadline) {
        in->Read(buffer, std::min(sizeof buffer, maxBytes - body.size()));
        const size_t got = in->LastRead();
        if (got == 0)
            break;
        body.append(buffer, got);
    }
    return body;
}
