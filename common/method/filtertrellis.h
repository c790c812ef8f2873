#pragma once
// The Trellis resampling method: its eight settings, nine built-in presets and
// the translation of setting values into the engine's parameters.
#include <cstdint>
#include <memory>

#include "common/method/filter.h"

class TrellisParams;

// Indices of the Trellis settings, in description order.
enum TrellisSetting : int {
    kTrellisUnsharpMask = 0,   // "nousm": on when it reads true
    kTrellisIntensity = 1,     // "in"
    kTrellisRadius = 2,        // "ra"
    kTrellisFineTuning = 3,    // heading, no key
    kTrellisDetail = 4,        // "de"
    kTrellisStrength = 5,      // "st"
    kTrellisSensitivity = 6,   // "se"
    kTrellisAntiAliasing = 7,  // "aa"
    kTrellisSettingCount = 8,
};

// What one run of the method does, derived from the settings alone.
struct TrellisRunSettings {
    // Unsharp mask; amount and radius are 0 when the mask is off.
    bool unsharpMask = false;
    double unsharpAmount = 0.0;
    double unsharpRadius = 0.0;
    // Engine parameters.
    int detail = 0;            // artificial detail, 0 = off
    float strength = 0.0f;     // weight of the second difference in the edge map
    float edgeWeight = 0.0f;   // weight of first differences in the edge map
    float sensitivity = 0.0f;  // distance fall-off of the envelope cone
    bool antiAliasing = false;
};

// Reads the settings by their short keys, so any value set with the Trellis
// descriptions converts; an unknown key reads 0.
TrellisRunSettings TrellisRunSettingsFrom(const gxMethodSettings& settings);

// Copies the engine parameters of run into params.
void ApplyEngineSettings(const TrellisRunSettings& run, TrellisParams& params);

class FilterTrellis : public Filter {
public:
    static constexpr uint32_t kMethodCode = MakeMethodCode('t', 'r', 'q', 'c');

    FilterTrellis() = default;
    ~FilterTrellis() override = default;

    void RegisterSettings() override;
    uint32_t GetMethodCode() const override { return kMethodCode; }
    // 0 between runs. With anti-aliasing the template pass counts as the
    // first 8 %.
    float GetProgress() const override;
    float GetOutputProgress() const override;
    std::unique_ptr<Filter> CreateInstance() const override;
    void Run(ImageAccessor* src, const vex::FloatRect& srcRect, ImageAccessor* dst,
             const vex::IntRect& dstRect, ResizeBase* job, bool usePreviewCache,
             uint32_t previewKey) override;
    wxString GetDisplayName() const override;
    wxString GetKey() const override;

    // The parameters of the run in progress (set by Run, which owns them);
    // null between runs. The progress queries read them.
    TrellisParams* m_runParams = nullptr;
};
