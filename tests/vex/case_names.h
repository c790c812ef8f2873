#pragma once
// Readable names for the rows of parameterised tests, so that a failing row
// shows as "Areas/ChooseDrawRegionTest.PicksWhatToConvert/SmallAreaOnlyItsPixels"
// rather than as a row number or a dump of its bytes.
#include <cctype>
#include <string>
#include <string_view>

namespace vex_test {

// Turns a short description into a test-name identifier: words joined in
// camel case, everything but letters and digits dropped.
inline std::string CaseName(std::string_view description)
{
    std::string name;
    bool startOfWord = true;
    for (const char c : description) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            startOfWord = true;
            continue;
        }
        name += startOfWord ? static_cast<char>(std::toupper(u)) : c;
        startOfWord = false;
    }
    return name.empty() ? std::string("Unnamed") : name;
}

}  // namespace vex_test
