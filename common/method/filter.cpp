/*
 * Keeps process-wide registries of resampling methods, their setting descriptions, presets and
 * default preset names, plus a single preview cache. RegisterMethod numbers a method by the
 * current size of the description lists, lets its class fill those lists through AddSettingInfo
 * and AddPreset from RegisterSettings, then gives it the default preset's values and stores it.
 * Settings objects and presets find their descriptions and presets through m_methodId.
 * CreateMethod clones a registered method and applies the default preset again.
 * UnregisterAllMethods drops everything, after which numbering starts from 0 again.
 */
#include "common/method/filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/method/previewcache.h"
#include "vex/translate.h"
#include "vex/vexstring.h"

namespace {

// Everything registered per process. Descriptions, presets and default preset
// names are indexed by a method's m_methodId, which is its position in these
// lists; the methods themselves are kept in registration order.
struct MethodRegistries {
    // One description list per method id; the pointers are stored here without being owned.
    std::vector<std::vector<const FilterSettingInfo*>> settingInfos;
    // Presets are owned here, one list per method id.
    std::vector<std::vector<std::unique_ptr<gxMethodPreset>>> presets;
    // An empty name makes GetDefaultPreset fall back to the first selectable preset.
    std::vector<wxString> defaultPresetNames;
    std::vector<std::unique_ptr<Filter>> methods;
    // Created by the first RegisterMethod into an empty registry and destroyed by
    // UnregisterAllMethods.
    std::unique_ptr<PreviewCache> previewCache;
};

MethodRegistries& Registries()
{
    static MethodRegistries registries;
    return registries;
}

bool IsRegisteredId(int methodId)
{
    // An id is valid while it is below the number of description lists, whose positions are the
    // ids.
    return methodId >= 0 && size_t(methodId) < Registries().settingInfos.size();
}

const std::vector<const FilterSettingInfo*>* SettingInfosOf(int methodId)
{
    return IsRegisteredId(methodId) ? &Registries().settingInfos[methodId] : nullptr;
}

std::vector<std::unique_ptr<gxMethodPreset>>* PresetsOf(int methodId)
{
    return IsRegisteredId(methodId) ? &Registries().presets[methodId] : nullptr;
}

// Matches by object identity, not by code or class; -1 when the object is not held.
int PositionOf(const Filter* method)
{
    const auto& methods = Registries().methods;
    for (size_t i = 0; i < methods.size(); ++i) {
        if (methods[i].get() == method) {
            return int(i);
        }
    }
    return -1;
}

// Gives the method its registration number and its (empty) lists, then lets
// the class fill them. The number is the lists' size, so numbers start at 0
// again after everything was unregistered.
void RegisterMethodSettings(Filter& method)
{
    MethodRegistries& registries = Registries();
    // With two methods registered the lists have size 2, so this method gets id 2. The empty lists
    // must exist before RegisterSettings runs, since AddSettingInfo and AddPreset ignore
    // unregistered ids.
    method.m_methodId = int(registries.settingInfos.size());
    registries.defaultPresetNames.emplace_back();
    registries.settingInfos.emplace_back();
    registries.presets.emplace_back();
    method.RegisterSettings();
}

// Removes the method's lists. Methods are unregistered from the last to the
// first, so the lists of the others keep their positions.
void UnregisterMethodSettings(const Filter& method)
{
    MethodRegistries& registries = Registries();
    if (!IsRegisteredId(method.m_methodId)) {
        return;
    }
    const size_t id = size_t(method.m_methodId);
    // Erasing shifts later lists down one place without changing the later methods' m_methodId.
    registries.presets.erase(registries.presets.begin() + id);
    registries.settingInfos.erase(registries.settingInfos.begin() + id);
    registries.defaultPresetNames.erase(registries.defaultPresetNames.begin() + id);
}

}  // namespace

// --- gxMethodSettings ------------------------------------------------------

int gxMethodSettings::GetSettingCount() const
{
    const auto* infos = SettingInfosOf(m_methodId);
    return infos ? int(infos->size()) : 0;
}

const FilterSettingInfo* gxMethodSettings::GetSettingInfo(int i) const
{
    const auto* infos = SettingInfosOf(m_methodId);
    if (!infos || i < 0 || size_t(i) >= infos->size()) {
        return nullptr;
    }
    return (*infos)[i];
}

int gxMethodSettings::GetPresetCount() const
{
    const auto* presets = PresetsOf(m_methodId);
    return presets ? int(presets->size()) : 0;
}

bool gxMethodSettings::IsSet(int i) const
{
    // m_values may be shorter than the description list; such indices read as unset.
    return i >= 0 && size_t(i) < m_values.size() && m_values[i].m_bSet != 0;
}

float gxMethodSettings::GetValue(int i) const
{
    return (i >= 0 && size_t(i) < m_values.size()) ? m_values[i].m_value : 0.0f;
}

void gxMethodSettings::SetValue(int i, float value)
{
    if (i >= 0 && size_t(i) < m_values.size()) {
        m_values[i].m_value = value;
    }
}

void gxMethodSettings::SetFlag(int i, bool isSet)
{
    if (i >= 0 && size_t(i) < m_values.size()) {
        gxMethodSettingValue& value = m_values[i];
        value.m_bSet = isSet ? 1 : 0;
        value.OnChanged(value.m_bSet, value.m_value);
    }
}

bool gxMethodSettings::GetBool(int i) const
{
    // std::trunc gives 1.7 as true, while 2.0 and 0.9 are false.
    return IsSet(i) && std::trunc(GetValue(i)) == 1.0f;
}

int gxMethodSettings::FindKey(const char* key) const
{
    if (!key) {
        return -1;
    }
    const auto* infos = SettingInfosOf(m_methodId);
    if (!infos) {
        return -1;
    }
    // The first match wins and null short keys are skipped; an empty key matches the first setting
    // whose short key is empty.
    for (size_t i = 0; i < infos->size(); ++i) {
        const char* shortKey = (*infos)[i]->shortKey;
        if (shortKey && std::strcmp(shortKey, key) == 0) {
            return int(i);
        }
    }
    return -1;
}

bool gxMethodSettings::GetBoolByKey(const char* key) const
{
    const int i = FindKey(key);
    return i >= 0 && GetBool(i);
}

float gxMethodSettings::GetValueByKey(const char* key) const
{
    const int i = FindKey(key);
    return i >= 0 ? GetValue(i) : 0.0f;
}

uint32_t gxMethodSettings::Hash() const
{
    uint32_t h = 0;
    // Only the bytes of set floats enter, with no index, so 0.0 and -0.0 hash differently, and set
    // values at indices 0 and 2 hash like equal values at 0 and 1.
    for (const gxMethodSettingValue& value : m_values) {
        if (value.m_bSet) {
            unsigned char bytes[sizeof(float)];
            std::memcpy(bytes, &value.m_value, sizeof bytes);
            h = vex::CombineHash(h, bytes, sizeof bytes);
        }
    }
    return h;
}

// --- FilterSettingInfo -----------------------------------------------------

void FilterSettingInfo::TranslateLabelOnce()
{
    if (!labelTranslated) {
        label = vex::Translate(englishLabel);
        labelTranslated = true;
    }
}

// --- gxMethodPreset ----------------------------------------------------------

gxMethodPreset::gxMethodPreset(const Filter& method, const wxString& name) : m_name(name)
{
    m_methodId = method.m_methodId;
    // The count comes from the registration, so a preset built before any description was added
    // gets no values; each value is set to 0.0.
    const int count = method.GetSettingCount();
    m_values.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        m_values.emplace_back(true, 0.0f, method.GetSettingInfo(i));
    }
}

wxString gxMethodPreset::GetDisplayName() const
{
    return (m_flags & kPresetTranslateName) ? vex::TranslateWx(m_name) : m_name;
}

// --- Filter ----------------------------------------------------------------

std::unique_ptr<Filter> Filter::Clone() const
{
    // Only the registration number is copied; the clone's values start empty.
    std::unique_ptr<Filter> clone = CreateInstance();
    if (clone) {
        clone->m_methodId = m_methodId;
    }
    return clone;
}

void Filter::CopySettings(gxMethodSettings* dst) const
{
    if (!dst) {
        return;
    }
    // Appends without clearing dst: values up to the description count are copied, missing ones
    // are padded as unset 0.0, and values beyond the count are dropped.
    const int count = GetSettingCount();
    for (int i = 0; i < count; ++i) {
        if (size_t(i) < m_values.size()) {
            dst->m_values.push_back(m_values[i]);
        } else {
            dst->m_values.emplace_back(false, 0.0f, GetSettingInfo(i));
        }
    }
    dst->m_methodId = m_methodId;
}

std::unique_ptr<Filter> Filter::Duplicate() const
{
    std::unique_ptr<Filter> copy = Clone();
    if (copy) {
        // The clone starts with no values, so the copy ends with exactly one value per
        // description.
        CopySettings(copy.get());
    }
    return copy;
}

// --- Per-method registries -------------------------------------------------

void AddSettingInfo(const Filter& method, const FilterSettingInfo* info)
{
    // Unregistered methods and null descriptions are ignored silently.
    if (IsRegisteredId(method.m_methodId) && info) {
        Registries().settingInfos[method.m_methodId].push_back(info);
    }
}

void AddPreset(const Filter& method, std::unique_ptr<gxMethodPreset> preset, int index)
{
    auto* presets = PresetsOf(method.m_methodId);
    if (!presets || !preset) {
        return;
    }
    // An index of -1 or one past the end appends: with 3 presets, index 5 appends as the fourth.
    if (index < 0 || size_t(index) >= presets->size()) {
        presets->push_back(std::move(preset));
    } else {
        presets->insert(presets->begin() + index, std::move(preset));
    }
}

std::vector<gxMethodPreset*> SelectPresets(const Filter& method, int value, int mask)
{
    std::vector<gxMethodPreset*> selected;
    if (const auto* presets = PresetsOf(method.m_methodId)) {
        for (const auto& preset : *presets) {
            // Flags 6, value 2 and mask 2 give (6^2)&2 = 0, so the preset is kept; flags 4 give
            // (4^2)&2 = 2, so it is not.
            if (((preset->m_flags ^ value) & mask) == 0) {
                selected.push_back(preset.get());
            }
        }
    }
    return selected;
}

gxMethodPreset* GetPreset(const Filter& method, int index)
{
    const auto* presets = PresetsOf(method.m_methodId);
    if (!presets || index < 0 || size_t(index) >= presets->size()) {
        return nullptr;
    }
    return (*presets)[index].get();
}

gxMethodPreset* FindPreset(const Filter& method, const wxString& name, bool byDisplayName)
{
    // Only selectable presets are searched, so an unselectable preset is never found by name.
    for (gxMethodPreset* preset : SelectPresets(method, kPresetSelectable, kPresetSelectable)) {
        const wxString candidate = byDisplayName ? preset->GetDisplayName() : preset->m_name;
        if (candidate == name) {
            return preset;
        }
    }
    return nullptr;
}

gxMethodPreset* GetDefaultPreset(const Filter& method)
{
    if (!IsRegisteredId(method.m_methodId)) {
        return nullptr;
    }
    const wxString& defaultName = Registries().defaultPresetNames[method.m_methodId];
    if (!defaultName.empty()) {
        // A default name that matches no selectable preset falls through to the first selectable
        // one.
        if (gxMethodPreset* named = FindPreset(method, defaultName, false)) {
            return named;
        }
    }
    const auto selectable = SelectPresets(method, kPresetSelectable, kPresetSelectable);
    return selectable.empty() ? nullptr : selectable.front();
}

void ApplyDefaultPreset(Filter& method)
{
    const gxMethodPreset* preset = GetDefaultPreset(method);
    if (!preset) {
        return;
    }
    // The method's values become the preset's; a method that already carried
    // values would otherwise keep its old ones in front of the new.
    method.m_values.clear();
    const int count = method.GetSettingCount();
    // Copies at most one value per description, and fewer when the preset holds fewer values.
    for (int i = 0; i < count && size_t(i) < preset->m_values.size(); ++i) {
        method.m_values.push_back(preset->m_values[i]);
    }
}

// --- Method registry -------------------------------------------------------

int RegisterMethod(std::unique_ptr<Filter> method, int /*extra*/)
{
    if (!method) {
        return 0;
    }
    MethodRegistries& registries = Registries();
    // The cache is created only when the registry is empty and no cache exists yet.
    if (registries.methods.empty() && !registries.previewCache) {
        registries.previewCache = std::make_unique<PreviewCache>();
    }
    if (const int position = PositionOf(method.get()); position >= 0) {
        // The registry owns this object already; never own it twice.
        static_cast<void>(method.release());
        return position + 1;
    }
    // Settings must be registered before the default preset is applied, because the preset lookup
    // needs the id and the lists it fills.
    RegisterMethodSettings(*method);
    ApplyDefaultPreset(*method);
    registries.methods.push_back(std::move(method));
    // The result is 1-based: the first method returns 1.
    return int(registries.methods.size());
}

int RegisterMethod(Filter* method, int /*extra*/)
{
    // Never takes ownership, so an object not already held gives 0.
    const int position = PositionOf(method);
    return position >= 0 ? position + 1 : 0;
}

void UnregisterAllMethods()
{
    MethodRegistries& registries = Registries();
    // Last to first, so the erasures in UnregisterMethodSettings never move a list that is still
    // to be removed.
    for (auto it = registries.methods.rbegin(); it != registries.methods.rend(); ++it) {
        UnregisterMethodSettings(**it);
    }
    registries.settingInfos.clear();
    registries.presets.clear();
    registries.defaultPresetNames.clear();
    registries.methods.clear();
    registries.previewCache.reset();
}

int GetMethodCount()
{
    return int(Registries().methods.size());
}

Filter* GetMethod(int index)
{
    const auto& methods = Registries().methods;
    if (index < 0 || size_t(index) >= methods.size()) {
        return nullptr;
    }
    return methods[index].get();
}

int FindDefaultMethod()
{
    static constexpr uint32_t kPreferredCodes[] = {
        MakeMethodCode('t', 'r', 'q', 'a'),
        MakeMethodCode('t', 'r', 'q', 'b'),
        MakeMethodCode('t', 'r', 'q', 'c'),
    };
    const auto& methods = Registries().methods;
    for (uint32_t code : kPreferredCodes) {
        // Codes are tried in preference order; within one code the search runs from the last
        // registration back, so the latest registration with that code wins.
        for (int i = int(methods.size()) - 1; i >= 0; --i) {
            if (methods[i]->GetMethodCode() == code) {
                return i;
            }
        }
    }
    // With nothing registered this gives -1.
    return int(methods.size()) - 1;
}

std::unique_ptr<Filter> CreateMethod(int index)
{
    // On an empty registry FindDefaultMethod gives -1, so GetMethod below returns null.
    if (index == -1) {
        index = FindDefaultMethod();
    }
    const Filter* registered = GetMethod(index);
    if (!registered) {
        return nullptr;
    }
    std::unique_ptr<Filter> method = registered->Clone();
    if (method) {
        ApplyDefaultPreset(*method);
    }
    return method;
}

void DeleteMethod(std::unique_ptr<Filter>* method)
{
    if (method) {
        // reset deletes the method and leaves the pointer null; a null argument is ignored.
        method->reset();
    }
}

PreviewCache* GetPreviewCache()
{
    return Registries().previewCache.get();
}
