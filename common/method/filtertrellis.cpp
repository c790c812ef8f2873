/*
 * Describes the Trellis method to the filter framework, with its settings and built-in presets,
 * and turns stored setting values into a TrellisRunSettings. ApplyEngineSettings then copies that
 * struct's engine part into TrellisParams. RegisterSettings translates each label first, then adds
 * every setting description, then every preset, filling each preset's values by setting index. The
 * progress queries read m_runParams and report 0 while it is null.
 */
#include "common/method/filtertrellis.h"

#include <cmath>

#include "common/trellis/trellisparams.h"
#include "vex/translate.h"

namespace {

// The settings the dialogs show, in index order. Labels are translated once,
// when the method first registers.
FilterSettingInfo g_trellisSettings[kTrellisSettingCount] = {
    {"Unsharp masking", kSettingUnsharpSwitch, -1.0f, 1.0f, "nousm", "disable-unsharpmasking"},
    {"Intensity", kSettingNumber, 0.0f, 5.0f, "in", "intensity"},
    {"Radius", kSettingNumber, 0.0f, 10.0f, "ra", "radius"},
    {"Fine-tuning", kSettingHeading, -1.0f, 1.0f, "", ""},
    {"Artificial detail", kSettingNumber, 0.0f, 100.0f, "de", "detail"},
    {"Strength", kSettingNumber, 0.0f, 100.0f, "st", "strength"},
    {"Sensitivity", kSettingNumber, 0.0f, 100.0f, "se", "sensitivity"},
    {"Use anti-aliasing", kSettingYesNo, 0.0f, 1.0f, "aa", "anti-aliasing"},
};

// Values are in setting order, so index 3, the heading, also carries a value, and index 7 holds 0
// or 1 for anti-aliasing.
struct BuiltInPreset {
    const char* name;  // English; shown translated
    float values[kTrellisSettingCount];
};

// The first one is the default preset.
constexpr BuiltInPreset kBuiltInPresets[] = {
    {"Generic", {1, 1, 2.5f, 1, 5, 50, 40, 0}},
    {"Photo - Regular", {1, 2, 2, 1, 10, 50, 40, 0}},
    {"Photo - Detailed", {1, 2.5f, 3, 1, 5, 65, 60, 0}},
    {"Photo - Soft", {1, 1, 2, 1, 5, 30, 35, 0}},
    {"Photo - Portrait", {1, 2.25f, 2.75f, 1, 15, 75, 65, 0}},
    {"Photo - Grained", {1, 1.5f, 1.75f, 1, 30, 40, 25, 0}},
    {"Graphics - Regular", {1, 1, 2.5f, 1, 10, 75, 70, 0}},
    {"Graphics - Strong Edges", {1, 2.25f, 2.75f, 1, 10, 90, 85, 0}},
    {"Text", {1, 3, 3.5f, 1, 0, 100, 100, 1}},
};

}  // namespace

TrellisRunSettings TrellisRunSettingsFrom(const gxMethodSettings& settings)
{
    TrellisRunSettings run;

    // The switch is "on" when it reads true, whatever its key's name suggests.
    run.unsharpMask = settings.GetBoolByKey("nousm");
    // When the switch reads false, amount and radius keep their default 0.
    if (run.unsharpMask) {
        run.unsharpAmount = settings.GetValueByKey("in");
        run.unsharpRadius = settings.GetValueByKey("ra");
    }

    // The arithmetic is float (the edge weight's square root double) so that
    // the engine's fixed-point parameters come out the same on every build.
    const float de = settings.GetValueByKey("de");
    // Example: de = 37 gives 14.8, truncated to 14. de = 100 gives 40.
    run.detail = int(std::trunc(de * 0.4f));

    // Both curves are (x + x^2) / 2: gentle near 0, reaching 1 at 100.
    const float s = settings.GetValueByKey("st") * 0.01f;
    // Example: st = 50 gives s = 0.5 and strength (0.25 - 0.5) * 0.5 + 0.5 = 0.375.
    run.strength = (s * s - s) * 0.5f + s;
    // Continuing the example: (0.375 + 0.612) / 2 ≈ 0.494. The weight is the mean of the strength
    // and its square root, so it is 0 at st = 0 and 1 at st = 100.
    run.edgeWeight = float((double(run.strength) + std::sqrt(double(run.strength))) * 0.5);

    // Sensitivity runs backwards. se = 40 gives t = 0.6, cone 0.6 + (0.36 - 0.6) * 0.5 = 0.48 and
    // sensitivity 0.2304. se = 100 gives 0 and se = 0 gives 1.
    const float t = settings.GetValueByKey("se") * -0.01f + 1.0f;
    const float cone = t + (t * t - t) * 0.5f;
    run.sensitivity = cone * cone;

    run.antiAliasing = settings.GetBoolByKey("aa");
    return run;
}

void ApplyEngineSettings(const TrellisRunSettings& run, TrellisParams& params)
{
    params.m_detail = run.detail;
    params.m_strength = run.strength;
    params.m_edgeWeight = run.edgeWeight;
    params.m_sensitivity = run.sensitivity;
    params.m_bAntiAliasing = run.antiAliasing;
}

void FilterTrellis::RegisterSettings()
{
    for (FilterSettingInfo& info : g_trellisSettings) {
        info.TranslateLabelOnce();
    }
    for (const FilterSettingInfo& info : g_trellisSettings) {
        AddSettingInfo(*this, &info);
    }
    for (const BuiltInPreset& builtIn : kBuiltInPresets) {
        auto preset = std::make_unique<gxMethodPreset>(*this, wxString::FromUTF8(builtIn.name));
        // Bounded by both counts, so a preset with fewer value slots than settings only fills the
        // slots it has.
        for (int i = 0; i < kTrellisSettingCount && size_t(i) < preset->m_values.size(); ++i) {
            preset->m_values[i].m_value = builtIn.values[i];
        }
        AddPreset(*this, std::move(preset));
    }
}

float FilterTrellis::GetProgress() const
{
    if (!m_runParams) {
        return 0.0f;
    }
    const auto done = unsigned(m_runParams->m_pixelsDone);
    const auto total = unsigned(m_runParams->m_pixelsTotal);
    const float fraction = total ? float(done) / float(total) : 0.0f;
    // A total of 0 counts as no progress. With anti-aliasing, half the pixels done reads 0.08 +
    // 0.92 * 0.5 = 0.54.
    return m_runParams->m_bAntiAliasing ? 0.08f + 0.92f * fraction : fraction;
}

float FilterTrellis::GetOutputProgress() const
{
    return m_runParams ? m_runParams->m_outputProgress.load() : 0.0f;
}

std::unique_ptr<Filter> FilterTrellis::CreateInstance() const
{
    return std::make_unique<FilterTrellis>();
}

wxString FilterTrellis::GetDisplayName() const
{
    return vex::TranslateWx("Trellis");
}

wxString FilterTrellis::GetKey() const
{
    return wxString::FromUTF8("trellis");
}
