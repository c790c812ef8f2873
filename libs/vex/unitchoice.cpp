// Unit labels and the choice controls that list units.
#include <wx/choice.h>

#include "vex/measureunit.h"
#include "vex/translate.h"

namespace vex {

namespace {

struct UnitLabel {
    const char* abbreviated;  // as stored in the settings
    const char* full;         // the English key of the displayed label
};

// Indexed directly by the unit's value, one row per code below kUnitNone; "%" appears for several
// codes, one per group that has a percent unit.
constexpr UnitLabel kUnitLabels[kUnitNone] = {
    {"pixels", "pixels"},     {"%", "percent"},        {"mm", "mm"},       {"cm", "cm"},
    {"inch", "inch"},         {"pica", "pica"},        {"point", "point"}, {"%", "percent"},
    {"dpi", "dots per inch"}, {"dpcm", "dots per cm"}, {"%", "percent"},
};

// The code of a group's first unit, which is row 0 of its choice control.
int FirstUnitOfGroup(UnitGroup group)
{
    switch (group) {
    case kGroupPrintLength:
        return kUnitMm;
    case kGroupResolution:
        return kUnitDpi;
    default:
        // Any other group starts at pixels, the first code.
        return kUnitPixels;
    }
}

}  // namespace

wxString GetUnitLabel(MeasureUnit unit, bool abbreviated)
{
    if (!IsValidUnit(unit))
        return wxString();
    const UnitLabel& label = kUnitLabels[unit];
    return abbreviated ? wxString::FromUTF8(label.abbreviated) : TranslateWx(label.full);
}

wxChoice* CreateUnitChoice(wxWindow* parent, int id, int flags, UnitGroup group)
{
    auto* choice = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                                wxDefaultValidator, L"choice");
    // Bit 0 of flags asks for the non-absolute (percent) units; without it they are skipped, and
    // the control has fewer rows.
    const bool withPercent = (flags & 1) != 0;
    // Units are appended in code order. SelectUnitInChoice and GetChoiceUnit turn rows into codes
    // and back by the difference from FirstUnitOfGroup.
    for (int code = kUnitPixels; code < kUnitNone; ++code) {
        const auto unit = static_cast<MeasureUnit>(code);
        if (GetUnitGroup(unit) != group)
            continue;
        if (!IsAbsoluteUnit(unit) && !withPercent)
            continue;
        choice->Append(GetUnitLabel(unit, false));
    }
    SelectUnitInChoice(choice, DefaultUnitOfGroup(group), group);
    return choice;
}

wxChoice* CreateLengthUnitChoice(wxWindow* parent, int id, int flags)
{
    return CreateUnitChoice(parent, id, flags, kGroupPrintLength);
}

void SelectUnitInChoice(wxChoice* choice, MeasureUnit unit, UnitGroup group)
{
    if (!choice)
        return;
    int row = wxNOT_FOUND;
    // kUnitNone leaves the row at wxNOT_FOUND, which clears the selection.
    if (unit != kUnitNone) {
        if (GetUnitGroup(unit) != group)
            unit = DefaultUnitOfGroup(group);
        row = unit - FirstUnitOfGroup(group);
        // A percent unit in a control made without it has no row.
        if (row >= static_cast<int>(choice->GetCount()))
            row = wxNOT_FOUND;
    }
    // The selection is set only when it differs from the current one.
    if (choice->GetSelection() != row)
        choice->SetSelection(row);
}

MeasureUnit GetChoiceUnit(const wxChoice* choice, UnitGroup group)
{
    const int row = choice ? choice->GetSelection() : wxNOT_FOUND;
    if (row == wxNOT_FOUND)
        return kUnitNone;
    // For kGroupResolution, row 1 plus kUnitDpi gives the next code, dots per cm.
    const int unit = row + FirstUnitOfGroup(group);
    // A row past the last unit code falls back to the group's default.
    if (unit >= kUnitNone)
        return DefaultUnitOfGroup(group);
    return static_cast<MeasureUnit>(unit);
}

MeasureUnit GetChoiceLengthUnit(const wxChoice* choice)
{
    return GetChoiceUnit(choice, kGroupPrintLength);
}

}  // namespace vex
