/*
 * Reads and writes the wizard's remembered choices through a settings key table whose entries
 * follow the ResizeSettingsKey order. Loading fills a FilterDoc one key at a time, skipping keys
 * that are absent, and returns the print preference. Saving first deletes the whole group, then
 * writes the input name, a print-or-pixels preference (with units only for print sizes) and the
 * output folder.
 */
#include "wizard/pages/resizesettings.h"

#include "common/document/filterdoc.h"
#include "vex/measureunit.h"
#include "vex/settings.h"

namespace {

// The order must match the ResizeSettingsKey indices: InputName is 0 and OutputDir is 4.
const char* const kKeys[] = {
    "/Resize Settings/InputName",       "/Resize Settings/PreferPrint", "/Resize Settings/PrintWidthUnit",
    "/Resize Settings/PrintHeightUnit", "/Resize Settings/OutputDir",
};

const wchar_t kGroup[] = L"/Resize Settings/";

// A stored unit for a print side: anything that is no print length (an
// unknown word, pixels, a resolution) falls back to inch.
bool ReadLengthUnit(const vex::SettingsKeyTable& keys, int index, vex::MeasureUnit& unit)
{
    wxString text;
    if (!keys.ReadString(index, text, wxString()))
        return false;
    // Whatever the parse leaves in unit is kept only when it is a print length; pixels or a
    // resolution become inch.
    vex::ParseUnitName(text, unit, vex::kParseLength);
    if (vex::GetUnitGroup(unit) != vex::kGroupPrintLength)
        unit = vex::kUnitInch;
    return true;
}

}  // namespace

std::unique_ptr<vex::SettingsKeyTable> CreateResizeSettingsKeys()
{
    return std::make_unique<vex::SettingsKeyTable>(kKeys, std::size(kKeys), wxString(), wxString());
}

bool LoadResizeSettings(const vex::SettingsKeyTable& keys, FilterDoc& doc)
{
    bool preferPrint = true;
    keys.ReadBool(kKeyPreferPrint, preferPrint);

    wxString inputName;
    if (keys.ReadString(kKeyInputName, inputName, wxString()))
        doc.SetFilename(inputName, false);

    vex::MeasureUnit unit = vex::kUnitInch;
    if (ReadLengthUnit(keys, kKeyPrintWidthUnit, unit))
        doc.SetPrintWidthUnit(unit);
    if (ReadLengthUnit(keys, kKeyPrintHeightUnit, unit))
        doc.SetPrintHeightUnit(unit);

    wxString outputFolder;
    if (keys.ReadString(kKeyOutputDir, outputFolder, wxString()))
        doc.SetOutputPath(wxFileName::DirName(outputFolder));
    return preferPrint;
}

void SaveResizeSettings(const vex::SettingsKeyTable& keys, const FilterDoc& doc)
{
    // Deleting first keeps a unit stored for an earlier print size from outliving a later pixel
    // size.
    keys.DeleteGroup(kGroup);
    keys.WriteString(kKeyInputName, doc.GetFilename());

    const SizeFields& sizes = doc.GetSizeFields();
    // A pixel side wins: with both kinds set, PreferPrint is false and no units are written.
    if (sizes.IsSet(kSizePixelWidth) || sizes.IsSet(kSizePixelHeight)) {
        keys.WriteBool(kKeyPreferPrint, false);
    } else if (sizes.IsSet(kSizePrintWidth) || sizes.IsSet(kSizePrintHeight)) {
        keys.WriteBool(kKeyPreferPrint, true);
        if (doc.HasPrintWidthUnit())
            keys.WriteString(kKeyPrintWidthUnit, FilterDoc::GetUnitName(doc.GetPrintWidthUnit(), false));
        if (doc.HasPrintHeightUnit())
            keys.WriteString(kKeyPrintHeightUnit, FilterDoc::GetUnitName(doc.GetPrintHeightUnit(), false));
    }
    // Only the folder of the output path is stored, not the file name.
    keys.WriteString(kKeyOutputDir, doc.GetOutputPath().GetPath(wxPATH_GET_VOLUME));
}
