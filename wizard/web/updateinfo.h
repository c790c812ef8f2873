#pragma once
// The update service's protocol: what the program asks and how it reads the
// answer. The service receives one query and answers with plain-text lines of
// the form key=value.
#include <string_view>

#include <wx/string.h>

enum UpdateResult : int {
    kUpdateNoAnswer = 0,     // nothing came back
    kUpdateShortAnswer = 1,  // one to three characters: the service is not working
    kUpdateNotNewer = 2,     // the answer names no other version
    kUpdateAvailable = 3,    // the answer names another version
};

// One check: what was asked and what came back.
struct UpdateInfo {
    UpdateInfo(const wxString& product, const wxString& version, const wxString& build, const wxString& oem)
        : product(product), version(version), build(build), oem(oem)
    {}

    wxString GetUpgrade() const { return upgrade; }
    wxString GetInfo() const { return info; }
    wxString GetPage() const { return page; }

    // From the answer. "info" collects every info line, each ending in "\n".
    wxString latestVersion, page, file, size, info, upgrade;
    // From the request.
    wxString product, version, build, oem;
    int result = kUpdateNoAnswer;
};

// What the query says about the running system besides the product.
struct UpdateQueryContext {
    wxString platform;
    wxString language;
    char distributionCode = 'B';
};

// "product=…&version=…&build=…&platform=…&lang=…", then "&oem=…" when the
// request has an OEM text and "&vc=<hex>" for a distribution other than 'B'
// (and not 0). Every blank is removed from the values, which are then
// percent-encoded.
wxString BuildUpdateQuery(const UpdateInfo& info, const UpdateQueryContext& context);

// The longest answer that is read; the rest is ignored.
inline constexpr size_t kMaxUpdateAnswerBytes = 64 * 1024;
// Longer lines cannot be meant for us and are skipped.
inline constexpr size_t kMaxUpdateAnswerLine = 4096;

// Reads the answer's bytes into `info` and sets its result: an empty answer
// leaves "no answer", one of 1 to 3 bytes is a short answer, anything longer
// is read line by line (CR and LF both end a line; the key is the text before
// the first "=", compared case-sensitively). The result is then "available"
// when the latest version is given and differs as text from the request's
// version, else "not newer". Text that is not UTF-8 is read as Latin-1.
void ParseUpdateAnswer(std::string_view answer, UpdateInfo& info);
