#pragma once
// The settings store: typed reads and writes of the application's persistent
// settings, kept in the toolkit's configuration files, one file per scope.
//
// Every access opens the scope's configuration, does one read or one write and
// closes it again, so a write is on disk when the call returns and nothing is
// held open between calls. The store is meant for a handful of values and is
// used on the GUI thread only; it takes no locks.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/string.h>

class wxConfigBase;
class wxFileConfig;

namespace vex {

enum ConfigScope : int32_t {
    kConfigCommon = 0,   // "Common": shared by all of the vendor's applications
    kConfigProduct = 1,  // the product family's scope, when the application has one
    kConfigApp = 2,      // the application's own settings
};

// Keys used by more than one part of the program.
inline constexpr const wchar_t* kLanguageKey = L"/Language";
inline constexpr const wchar_t* kUpgradeInfoKey = L"UpgradeInfo";
inline constexpr const wchar_t* kLastCheckForUpdateKey = L"LastCheckForUpdate";
inline constexpr const wchar_t* kReminderFrequencyKey = L"CheckForUpdateReminderFreq";

// A configuration object over the files of `name`: the user's file, which is
// written, and the system-wide file, which supplies defaults. Environment
// variables in values are not expanded. Null when `name` is empty.
std::unique_ptr<wxFileConfig> CreateConfig(const wxString& name);

// CreateConfig of the running product's name.
std::unique_ptr<wxFileConfig> CreateProductConfig();

// True when the running application reports a product scope name.
bool HasProductScope();

// The configuration object of a scope, made on first use and kept until
// ReleaseConfig. Quiet and ordinary accesses keep separate objects. Null when
// the scope's configuration cannot be made.
wxConfigBase* GetConfig(ConfigScope scope, bool quiet);

// Writes the kept object of the scope to its file, deletes it and puts back
// the global configuration that GetConfig replaced, if any. Answers false when
// the file could not be written.
bool ReleaseConfig(ConfigScope scope, bool quiet);

// One write each. Quiet writes report nothing when the file cannot be
// written; all of them answer whether the value reached the file.
bool WriteConfigInt(ConfigScope scope, const wxString& key, long value, bool quiet = false);
bool WriteConfigString(ConfigScope scope, const wxString& key, const wxString& value, bool quiet = false);

// Reads a whole number; answers whether the key exists and holds one. `out`
// is left alone otherwise.
bool ReadConfigInt(ConfigScope scope, const wxString& key, long& out);

// Reads a text; answers whether the key exists. With a non-empty default,
// `out` becomes the stored text or the default; with an empty default it is
// changed only when the key exists.
bool ReadConfigString(ConfigScope scope, const wxString& key, wxString& out, const wxString& defaultValue);

bool WriteAppInt(const wxString& key, long value, bool quiet = false);
bool ReadAppInt(const wxString& key, long& out);
bool WriteCommonInt(const wxString& key, long value, bool quiet = false);
bool WriteCommonString(const wxString& key, const wxString& value, bool quiet = false);

// The Common configuration for a caller that does several accesses in a row.
// Pair every call with ReleaseCommonConfig, which writes the file.
wxConfigBase* GetCommonConfig();
bool ReleaseCommonConfig();

// The interface language code. It is stored in the Common scope; older
// installations may have it in the application scope only, which the read
// falls back to.
bool WriteLanguage(const wxString& code, bool quiet = false);
wxString ReadLanguage(const wxString& defaultValue);

// What the update service last said about upgrades, and when it was asked.
// Both live in the product scope when there is one, else in the application's.
bool WriteUpgradeInfo(const wxString& text);
wxString ReadUpgradeInfo();
bool WriteLastCheckForUpdate();

// How many days the update reminder waits: 0..99, 30 when never set.
long ReadUpdateReminderFrequency();

// An application's table of its own keys, addressed by index. Making one sets
// the configuration name (empty: the product's name) and the group below which
// the application scope's keys live (empty: the root).
class SettingsKeyTable {
public:
    SettingsKeyTable(const char* const* keys, size_t count, const wxString& configName,
                     const wxString& subGroup);

    size_t GetCount() const { return count_; }

    // An index at or beyond the count writes nothing and reads as absent.
    bool WriteString(size_t index, const wxString& value) const;
    bool ReadString(size_t index, wxString& out, const wxString& defaultValue) const;
    bool WriteBool(size_t index, bool value) const;
    bool ReadBool(size_t index, bool& out) const;

    // Deletes a group of the application scope with everything in it. One
    // leading "/" is ignored.
    bool DeleteGroup(const wxString& group) const;

private:
    const char* KeyAt(size_t index) const { return index < count_ ? keys_[index] : nullptr; }

    const char* const* keys_;
    size_t count_;
};

}  // namespace vex
