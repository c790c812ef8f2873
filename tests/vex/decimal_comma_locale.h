#pragma once
// Switches the C library to a locale that writes numbers with a decimal
// comma for as long as the object lives, so tests can show that our number
// texts do not depend on it.
#include <clocale>
#include <string>

namespace vex_test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale()
    {
        const char* old = std::setlocale(LC_ALL, nullptr);
        saved_ = old ? old : "C";
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
            if (std::setlocale(LC_ALL, name)) {
                active_ = true;
                break;
            }
        }
    }
    ~DecimalCommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // False when no such locale is installed (the test should skip).
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

}  // namespace vex_test
