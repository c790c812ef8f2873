// Number text of the size fields and summaries. The text never depends on the
// C locale, so a value written in one locale reads back in any other.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "vex/measureunit.h"

namespace vex {

namespace {

// Limits that keep the printed text within a fixed buffer; no size field
// comes anywhere near them.
constexpr int kMaxDecimals = 60;
constexpr int kMaxIntegerDigits = 60;

// Moves the value just away from zero, so that a decimal that is stored a
// hair below itself (2.675) still rounds up, and tiny values print as 0.
double NudgeAwayFromZero(double value)
{
    constexpr double kNudge = 1e-12;
    if (value < -kNudge)
        return value - kNudge;
    if (value > kNudge)
        return value + kNudge;
    return 0.0;
}

}  // namespace

wxString FormatNumber(double value, int minIntegerDigits, int minDecimals, int maxDecimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? wxString(L"nan") : wxString(value < 0 ? L"-inf" : L"inf");

    const int decimals = std::clamp(maxDecimals, 0, kMaxDecimals);
    const int minInteger = std::clamp(minIntegerDigits, 0, kMaxIntegerDigits);
    const int keepDecimals = std::max(minDecimals, 0);

    char buffer[400];  // up to 309 integer digits, the point and the decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, NudgeAwayFromZero(value),
                                      std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);

    bool negative = false;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.erase(0, 1);
    }

    const size_t point = text.find('.');
    const size_t integerDigits = point == std::string::npos ? text.size() : point;
    if (integerDigits < static_cast<size_t>(minInteger))
        text.insert(0, static_cast<size_t>(minInteger) - integerDigits, '0');

    const size_t newPoint = text.find('.');
    if (newPoint != std::string::npos) {
        size_t end = text.size();
        while (end - newPoint - 1 > static_cast<size_t>(keepDecimals) && text[end - 1] == '0')
            --end;
        if (end == newPoint + 1)
            end = newPoint;
        text.erase(end);
    }

    // A value that rounds to zero shows no sign: "-0" is not a number anyone writes.
    if (negative && text.find_first_not_of("0.") != std::string::npos)
        text.insert(0, 1, '-');
    return wxString::FromAscii(text.c_str());
}

bool ParseNumber(const wxString& text, double& value)
{
    wxString trimmed = text;
    trimmed.Trim(true).Trim(false);
    double parsed = 0.0;
    if (trimmed.ToCDouble(&parsed) || trimmed.ToDouble(&parsed)) {
        value = parsed;
        return true;
    }
    return false;
}

}  // namespace vex
