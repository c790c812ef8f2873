#include "wizard/web/httpfetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string_view>

#include <wx/evtloop.h>
#include <wx/thread.h>

#include "wizard/web/urlquery.h"

namespace {

// libcurl's process-wide state: set up before the first request, from
// whichever thread comes first, and torn down when the program ends.
class CurlLibrary {
public:
    static bool Ready()
    {
        static const CurlLibrary library;
        return library.ready_;
    }

    CurlLibrary(const CurlLibrary&) = delete;
    CurlLibrary& operator=(const CurlLibrary&) = delete;

private:
    CurlLibrary() : ready_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}
    ~CurlLibrary()
    {
        if (ready_)
            curl_global_cleanup();
    }

    bool ready_;
};

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

struct MultiHandleDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiHandleDeleter>;

// How often the windows may repaint while a request waits on the GUI thread.
constexpr int kRepaintPeriodMs = 50;

std::string InfoText(CURL* curl, CURLINFO info)
{
    char* text = nullptr;
    if (curl_easy_getinfo(curl, info, &text) != CURLE_OK || text == nullptr)
        return std::string();
    return text;
}

// The authorities libcurl trusts by its own defaults: what a new handle
// holds (libcurl tells these, not what a handle was set to).
HttpTrust DefaultTrustOf(CURL* curl)
{
    return {InfoText(curl, CURLINFO_CAINFO), InfoText(curl, CURLINFO_CAPATH)};
}

// What the callbacks collect during one transfer.
struct Transfer {
    Transfer(CURL* handle, size_t maxBytes) : handle(handle), maxBytes(maxBytes) {}

    CURL* handle;
    size_t maxBytes;
    std::string body;
    size_t headerBytes = 0;
    // The blank line after the headers arrived. libcurl takes a connection
    // closed before it for the end of an answer without a body.
    bool headersEnded = false;
    // The body reached maxBytes and the transfer was stopped on purpose.
    bool cut = false;
    // The authorities the request trusts: libcurl's defaults, but for what
    // the request set.
    HttpTrust trust = DefaultTrustOf(handle);
};

bool AnsweredOk(CURL* handle)
{
    long status = 0;
    return curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
}

// libcurl hands over complete header lines only (the status line of each
// answer first, a blank line last); a single line that never ends is cut off
// by libcurl's own limit on a line.
size_t OnHeader(char* line, size_t size, size_t count, void* userdata)
{
    auto& transfer = *static_cast<Transfer*>(userdata);
    const std::string_view text(line, size * count);
    transfer.headerBytes += text.size();
    if (transfer.headerBytes > kMaxHttpHeaderBytes)
        return 0;  // ends the transfer
    // An interim answer ("100 Continue") has headers of its own.
    if (text.starts_with("HTTP/"))
        transfer.headersEnded = false;
    else if (text == "\r\n" || text == "\n")
        transfer.headersEnded = true;
    return text.size();
}

size_t OnBody(char* data, size_t size, size_t count, void* userdata)
{
    auto& transfer = *static_cast<Transfer*>(userdata);
    const size_t length = size * count;
    // The body of an error page or a redirect is not wanted at all.
    if (transfer.body.empty() && !AnsweredOk(transfer.handle))
        return 0;
    const size_t taken = std::min(length, transfer.maxBytes - transfer.body.size());
    transfer.body.append(data, taken);
    if (taken < length) {
        // Anything past the limit is not read: stopping here ends the
        // transfer with a write error that the caller expects.
        transfer.cut = true;
        return 0;
    }
    return length;
}

// Sets up one request to `url` with all its limits; false when libcurl
// refuses an option (then the request is not made at all).
bool Configure(CURL* curl, const char* url, Transfer& transfer, int timeoutSeconds,
               const std::string& trustedAuthorities)
{
    bool ok = true;
    const auto set = [&](CURLoption option, auto value) {
        ok = ok && curl_easy_setopt(curl, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, url);
    // The request as the service has always seen it: HTTP/1.0, nothing but
    // the answer's own bytes (no Accept-Encoding, so nothing is inflated and
    // the limit on the body counts what arrives).
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_MAXREDIRS, 0L);
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Every change of what is trusted goes through here, so that it is known.
    const auto trust = [&](CURLoption option, const char* value) {
        set(option, value);
        (option == CURLOPT_CAINFO ? transfer.trust.authorityFile : transfer.trust.authorityFolder) =
            value != nullptr ? value : "";
    };
    if (!trustedAuthorities.empty()) {
        // A test's own authority, and no other: the checks above stay as
        // they are, only what they trust changes.
        trust(CURLOPT_CAINFO, trustedAuthorities.c_str());
        trust(CURLOPT_CAPATH, nullptr);
    }

    set(CURLOPT_TIMEOUT_MS, 1000L * timeoutSeconds);
    set(CURLOPT_CONNECTTIMEOUT_MS, 1000L * std::min(timeoutSeconds, kHttpConnectTimeoutSeconds));
    // Timeouts without signals: the program has other threads.
    set(CURLOPT_NOSIGNAL, 1L);
    // A name lookup still running at the limit is left to end on its own
    // thread instead of being waited for.
    set(CURLOPT_QUICK_EXIT, 1L);

    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, &transfer);
    return ok;
}

// Lets the toolkit repaint its windows (the busy window above all) while a
// request waits on the GUI thread. Only such events are handled: no input,
// so nothing starts another check meanwhile.
void LetWindowsRepaint()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive(); loop && wxThread::IsMain())
        loop->YieldFor(wxEVT_CATEGORY_UI);
}

// Runs the configured request to its end and answers libcurl's result. The
// request's own limits end it; between waits of at most kRepaintPeriodMs the
// windows repaint.
CURLcode Perform(CURL* curl)
{
    const MultiHandle multi(curl_multi_init());
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return CURLE_OUT_OF_MEMORY;
    CURLcode result = CURLE_RECV_ERROR;
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        if (running > 0) {
            if (curl_multi_poll(multi.get(), nullptr, 0, kRepaintPeriodMs, nullptr) != CURLM_OK)
                break;
            LetWindowsRepaint();
        }
    }
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    curl_multi_remove_handle(multi.get(), curl);
    return result;
}

std::function<void(const HttpTrust&)>& TrustObserver()
{
    static std::function<void(const HttpTrust&)> observer;
    return observer;
}

}  // namespace

HttpTrust SystemHttpTrust()
{
    if (!CurlLibrary::Ready())
        return {};
    const EasyHandle handle(curl_easy_init());
    return handle ? DefaultTrustOf(handle.get()) : HttpTrust{};
}

void SetHttpTrustObserver(std::function<void(const HttpTrust&)> observer)
{
    TrustObserver() = std::move(observer);
}

std::optional<std::string> FetchHttpPage(const wxString& address, size_t maxBytes, int timeoutSeconds,
                                         const std::string& trustedAuthorities)
{
    if (!IsWebAddress(address) || timeoutSeconds <= 0 || !CurlLibrary::Ready())
        return std::nullopt;
    const EasyHandle handle(curl_easy_init());
    if (!handle)
        return std::nullopt;
    CURL* const curl = handle.get();
    Transfer transfer(curl, maxBytes);
    if (!Configure(curl, address.utf8_str().data(), transfer, timeoutSeconds, trustedAuthorities))
        return std::nullopt;
    if (TrustObserver())
        TrustObserver()(transfer.trust);

    const CURLcode result = Perform(curl);
    const bool complete =
        transfer.headersEnded && (result == CURLE_OK || (result == CURLE_WRITE_ERROR && transfer.cut));
    if (!complete || !AnsweredOk(curl))
        return std::nullopt;
    return std::move(transfer.body);
}
