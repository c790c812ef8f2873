/*
 * Reads and writes the program's settings through toolkit file configurations, one per scope:
 * common, product and application. Every access starts at GetConfig, which makes or reuses a kept
 * object for the scope and quiet flag and sets its path. It ends in ReleaseKeptConfig, which takes
 * the object out of its slot, writes it and destroys it, so the next access reads the files
 * afresh. ConfigAccess pairs the two for one call, and the public read and write helpers build on
 * it. SettingsKeyTable's constructor sets the shared name and sub-group of the application scope,
 * which later application-scope accesses use.
 */
#include "vex/settings.h"

#include <algorithm>
#include <array>
#include <ctime>

#include <wx/app.h>
#include <wx/convauto.h>
#include <wx/fileconf.h>
#include <wx/log.h>

#include "vex/appidentity.h"
#include "vex/platform/configfiles.h"

namespace vex {

namespace {

// Size of each row of kept objects; IsKnownScope accepts only 0..kScopeCount-1.
constexpr size_t kScopeCount = 3;
const wxString kVendorName = L"Dunmere";

// Process-wide store state. Only the GUI thread uses it.
struct StoreState {
    wxString configName;  // the application scope's configuration, empty: app name
    wxString subGroup;    // group of the application scope's keys, empty: root

    // Kept configuration objects, indexed by [quiet][scope].
    std::array<std::array<std::unique_ptr<wxFileConfig>, kScopeCount>, 2> kept;

    // The global configuration replaced while the application scope with a
    // sub-group is global. A flag of its own, because the replaced one may
    // be null and must still be put back.
    bool replacedGlobal = false;
    wxConfigBase* previousGlobal = nullptr;
};

StoreState& State()
{
    // A function-local static, made on first call.
    static StoreState state;
    return state;
}

bool IsKnownScope(ConfigScope scope)
{
    // Guards the array index: any value outside 0..2, negative ones included, is refused before
    // kept is indexed.
    return scope >= 0 && static_cast<size_t>(scope) < kScopeCount;
}

wxString ConfigNameOfScope(ConfigScope scope)
{
    // Example: the application scope with no configName and no application object gives an empty
    // name, so CreateConfig makes nothing and the access fails.
    switch (scope) {
    case kConfigCommon:
        return L"Common";
    case kConfigProduct:
        return GetAppIdentity().GetProductScopeName();
    case kConfigApp: {
        const StoreState& state = State();
        if (!state.configName.empty())
            return state.configName;
        const wxAppConsole* app = wxAppConsole::GetInstance();
        return app ? app->GetAppName() : wxString();
    }
    }
    return wxString();
}

// The scope where the update information is kept.
ConfigScope UpdateInfoScope()
{
    // Chosen on each call, so the update keys go to the product scope exactly when it has a name.
    return HasProductScope() ? kConfigProduct : kConfigApp;
}

bool ReleaseKeptConfig(ConfigScope scope, bool quiet, bool mayHaveWritten)
{
    if (!IsKnownScope(scope))
        return false;
    StoreState& state = State();
    // Moving the object out empties the slot; the object dies when this function returns, and the
    // next GetConfig makes a new one.
    std::unique_ptr<wxFileConfig> config = std::move(state.kept[quiet ? 1 : 0][scope]);
    // The global is put back before the object can die, because the toolkit's global may point at
    // it.
    if (state.replacedGlobal) {
        wxConfigBase::Set(state.previousGlobal);
        state.previousGlobal = nullptr;
        state.replacedGlobal = false;
    }
    // False when no object is kept for this scope and quiet flag.
    if (!config)
        return false;
    // The folder of the user's file may not exist yet and the toolkit does
    // not make it. Reads leave the disk alone.
    if (mayHaveWritten)
        platform::EnsureUserConfigFolder();
    return config->Flush();
}

// One access: the scope's object is made (or taken) here and written and
// deleted when the access ends.
class ConfigAccess {
public:
    // The object is taken at construction; a null one (unknown scope or empty name) makes the
    // access test false.
    ConfigAccess(ConfigScope scope, bool quiet, bool writes)
        : scope_(scope), quiet_(quiet), writes_(writes), config_(GetConfig(scope, quiet))
    {}
    ~ConfigAccess()
    {
        // Runs Release once when the access ends without an explicit Release, so the kept object
        // is always written and freed.
        if (!released_)
            Release();
    }
    ConfigAccess(const ConfigAccess&) = delete;
    ConfigAccess& operator=(const ConfigAccess&) = delete;

    wxConfigBase* operator->() const { return config_; }
    explicit operator bool() const { return config_ != nullptr; }

    // Ends the access early and answers whether the file was written.
    bool Release()
    {
        released_ = true;
        // writes_ decides whether the user's folder is made before the flush.
        return config_ && ReleaseKeptConfig(scope_, quiet_, writes_);
    }

private:
    ConfigScope scope_;
    bool quiet_;
    bool writes_;
    wxConfigBase* config_;
    bool released_ = false;
};

// A write: the value goes in and the file is written before the call returns.
template <typename Value>
bool WriteValue(ConfigScope scope, const wxString& key, const Value& value, bool quiet)
{
    // The silence lasts past the explicit Release below, so a failing flush of a quiet write logs
    // nothing either.
    std::unique_ptr<wxLogNull> silence;
    if (quiet)
        silence = std::make_unique<wxLogNull>();
    ConfigAccess config(scope, quiet, true);
    if (!config)
        return false;
    const bool stored = config->Write(key, value);
    // Both must hold: a value stored but not written, or a written file whose Write failed,
    // answers false.
    return config.Release() && stored;
}

}  // namespace

std::unique_ptr<wxFileConfig> CreateConfig(const wxString& name)
{
    // Null for an empty name; GetConfig then answers null and every access reports failure.
    if (name.empty())
        return nullptr;
    // Silences what the toolkit logs while reading the user and system files.
    wxLogNull silence;
    auto config = std::make_unique<wxFileConfig>(
        name, kVendorName, platform::UserConfigFile(name), platform::SystemConfigFile(name),
        wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE, wxConvAuto());
    // Values are taken literally: one holding $HOME stays as written.
    config->SetExpandEnvVars(false);
    return config;
}

std::unique_ptr<wxFileConfig> CreateProductConfig()
{
    return CreateConfig(GetAppIdentity().GetProductName());
}

bool HasProductScope()
{
    return !GetAppIdentity().GetProductScopeName().empty();
}

wxConfigBase* GetConfig(ConfigScope scope, bool quiet)
{
    if (!IsKnownScope(scope))
        return nullptr;
    StoreState& state = State();
    // Quiet and normal accesses keep separate objects, and only a normal one may become the
    // toolkit's global configuration.
    std::unique_ptr<wxFileConfig>& slot = state.kept[quiet ? 1 : 0][scope];
    if (!slot)
        slot = CreateConfig(ConfigNameOfScope(scope));
    if (!slot)
        return nullptr;

    // The path is set on every access because a kept object may still carry an earlier path.
    // Example: sub-group "Viewer" makes key "Zoom" refer to /Viewer/Zoom.
    if (scope == kConfigApp && !state.subGroup.empty()) {
        slot->SetPath(L"/" + state.subGroup);
        // Code that reads the toolkit's global configuration sees the
        // application's group while the access lasts.
        if (!quiet && !state.replacedGlobal) {
            // Set returns the previous global, which ReleaseKeptConfig puts back; replacedGlobal
            // stops a second access from saving this object as the previous one.
            state.previousGlobal = wxConfigBase::Set(slot.get());
            state.replacedGlobal = true;
        }
    } else {
        slot->SetPath(L"/");
    }
    return slot.get();
}

bool ReleaseConfig(ConfigScope scope, bool quiet)
{
    // A caller of GetConfig may have written, so the user's folder is made when missing.
    return ReleaseKeptConfig(scope, quiet, true);
}

bool WriteConfigInt(ConfigScope scope, const wxString& key, long value, bool quiet)
{
    return WriteValue(scope, key, value, quiet);
}

bool WriteConfigString(ConfigScope scope, const wxString& key, const wxString& value, bool quiet)
{
    return WriteValue(scope, key, value, quiet);
}

bool ReadConfigInt(ConfigScope scope, const wxString& key, long& out)
{
    ConfigAccess config(scope, false, false);
    if (!config)
        return false;
    long value = 0;
    // out keeps its value when the key is missing or cannot be read.
    if (!config->Read(key, &value))
        return false;
    out = value;
    return true;
}

bool ReadConfigString(ConfigScope scope, const wxString& key, wxString& out, const wxString& defaultValue)
{
    ConfigAccess config(scope, false, false);
    if (!config)
        return false;
    wxString value;
    const bool exists = config->Read(key, &value);
    // Example: a missing key with default "en" sets out to "en" but still answers false; with an
    // empty default out keeps its value.
    if (exists)
        out = value;
    else if (!defaultValue.empty())
        out = defaultValue;
    return exists;
}

bool WriteAppInt(const wxString& key, long value, bool quiet)
{
    return WriteConfigInt(kConfigApp, key, value, quiet);
}

bool ReadAppInt(const wxString& key, long& out)
{
    return ReadConfigInt(kConfigApp, key, out);
}

bool WriteCommonInt(const wxString& key, long value, bool quiet)
{
    return WriteConfigInt(kConfigCommon, key, value, quiet);
}

bool WriteCommonString(const wxString& key, const wxString& value, bool quiet)
{
    return WriteConfigString(kConfigCommon, key, value, quiet);
}

wxConfigBase* GetCommonConfig()
{
    return GetConfig(kConfigCommon, false);
}

bool ReleaseCommonConfig()
{
    return ReleaseConfig(kConfigCommon, false);
}

bool WriteLanguage(const wxString& code, bool quiet)
{
    return WriteConfigString(kConfigCommon, kLanguageKey, code, quiet);
}

wxString ReadLanguage(const wxString& defaultValue)
{
    wxString code;
    // The common scope wins. Only when it lacks the key is the application scope asked, and the
    // default fills in when neither has it.
    if (ReadConfigString(kConfigCommon, kLanguageKey, code, wxString()))
        return code;
    code = defaultValue;
    ReadConfigString(kConfigApp, kLanguageKey, code, defaultValue);
    return code;
}

bool WriteUpgradeInfo(const wxString& text)
{
    return WriteConfigString(UpdateInfoScope(), kUpgradeInfoKey, text);
}

wxString ReadUpgradeInfo()
{
    wxString text;
    ReadConfigString(UpdateInfoScope(), kUpgradeInfoKey, text, wxString());
    return text;
}

bool WriteLastCheckForUpdate()
{
    // Seconds since 1970 in full 64 bits, so the value stays right after 2038.
    const long long now = static_cast<long long>(std::time(nullptr));
    return WriteConfigString(UpdateInfoScope(), kLastCheckForUpdateKey, wxString::Format(L"%lld", now));
}

long ReadUpdateReminderFrequency()
{
    constexpr long kDefaultDays = 30;
    long days = kDefaultDays;
    // A missing key gives 30; a stored value is held to 0..99, so 150 gives 99 and -5 gives 0.
    if (!ReadConfigInt(kConfigApp, kReminderFrequencyKey, days))
        return kDefaultDays;
    return std::clamp(days, 0L, 99L);
}

// A null table gives count_ 0 whatever count says.
SettingsKeyTable::SettingsKeyTable(const char* const* keys, size_t count, const wxString& configName,
                                   const wxString& subGroup)
    : keys_(keys), count_(keys ? count : 0)
{
    StoreState& state = State();
    // An empty configName falls back to the product name; both values apply to every later
    // application-scope access.
    state.configName = configName.empty() ? GetAppIdentity().GetProductName() : configName;
    state.subGroup = subGroup;
}

bool SettingsKeyTable::WriteString(size_t index, const wxString& value) const
{
    const char* key = KeyAt(index);
    return key && WriteConfigString(kConfigApp, wxString::FromUTF8(key), value);
}

bool SettingsKeyTable::ReadString(size_t index, wxString& out, const wxString& defaultValue) const
{
    const char* key = KeyAt(index);
    return key && ReadConfigString(kConfigApp, wxString::FromUTF8(key), out, defaultValue);
}

bool SettingsKeyTable::WriteBool(size_t index, bool value) const
{
    const char* key = KeyAt(index);
    // Written as a bool through WriteValue, never quietly.
    return key && WriteValue(kConfigApp, wxString::FromUTF8(key), value, false);
}

bool SettingsKeyTable::ReadBool(size_t index, bool& out) const
{
    const char* key = KeyAt(index);
    if (!key)
        return false;
    // writes is false, so a lookup does not make the user's folder.
    ConfigAccess config(kConfigApp, false, false);
    if (!config)
        return false;
    bool value = false;
    if (!config->Read(wxString::FromUTF8(key), &value))
        return false;
    out = value;
    return true;
}

bool SettingsKeyTable::DeleteGroup(const wxString& group) const
{
    wxString path = group;
    // Dropping a leading slash makes the group relative to the current path, which is the
    // sub-group when one is set. Example: "/Recent" with sub-group "Viewer" deletes
    // /Viewer/Recent.
    if (path.StartsWith(L"/"))
        path.erase(0, 1);
    ConfigAccess config(kConfigApp, false, true);
    if (!config)
        return false;
    const bool deleted = config->DeleteGroup(path);
    // False unless the group was deleted and the file was written.
    return config.Release() && deleted;
}

}  // namespace vex
