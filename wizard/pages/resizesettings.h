#pragma once
// The wizard's remembered choices, kept in the "/Resize Settings/" group of
// the application's settings: the last input image, whether the last size
// was given for print and in which units, and the output folder. They are
// read when the wizard is built and written when a resize has finished, so
// a cancelled run leaves them as they were.
#include <memory>

#include "vex/settings.h"

class FilterDoc;

// Indices into the wizard's key table.
enum ResizeSettingsKey : int {
    kKeyInputName = 0,
    kKeyPreferPrint = 1,
    kKeyPrintWidthUnit = 2,
    kKeyPrintHeightUnit = 3,
    kKeyOutputDir = 4,
};

// A new table over the five keys, in the application's own settings.
std::unique_ptr<vex::SettingsKeyTable> CreateResizeSettingsKeys();

// Puts the stored choices into the document (the image itself is not
// opened) and answers whether a first size should be given for print. A
// stored unit that is no print length reads as inch.
bool LoadResizeSettings(const vex::SettingsKeyTable& keys, FilterDoc& doc);

// Replaces the whole group by the document's choices. Units are written
// only for a size given in print units; no size at all writes neither.
void SaveResizeSettings(const vex::SettingsKeyTable& keys, const FilterDoc& doc);
