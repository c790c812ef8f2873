#pragma once
// common/method: resampling methods and presets, the Trellis method and its run, the unsharp mask, the preview cache and the image accessors.
//
// Resampling methods, their settings and presets, and the registry of methods.
//
// A method (`Filter`) carries one value per setting that its class describes.
// Each method class registers its setting descriptions and its built-in presets
// once; the descriptions and presets live in process-wide registries indexed by
// the method's registration number (`m_methodId`). Documents never run the
// registered instance itself: they run clones made by `CreateMethod`, which
// carry the values of the method's default preset.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wx/string.h>

#include "vex/geometry.h"

class ImageAccessor;
class ResizeBase;

// Kinds of setting, as the dialogs lay them out.
enum FilterSettingType : int {
    kSettingUnsharpSwitch = 0,  // the unsharp-masking on/off switch
    kSettingHeading = 1,        // a heading between groups; has no keys
    kSettingNumber = 2,         // a number within min..max
    kSettingYesNo = 3,          // a yes/no switch
};

// The description of one setting of a method class. The records live in a
// static table of the class; only `label` changes, when the class first
// registers and the English label is translated.
class FilterSettingInfo {
public:
    FilterSettingInfo(const char* englishLabel, int type, float min, float max, const char* shortKey,
                      const char* longKey)
        : label(englishLabel), type(type), min(min), max(max), shortKey(shortKey), longKey(longKey),
          englishLabel(englishLabel)
    {}

    // Sets label to the translation of the English label, the first time only
    // (so a later registration keeps the language of the first).
    void TranslateLabelOnce();

    std::string label;  // translated label (UTF-8)
    int type;           // a FilterSettingType
    float min;
    float max;
    const char* shortKey;  // "" for headings
    const char* longKey;   // "" for headings
    const char* englishLabel;
    bool labelTranslated = false;
};

// One setting value: a float and whether it is set. An unset value still holds
// a float, but it counts for neither `GetBool` nor the settings hash.
class gxMethodSettingValue {
public:
    gxMethodSettingValue() = default;
    gxMethodSettingValue(bool isSet, float value, const FilterSettingInfo* info)
        : m_bSet(isSet ? 1 : 0), m_value(value), m_info(info)
    {}

    // Called when the flag changes. Values are plain data kept by value in
    // their lists; nothing listens to a single value, so this does nothing.
    void OnChanged(int /*flag*/, float /*value*/) {}

    int m_bSet = 0;
    float m_value = 0.0f;
    const FilterSettingInfo* m_info = nullptr;  // not owned
};

// A set of values for the settings of one method: the base of methods and
// of presets. Every accessor takes the setting's index in description order.
class gxMethodSettings {
public:
    gxMethodSettings() = default;
    virtual ~gxMethodSettings() = default;
    gxMethodSettings(const gxMethodSettings&) = default;
    gxMethodSettings& operator=(const gxMethodSettings&) = default;

    // Counts and descriptions come from the method's registration; all are
    // 0 / null for an object whose method is not registered.
    int GetSettingCount() const;
    const FilterSettingInfo* GetSettingInfo(int i) const;
    int GetPresetCount() const;

    // Index-based access; indices beyond the values read 0 and are ignored on
    // writes.
    bool IsSet(int i) const;
    float GetValue(int i) const;
    void SetValue(int i, float value);
    void SetFlag(int i, bool isSet);
    // True when the value is set and its whole part is 1 (0.9 is false).
    bool GetBool(int i) const;

    // The first setting whose description's short key equals key; false / 0.0
    // when no description carries the key. GetValueByKey ignores the flag.
    bool GetBoolByKey(const char* key) const;
    float GetValueByKey(const char* key) const;

    // Hash of the set values in order: two objects whose set values agree hash
    // alike, whatever their unset values hold.
    uint32_t Hash() const;

    int m_methodId = -1;
    std::vector<gxMethodSettingValue> m_values;

private:
    int FindKey(const char* key) const;
};

// Preset flags.
enum : int {
    kPresetSelectable = 2,     // listed, and may become the default
    kPresetTranslateName = 4,  // the name is English and shown translated
    kPresetBuiltIn = kPresetSelectable | kPresetTranslateName,
};

class Filter;

// A named set of values of one method.
class gxMethodPreset : public gxMethodSettings {
public:
    // Flags 6, the method's id, and one set value 0.0 per description.
    gxMethodPreset(const Filter& method, const wxString& name);

    wxString GetDisplayName() const;

    int m_flags = kPresetBuiltIn;
    wxString m_name;
};

// A resampling method.
class Filter : public gxMethodSettings {
public:
    Filter() = default;
    ~Filter() override = default;

    // Registers the class's setting descriptions and builds its presets. Runs
    // once per registration, with m_methodId already assigned.
    virtual void RegisterSettings() = 0;
    // Four-character code, first character in the highest byte.
    virtual uint32_t GetMethodCode() const = 0;
    // Progress of a run in progress, 0..1 (0 between runs).
    virtual float GetProgress() const = 0;
    // Fraction of output rows handed on; by default the same as GetProgress.
    virtual float GetOutputProgress() const { return GetProgress(); }
    // A new method of the same class and registration, without values.
    virtual std::unique_ptr<Filter> Clone() const;
    // A new object of the concrete class, unregistered and without values.
    virtual std::unique_ptr<Filter> CreateInstance() const = 0;
    // Resamples srcRect of src into dstRect of dst for job. With
    // usePreviewCache, rows rendered before under previewKey are reused.
    virtual void Run(ImageAccessor* src, const vex::FloatRect& srcRect, ImageAccessor* dst,
                     const vex::IntRect& dstRect, ResizeBase* job, bool usePreviewCache,
                     uint32_t previewKey) = 0;
    virtual wxString GetDisplayName() const = 0;
    virtual wxString GetKey() const = 0;
    // Appends a copy of each of this method's values (one per description) to
    // dst and gives dst this method's registration.
    virtual void CopySettings(gxMethodSettings* dst) const;

    // Clone plus CopySettings: a method with the same values.
    std::unique_ptr<Filter> Duplicate() const;

    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;
};

// Four-character method code, as `GetMethodCode` returns it.
constexpr uint32_t MakeMethodCode(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) |
           uint32_t(uint8_t(d));
}

// --- Per-method registries -------------------------------------------------

// Appends a description to the method's registered list (called from
// Filter::RegisterSettings).
void AddSettingInfo(const Filter& method, const FilterSettingInfo* info);
// Inserts preset into the method's list at index, or appends it for -1.
void AddPreset(const Filter& method, std::unique_ptr<gxMethodPreset> preset, int index = -1);
// The method's presets whose flags agree with value in every bit of mask, in
// list order. The presets stay owned by the registry.
std::vector<gxMethodPreset*> SelectPresets(const Filter& method, int value, int mask);
// The preset at index of the method's list; null beyond it.
gxMethodPreset* GetPreset(const Filter& method, int index);
// The first selectable preset whose display name (byDisplayName) or stored
// name equals name; null when none.
gxMethodPreset* FindPreset(const Filter& method, const wxString& name, bool byDisplayName);
// The preset named by the method's default preset name, else the first
// selectable preset; null when the method has none.
gxMethodPreset* GetDefaultPreset(const Filter& method);
// Appends to the method's values a copy of the default preset's values.
void ApplyDefaultPreset(Filter& method);

// --- Method registry -------------------------------------------------------

class PreviewCache;

// Registers method (the registry takes ownership) and returns its 1-based
// position. The first registration also creates the preview cache. extra is
// accepted for callers that pass it and changes nothing.
int RegisterMethod(std::unique_ptr<Filter> method, int extra = 0);
// Registering an object that the registry already holds registers nothing
// more and returns its 1-based position; 0 for an object it does not hold
// (the registry cannot take over an object that someone else owns).
int RegisterMethod(Filter* method, int extra = 0);
// Forgets every method, its descriptions and presets, and the preview cache.
void UnregisterAllMethods();
int GetMethodCount();
// The registered method at index; null beyond the registry.
Filter* GetMethod(int index);
// Index of the preferred method (codes trqa, trqb, trqc in that order), else
// the last one; -1 when nothing is registered.
int FindDefaultMethod();
// A clone of the method at index (-1: the default method) carrying the
// default preset's values; null when there is no such method.
std::unique_ptr<Filter> CreateMethod(int index);
// Deletes the method and clears the pointer.
void DeleteMethod(std::unique_ptr<Filter>* method);
// The process's preview cache: exists while any method is registered.
PreviewCache* GetPreviewCache();
