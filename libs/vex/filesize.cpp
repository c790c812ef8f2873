/*
 * Turns a byte count into text in the largest binary unit that the count reaches.
 */
#include <iterator>

#include "vex/filesys.h"
#include "vex/measureunit.h"
#include "vex/translate.h"

namespace vex {

wxString FormatFileSize(uint64_t size)
{
    struct SizeUnit {
        const char* label;
        uint64_t factor;
    };
    static constexpr SizeUnit kUnits[] = {
        {"bytes", 1},
        {"KB", uint64_t{1} << 10},
        {"MB", uint64_t{1} << 20},
        {"GB", uint64_t{1} << 30},
        {"TB", uint64_t{1} << 40},
    };
    // The largest unit that the size reaches.
    const SizeUnit* unit = &kUnits[0];
    // The units ascend, so the last one not above the size wins: 1536 gives KB and "1.5 KB", while
    // 0 stays in bytes.
    for (const SizeUnit& candidate : kUnits) {
        if (candidate.factor <= size)
            unit = &candidate;
    }
    const double value = static_cast<double>(size) / static_cast<double>(unit->factor);
    // At most two decimals, with trailing zeros dropped.
    return wxString::Format(L"%s %s", FormatNumber(value, 0, 0, 2), TranslateWx(unit->label));
}

}  // namespace vex
