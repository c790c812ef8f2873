#pragma once
// One HTTP GET with hard limits, for the update check.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <wx/string.h>

// How long the whole request may take, from the name lookup to the last byte
// of the body, whatever the server does.
inline constexpr int kHttpTimeoutSeconds = 10;

// How long reaching the server may take; never longer than the whole request.
inline constexpr int kHttpConnectTimeoutSeconds = 5;

// How many bytes of status line and headers an answer may have. The update
// service sends a few hundred; more means something else answers.
inline constexpr size_t kMaxHttpHeaderBytes = 8 * 1024;

// The body of the page at an http:// or https:// address, at most `maxBytes`
// of it (a longer body is cut there and the rest is not read), or nothing when
// the address is not http or https, the server cannot be reached, the answer
// does not arrive complete within `timeoutSeconds`, its headers are longer
// than kMaxHttpHeaderBytes, or its status is anything but 200 (a redirect or
// an error page is not the answer that was asked for; redirects are never
// followed). Certificates of https servers are checked, the server's name
// included, against the authorities the system trusts. Blocks the calling
// thread for at most `timeoutSeconds`; on the GUI thread the toolkit repaints
// windows meanwhile, but handles no input.
//
// `trustedAuthorities` is for tests, which serve https with an authority of
// their own: a file of PEM certificates that are then the only authorities
// trusted, instead of the system's. The program never passes one.
std::optional<std::string> FetchHttpPage(const wxString& address, size_t maxBytes,
                                         int timeoutSeconds = kHttpTimeoutSeconds,
                                         const std::string& trustedAuthorities = {});

// The authorities a request trusts, as libcurl holds them: a file of
// certificates and a folder of them (empty: none).
struct HttpTrust {
    std::string authorityFile;
    std::string authorityFolder;
    bool operator==(const HttpTrust&) const = default;
};

// What a request trusts when nothing is changed: the system's authorities.
HttpTrust SystemHttpTrust();

// For tests: called on the requesting thread with what each request trusts,
// once it is set up and before it is made; an empty function stops that. Set
// it only while no request runs.
void SetHttpTrustObserver(std::function<void(const HttpTrust&)> observer);
