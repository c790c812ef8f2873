// The Trellis method's settings, presets and the engine parameters they give.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/method/filtertrellis.h"
#include "common/trellis/trellisfixed.h"
#include "common/trellis/trellisparams.h"
#include "vex/translate.h"

namespace {

// Each test starts from an emptied registry holding exactly one FilterTrellis; `registered` points
// at that object while the registry owns it.
class FilterTrellisTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clearing first keeps registrations left by other tests from shifting the index and count
        // checks below.
        UnregisterAllMethods();
        auto method = std::make_unique<FilterTrellis>();
        // The raw pointer is taken before the move, because `method` is empty afterwards; it stays
        // valid until UnregisterAllMethods runs in TearDown.
        registered = method.get();
        ASSERT_EQ(RegisterMethod(std::move(method)), 1);
    }
    void TearDown() override { UnregisterAllMethods(); }

    // A method carrying the values of the named preset.
    std::unique_ptr<Filter> WithPreset(const char* name)
    {
        // CreateMethod(-1) gives a method carrying the "Generic" values (see
        // NewMethodsCarryGenericNotTheRegisteredValues), which the preset's values then replace.
        std::unique_ptr<Filter> method = CreateMethod(-1);
        // With false the name is matched against untranslated preset names, so English names work
        // whatever the interface language.
        const gxMethodPreset* preset = FindPreset(*method, wxString::FromUTF8(name), false);
        // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that
        // returns a value; on a miss the method keeps its Generic values and the caller's checks
        // report the rest.
        EXPECT_NE(preset, nullptr) << name;
        if (preset) {
            method->m_values = preset->m_values;
        }
        return method;
    }

    FilterTrellis* registered = nullptr;
};

// Fixed point with 14 fraction bits, rounded: 1.0 gives 16384 and 0.375 gives 6144, so engine
// floats compare as exact integers.
int Q14(float value)
{
    return trellis::RoundToInt(double(value) * 16384.0);
}

TEST_F(FilterTrellisTest, IdentifiesItself)
{
    EXPECT_EQ(registered->GetMethodCode(), MakeMethodCode('t', 'r', 'q', 'c'));
    EXPECT_EQ(registered->GetKey(), wxString::FromUTF8("trellis"));
    EXPECT_EQ(registered->GetDisplayName(), wxString::FromUTF8("Trellis"));
    // Index 0 is the only method the fixture registered.
    EXPECT_EQ(FindDefaultMethod(), 0);

    std::unique_ptr<Filter> instance = registered->CreateInstance();
    auto* trellis = dynamic_cast<FilterTrellis*>(instance.get());
    ASSERT_NE(trellis, nullptr);
    // A fresh instance has no run in progress and no setting values; values come from presets
    // through CreateMethod.
    EXPECT_EQ(trellis->m_runParams, nullptr);
    EXPECT_TRUE(trellis->m_values.empty());
}

TEST_F(FilterTrellisTest, DescribesItsEightSettings)
{
    struct Expected {
        const char* label;
        int type;
        float min, max;
        const char* shortKey;
        const char* longKey;
    };
    // Rows are in setting-index order, the same order as every preset's value array. Fine-tuning
    // has empty short and long keys.
    const Expected expected[] = {
        {"Unsharp masking", 0, -1, 1, "nousm", "disable-unsharpmasking"},
        {"Intensity", 2, 0, 5, "in", "intensity"},
        {"Radius", 2, 0, 10, "ra", "radius"},
        {"Fine-tuning", 1, -1, 1, "", ""},
        {"Artificial detail", 2, 0, 100, "de", "detail"},
        {"Strength", 2, 0, 100, "st", "strength"},
        {"Sensitivity", 2, 0, 100, "se", "sensitivity"},
        {"Use anti-aliasing", 3, 0, 1, "aa", "anti-aliasing"},
    };
    ASSERT_EQ(registered->GetSettingCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const FilterSettingInfo* info = registered->GetSettingInfo(i);
        ASSERT_NE(info, nullptr) << i;
        EXPECT_EQ(info->label, expected[i].label) << i;
        EXPECT_EQ(info->type, expected[i].type) << i;
        EXPECT_EQ(info->min, expected[i].min) << i;
        EXPECT_EQ(info->max, expected[i].max) << i;
        EXPECT_STREQ(info->shortKey, expected[i].shortKey) << i;
        EXPECT_STREQ(info->longKey, expected[i].longKey) << i;
    }
}

TEST_F(FilterTrellisTest, BuildsTheNinePresetsInOrder)
{
    struct Expected {
        const char* name;
        float values[8];
    };
    // Column i holds the value of setting i in the table above; the last column is anti-aliasing,
    // which only "Text" turns on.
    const Expected expected[] = {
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
    ASSERT_EQ(registered->GetPresetCount(), 9);
    for (int p = 0; p < 9; ++p) {
        const gxMethodPreset* preset = GetPreset(*registered, p);
        ASSERT_NE(preset, nullptr);
        EXPECT_EQ(preset->m_name, wxString::FromUTF8(expected[p].name));
        // Every preset carries flags 6, and each value's m_info points at the registered setting
        // description, not a copy.
        EXPECT_EQ(preset->m_flags, 6);
        ASSERT_EQ(preset->m_values.size(), 8u) << expected[p].name;
        for (int i = 0; i < 8; ++i) {
            EXPECT_TRUE(preset->IsSet(i)) << expected[p].name << " " << i;
            EXPECT_EQ(preset->GetValue(i), expected[p].values[i]) << expected[p].name << " " << i;
            EXPECT_EQ(preset->m_values[i].m_info, registered->GetSettingInfo(i));
        }
    }
    // The default preset is the first one, "Generic".
    EXPECT_EQ(GetDefaultPreset(*registered), GetPreset(*registered, 0));
}

TEST_F(FilterTrellisTest, RegisteringAgainAfterUnregisterKeepsEightSettingsAndNinePresets)
{
    // Two rounds show that registering again after unregistering gives 8 settings and 9 presets,
    // not doubled lists.
    for (int round = 0; round < 2; ++round) {
        UnregisterAllMethods();
        auto method = std::make_unique<FilterTrellis>();
        FilterTrellis* raw = method.get();
        ASSERT_EQ(RegisterMethod(std::move(method)), 1);
        EXPECT_EQ(raw->GetSettingCount(), 8) << "round " << round;
        EXPECT_EQ(raw->GetPresetCount(), 9) << "round " << round;
        EXPECT_EQ(raw->GetSettingInfo(0)->label, "Unsharp masking");
    }
}

TEST_F(FilterTrellisTest, NewMethodsCarryGenericNotTheRegisteredValues)
{
    // Changes to the registered instance must not reach new methods; CreateMethod(-1) still yields
    // Generic's strength 50, radius 2.5 and setting 0 value 1.
    registered->SetValue(kTrellisStrength, 99.0f);
    registered->SetFlag(kTrellisUnsharpMask, false);
    std::unique_ptr<Filter> method = CreateMethod(-1);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->GetValueByKey("st"), 50.0f);
    EXPECT_TRUE(method->GetBoolByKey("nousm"));
    EXPECT_EQ(method->GetValueByKey("ra"), 2.5f);
}

// The engine parameters of every preset, as the engine sees them in Q14.
TEST_F(FilterTrellisTest, PresetsGiveTheGoldenEngineParameters)
{
    // Detail is compared as an integer and the three weights as Q14. Unsharp amount and radius
    // equal the preset's intensity and radius, for example Photo - Regular gives 2 and 2.
    struct Golden {
        const char* preset;
        int detail;
        int strength;
        int edgeWeight;
        int sensitivity;
        bool antiAliasing;
        double amount;
        double radius;
    };
    // Detail is the setting times 0.4, truncated: 5 gives 2, 15 gives 6, 30 gives 12. Strength 50
    // gives 6144 (0.375), and sensitivity 40 gives 3775.
    const Golden golden[] = {
        {"Generic", 2, 6144, 8089, 3775, false, 1, 2.5},
        {"Photo - Regular", 4, 6144, 8089, 3775, false, 2, 2},
        {"Photo - Detailed", 2, 8786, 10392, 1285, false, 2.5, 3},
        {"Photo - Soft", 2, 3195, 5215, 4711, false, 1, 2},
        {"Photo - Portrait", 6, 10752, 12012, 914, false, 2.25, 2.75},
        {"Photo - Grained", 12, 4588, 6629, 7056, false, 1.5, 1.75},
        {"Graphics - Regular", 4, 10752, 12012, 623, false, 1, 2.5},
        {"Graphics - Strong Edges", 4, 14008, 14579, 122, false, 2.25, 2.75},
        {"Text", 0, 16384, 16384, 0, true, 3, 3.5},
    };
    for (const Golden& g : golden) {
        std::unique_ptr<Filter> method = WithPreset(g.preset);
        const TrellisRunSettings run = TrellisRunSettingsFrom(*method);
        EXPECT_EQ(run.detail, g.detail) << g.preset;
        EXPECT_EQ(Q14(run.strength), g.strength) << g.preset;
        EXPECT_EQ(Q14(run.edgeWeight), g.edgeWeight) << g.preset;
        EXPECT_EQ(Q14(run.sensitivity), g.sensitivity) << g.preset;
        EXPECT_EQ(run.antiAliasing, g.antiAliasing) << g.preset;
        EXPECT_TRUE(run.unsharpMask) << g.preset;
        EXPECT_EQ(run.unsharpAmount, g.amount) << g.preset;
        EXPECT_EQ(run.unsharpRadius, g.radius) << g.preset;
    }
}

TEST_F(FilterTrellisTest, SettingValuesAtTheEdgesOfTheirRanges)
{
    std::unique_ptr<Filter> method = CreateMethod(-1);
    struct Case {
        int setting;
        float value;
        int detail;       // -1: not checked
        int sensitivity;  // Q14, -1: not checked
        int strength;     // Q14, -1: not checked
    };
    // -1 marks a field a case does not check, since the checked values are never negative. Detail
    // 2.4 gives trunc(0.96) = 0 and 2.5 gives 1. Sensitivity runs backwards: 100 gives 0 and 0
    // gives 16384.
    const Case cases[] = {
        {kTrellisDetail, 2.4f, 0, -1, -1},  // trunc(0.96): no artificial detail
        {kTrellisDetail, 2.5f, 1, -1, -1},          {kTrellisDetail, 100.0f, 40, -1, -1},
        {kTrellisSensitivity, 100.0f, -1, 0, -1},  // no fall-off
        {kTrellisSensitivity, 0.0f, -1, 16384, -1}, {kTrellisStrength, 0.0f, -1, -1, 0},
        {kTrellisStrength, 100.0f, -1, -1, 16384},
    };
    for (const Case& c : cases) {
        // Each case edits a duplicate of the Generic method, so earlier cases' values do not carry
        // over.
        std::unique_ptr<Filter> copy = method->Duplicate();
        copy->SetValue(c.setting, c.value);
        const TrellisRunSettings run = TrellisRunSettingsFrom(*copy);
        if (c.detail >= 0) {
            EXPECT_EQ(run.detail, c.detail) << "setting " << c.setting << " = " << c.value;
        }
        if (c.sensitivity >= 0) {
            EXPECT_EQ(Q14(run.sensitivity), c.sensitivity) << "setting " << c.setting << " = " << c.value;
        }
        if (c.strength >= 0) {
            EXPECT_EQ(Q14(run.strength), c.strength) << "setting " << c.setting << " = " << c.value;
            // At strength 0 and 100 the edge weight equals the strength, 0 and 16384.
            EXPECT_EQ(Q14(run.edgeWeight), c.strength) << "0 and 1 are fixed points of the edge weight";
        }
    }
}

TEST_F(FilterTrellisTest, UnsharpMaskOffLeavesAmountAndRadiusAtZero)
{
    struct Case {
        bool set;
        float value;
    };
    // In these cases unsharp masking is off when the flag is unset, even with value 1, and when it
    // is set with 0, 0.5 or -1; off also zeroes amount and radius.
    for (const Case c : {Case{true, 0.0f}, Case{false, 1.0f}, Case{true, 0.5f}, Case{true, -1.0f}}) {
        std::unique_ptr<Filter> method = WithPreset("Text");
        method->SetValue(kTrellisUnsharpMask, c.value);
        method->SetFlag(kTrellisUnsharpMask, c.set);
        const TrellisRunSettings run = TrellisRunSettingsFrom(*method);
        EXPECT_FALSE(run.unsharpMask) << "set " << c.set << " value " << c.value;
        EXPECT_EQ(run.unsharpAmount, 0.0);
        EXPECT_EQ(run.unsharpRadius, 0.0);
    }
}

// Preset names are translated when shown; setting labels keep the language
// they were first registered in.
TEST_F(FilterTrellisTest, PresetNamesAreShownInTheInterfaceLanguage)
{
    // German must be found at an index above 0; the test returns the language to index 0 at its
    // end.
    const int german = vex::FindLanguage("de_DE", false);
    ASSERT_GT(german, 0);
    vex::SetLanguage(german);

    const gxMethodPreset* regular = GetPreset(*registered, 1);
    EXPECT_EQ(regular->GetDisplayName(), wxString::FromUTF8("Foto - Normal"));
    // With true the lookup matches the translated display name; with false only the untranslated
    // "Photo - Regular" matches.
    EXPECT_EQ(FindPreset(*registered, wxString::FromUTF8("Foto - Normal"), true), regular);
    EXPECT_EQ(FindPreset(*registered, wxString::FromUTF8("Foto - Normal"), false), nullptr);
    EXPECT_EQ(FindPreset(*registered, wxString::FromUTF8("Photo - Regular"), false), regular);

    // Registering while German is active still gives the English setting label.
    UnregisterAllMethods();
    auto method = std::make_unique<FilterTrellis>();
    FilterTrellis* raw = method.get();
    RegisterMethod(std::move(method));
    EXPECT_EQ(raw->GetSettingInfo(kTrellisStrength)->label, "Strength");

    // This reset is skipped if an ASSERT above fails, and later tests would then run in German.
    vex::SetLanguage(0);
}

// No-op row I/O, so the tests can fill and read the parameter fields without running the engine.
class RecordingParams : public TrellisParams {
public:
    void SetSourceWindow(int, int, int, int) override {}
    bool GetSourceRow(int, std::uint8_t*) override { return true; }
    bool PutRow(int, const std::uint32_t*) override { return true; }
};

TEST_F(FilterTrellisTest, EngineSettingsReachTheParameters)
{
    std::unique_ptr<Filter> method = WithPreset("Text");
    RecordingParams params;
    // Text gives detail 0, strength and edge weight 1.0, and sensitivity 0.0, which matches its
    // Q14 golden values 16384, 16384 and 0.
    ApplyEngineSettings(TrellisRunSettingsFrom(*method), params);
    EXPECT_EQ(params.m_detail, 0);
    EXPECT_EQ(params.m_strength, 1.0f);
    EXPECT_EQ(params.m_edgeWeight, 1.0f);
    EXPECT_EQ(params.m_sensitivity, 0.0f);
    EXPECT_TRUE(params.m_bAntiAliasing);
    EXPECT_EQ(params.m_bSharedEdge, 0) << "left at its default";
}

TEST_F(FilterTrellisTest, ProgressFollowsTheRunningParameters)
{
    FilterTrellis method;
    EXPECT_EQ(method.GetProgress(), 0.0f);
    EXPECT_EQ(method.GetOutputProgress(), 0.0f);

    RecordingParams params;
    params.m_pixelsTotal = 400;
    // The method reads progress through this pointer to a stack object; it is cleared before
    // `params` goes out of scope.
    method.m_runParams = &params;
    EXPECT_EQ(method.GetProgress(), 0.0f);
    params.m_pixelsDone = 100;
    // Without anti-aliasing, progress is done over total: 100 / 400 = 0.25.
    EXPECT_FLOAT_EQ(method.GetProgress(), 0.25f);

    params.m_bAntiAliasing = true;
    params.m_pixelsDone = 0;
    // With anti-aliasing, progress starts at 0.08 before any pixel and still reaches 1.0 when all
    // 400 pixels are done.
    EXPECT_FLOAT_EQ(method.GetProgress(), 0.08f) << "the template pass counts before the first pixel";
    params.m_pixelsDone = 400;
    EXPECT_FLOAT_EQ(method.GetProgress(), 1.0f);

    params.m_outputProgress = 0.5f;
    // Output progress is passed through unchanged from the parameters' own field.
    EXPECT_EQ(method.GetOutputProgress(), 0.5f);
    method.m_runParams = nullptr;
}

}  // namespace
