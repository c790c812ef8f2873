// Methods, their setting values and presets, and the process-wide registry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/method/filter.h"
#include "common/method/previewcache.h"
#include "vex/vexstring.h"

namespace {

// Descriptions shared by every test method: a switch, a number, a heading.
FilterSettingInfo g_testSettings[] = {
    {"Use it", kSettingYesNo, 0.0f, 1.0f, "on", "enabled"},
    {"Amount", kSettingNumber, 0.0f, 10.0f, "am", "amount"},
    {"Group", kSettingHeading, -1.0f, 1.0f, "", ""},
};
// Must equal the number of entries in g_testSettings (three); PresetSpec's value arrays and the
// loop in RegisterSettings both use it as the number of values per preset.
constexpr int kTestSettingCount = 3;

// One preset as a test describes it: its name, the flags copied into gxMethodPreset::m_flags (0
// gives a preset that a kPresetSelectable filter leaves out), and one value per setting, in the
// order of g_testSettings.
struct PresetSpec {
    const char* name;
    int flags;
    float values[kTestSettingCount];
};

// A method whose code and presets each test chooses.
class TestMethod : public Filter {
public:
    // With the defaults, every TestMethod has the code 'test' and the three default presets.
    // CreateInstance passes both on, so an instance made by the registry describes the same
    // settings and presets as the registered one.
    explicit TestMethod(uint32_t code = MakeMethodCode('t', 'e', 's', 't'),
                        std::vector<PresetSpec> presets = DefaultPresets())
        : m_code(code), m_presets(std::move(presets))
    {}

    // The tests depend on this order. "Hidden" is at index 0 with flags 0. "First" at index 1 is
    // the first selectable preset, so it is the default and gives new instances the values {1, 2,
    // 0}. The tests expect kPresetBuiltIn presets to pass a kPresetSelectable filter.
    static std::vector<PresetSpec> DefaultPresets()
    {
        return {
            {"Hidden", 0, {1, 9, 0}},  // not selectable: never the default
            {"First", kPresetBuiltIn, {1, 2, 0}},
            {"Second", kPresetBuiltIn, {0, 7, 0}},
        };
    }

    // Registration calls this to describe the method. Each setting is added by the address of its
    // g_testSettings entry, which is why GetSettingInfo(1) compares equal to &g_testSettings[1].
    // Each preset is then built and handed over in list order, so preset indices follow m_presets.
    void RegisterSettings() override
    {
        // Counted so the tests can check that registering an object a second time does not run
        // this again.
        ++registerCalls;
        for (const FilterSettingInfo& info : g_testSettings) {
            AddSettingInfo(*this, &info);
        }
        for (const PresetSpec& spec : m_presets) {
            // A new preset already holds one set value per setting, at 0. The loop below replaces
            // them with the spec's values.
            auto preset = std::make_unique<gxMethodPreset>(*this, wxString::FromUTF8(spec.name));
            preset->m_flags = spec.flags;
            for (int i = 0; i < kTestSettingCount; ++i) {
                preset->SetValue(i, spec.values[i]);
            }
            AddPreset(*this, std::move(preset));
        }
    }
    uint32_t GetMethodCode() const override { return m_code; }
    float GetProgress() const override { return 0.0f; }
    std::unique_ptr<Filter> CreateInstance() const override
    {
        // The new object has its own registerCalls, starting at 0.
        return std::make_unique<TestMethod>(m_code, m_presets);
    }
    // Does nothing: the tests here exercise only the registry, the settings and the presets.
    void Run(ImageAccessor*, const vex::FloatRect&, ImageAccessor*, const vex::IntRect&, ResizeBase*, bool,
             uint32_t) override
    {}
    wxString GetDisplayName() const override { return wxString::FromUTF8("Test"); }
    wxString GetKey() const override { return wxString::FromUTF8("test"); }

    int registerCalls = 0;

private:
    uint32_t m_code;
    std::vector<PresetSpec> m_presets;
};

// FindDefaultMethod prefers these codes in the order trqa, then trqb, then trqc, as the cases in
// FindDefaultMethodPrefersTheListedCodes show. kOther stands for a code it does not prefer.
constexpr uint32_t kTrqa = MakeMethodCode('t', 'r', 'q', 'a');
constexpr uint32_t kTrqb = MakeMethodCode('t', 'r', 'q', 'b');
constexpr uint32_t kTrqc = MakeMethodCode('t', 'r', 'q', 'c');
constexpr uint32_t kOther = MakeMethodCode('x', 'x', 'x', 'x');

// Every test starts and ends with an empty registry.
class MethodRegistryTest : public ::testing::Test {
protected:
    // The registry is process-wide. Clearing it on both sides keeps registration positions, counts
    // and the preview cache from carrying over from one test to the next.
    void SetUp() override { UnregisterAllMethods(); }
    void TearDown() override { UnregisterAllMethods(); }

    // The raw pointer is kept before ownership moves into the registry. It stays usable until
    // UnregisterAllMethods. RegisterMethod returns the new method count, or 0 when nothing is
    // registered, so any successful registration is above 0.
    static TestMethod* Register(uint32_t code = MakeMethodCode('t', 'e', 's', 't'))
    {
        auto method = std::make_unique<TestMethod>(code);
        TestMethod* raw = method.get();
        EXPECT_GT(RegisterMethod(std::move(method)), 0);
        return raw;
    }
};

// Reads every entry's m_value whether or not it is set, so the comparisons below also cover values
// whose flag is off.
std::vector<float> ValuesOf(const gxMethodSettings& settings)
{
    std::vector<float> values;
    for (const gxMethodSettingValue& value : settings.m_values) {
        values.push_back(value.m_value);
    }
    return values;
}

TEST_F(MethodRegistryTest, RegistrationGivesPositionsAndTheDefaultPresetValues)
{
    TestMethod* first = Register();
    auto second = std::make_unique<TestMethod>();
    TestMethod* secondRaw = second.get();
    // The return value is the method count after registering: 2 here. m_methodId is the zero-based
    // position, so it is 0 for the first method and 1 for the second.
    EXPECT_EQ(RegisterMethod(std::move(second)), 2);

    EXPECT_EQ(first->m_methodId, 0);
    EXPECT_EQ(secondRaw->m_methodId, 1);
    EXPECT_EQ(first->GetSettingCount(), kTestSettingCount);
    EXPECT_EQ(first->GetPresetCount(), 3);
    EXPECT_EQ(ValuesOf(*first), (std::vector<float>{1, 2, 0}))
        << "the first selectable preset is the default";
    EXPECT_EQ(first->GetSettingInfo(1), &g_testSettings[1]);
    // Index 3 is one past the three settings, so there is no description to return.
    EXPECT_EQ(first->GetSettingInfo(3), nullptr);
}

TEST_F(MethodRegistryTest, RegisteringTheSameObjectAgainRegistersNothingMore)
{
    Register();
    TestMethod* method = Register();
    ASSERT_EQ(method->registerCalls, 1);

    // For an object the registry already holds, RegisterMethod returns the current count (2) and
    // changes nothing: RegisterSettings is not called again and the presets are not added twice.
    EXPECT_EQ(RegisterMethod(method), 2);
    EXPECT_EQ(RegisterMethod(method), 2);
    EXPECT_EQ(GetMethodCount(), 2);
    EXPECT_EQ(method->registerCalls, 1);
    EXPECT_EQ(method->GetPresetCount(), 3);

    TestMethod stranger;
    EXPECT_EQ(RegisterMethod(&stranger), 0) << "an object the registry does not hold is not registered";
    EXPECT_EQ(GetMethodCount(), 2);
}

// Registration numbers come from the registries' size: after everything was
// unregistered the numbering restarts, so the lists a method reads are its own.
TEST_F(MethodRegistryTest, RegisteringAgainAfterUnregisterAllFindsItsOwnLists)
{
    Register();
    Register();
    UnregisterAllMethods();
    EXPECT_EQ(GetMethodCount(), 0);

    TestMethod* again = Register();
    EXPECT_EQ(again->m_methodId, 0);
    EXPECT_EQ(again->GetSettingCount(), kTestSettingCount);
    EXPECT_EQ(again->GetPresetCount(), 3);
    EXPECT_EQ(ValuesOf(*again), (std::vector<float>{1, 2, 0}));

    // CreateMethod takes a registry position. Here 0 is the method registered after the reset.
    std::unique_ptr<Filter> clone = CreateMethod(0);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetSettingCount(), kTestSettingCount);
}

TEST_F(MethodRegistryTest, PreviewCacheLivesWhileAMethodIsRegistered)
{
    EXPECT_EQ(GetPreviewCache(), nullptr);
    Register();
    PreviewCache* cache = GetPreviewCache();
    ASSERT_NE(cache, nullptr);
    Register();
    EXPECT_EQ(GetPreviewCache(), cache) << "only the first registration creates it";
    UnregisterAllMethods();
    EXPECT_EQ(GetPreviewCache(), nullptr);
}

TEST_F(MethodRegistryTest, CreateMethodClonesWithTheDefaultPresetNotTheInstanceValues)
{
    TestMethod* registered = Register();
    // Changing the registered object must not reach new instances. CreateMethod fills a new
    // instance from the default preset ("First"), not from the object it clones.
    registered->SetValue(1, 5.5f);
    registered->SetFlag(0, false);

    // -1 asks for the default method. With a single method registered, that is position 0.
    std::unique_ptr<Filter> method = CreateMethod(-1);
    ASSERT_NE(method, nullptr);
    EXPECT_NE(method.get(), registered);
    EXPECT_EQ(method->m_methodId, registered->m_methodId);
    EXPECT_EQ(ValuesOf(*method), (std::vector<float>{1, 2, 0}));
    EXPECT_TRUE(method->IsSet(0));

    EXPECT_TRUE(registered->Clone()->m_values.empty()) << "a clone alone carries no values";

    // DeleteMethod takes the pointer's address, so it can destroy the method and leave the pointer
    // null.
    DeleteMethod(&method);
    EXPECT_EQ(method, nullptr);
}

TEST_F(MethodRegistryTest, CreateMethodWithoutSuchAMethodGivesNull)
{
    EXPECT_EQ(FindDefaultMethod(), -1);
    EXPECT_EQ(CreateMethod(-1), nullptr) << "empty registry";
    Register();
    // Position 1 is past the only method. -2 is neither a position nor the request for the
    // default.
    EXPECT_EQ(CreateMethod(1), nullptr);
    EXPECT_EQ(CreateMethod(-2), nullptr);
}

TEST_F(MethodRegistryTest, FindDefaultMethodPrefersTheListedCodes)
{
    struct Case {
        std::vector<uint32_t> codes;
        int expected;
    };
    const Case cases[] = {
        {{kTrqb, kTrqc}, 0},
        {{kTrqc, kTrqb}, 1},
        {{kTrqc, kTrqa, kTrqb}, 1},
        {{kTrqc, kOther, kTrqc}, 2},  // the last method of the preferred code
        {{kOther, kOther}, 1},        // no preferred code: the last method
        {{kOther}, 0},
    };
    for (const Case& c : cases) {
        // Register only appends, so each case starts from an empty registry. Otherwise the
        // expected positions would shift by the methods of the earlier cases.
        UnregisterAllMethods();
        for (uint32_t code : c.codes) {
            Register(code);
        }
        EXPECT_EQ(FindDefaultMethod(), c.expected)
            << "case with " << c.codes.size() << " methods, first code " << std::hex << c.codes.front();
    }
}

TEST_F(MethodRegistryTest, DuplicateCarriesTheValues)
{
    TestMethod* registered = Register();
    std::unique_ptr<Filter> method = CreateMethod(0);
    method->SetValue(1, 8.25f);
    method->SetFlag(2, false);

    // The copy carries the values and the set flags. That is what makes the two Hash values match
    // below.
    std::unique_ptr<Filter> copy = method->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_methodId, registered->m_methodId);
    EXPECT_EQ(ValuesOf(*copy), ValuesOf(*method));
    EXPECT_FALSE(copy->IsSet(2));
    EXPECT_EQ(copy->Hash(), method->Hash());
}

TEST_F(MethodRegistryTest, BoolsAndKeysFollowTheSetFlagAndTheWholePart)
{
    Register();
    std::unique_ptr<Filter> method = CreateMethod(0);

    struct Case {
        bool set;
        float value;
        bool expected;
    };
    // GetBool is true only when the value is set and its whole part is exactly 1. For example, 0.9
    // truncates to 0 and gives false, 1.5 truncates to 1 and gives true, and 2.0 and -1.0 give
    // false.
    const Case cases[] = {
        {false, 1.0f, false},  // unset
        {true, 0.9f, false},   // trunc gives 0
        {true, 1.0f, true},   {true, 1.5f, true}, {true, 2.0f, false}, {true, -1.0f, false},
    };
    for (const Case& c : cases) {
        method->SetValue(0, c.value);
        method->SetFlag(0, c.set);
        EXPECT_EQ(method->GetBool(0), c.expected) << "set " << c.set << " value " << c.value;
        EXPECT_EQ(method->GetBoolByKey("on"), c.expected) << "set " << c.set << " value " << c.value;
    }

    method->SetValue(1, 3.5f);
    method->SetFlag(1, false);
    // GetValueByKey ignores the set flag. An unknown key or a null key reads 0, and GetBoolByKey
    // reads false.
    EXPECT_EQ(method->GetValueByKey("am"), 3.5f) << "a value reads by key whether set or not";
    EXPECT_FALSE(method->GetBoolByKey("nosuchkey"));
    EXPECT_EQ(method->GetValueByKey("nosuchkey"), 0.0f);
    EXPECT_EQ(method->GetValueByKey(nullptr), 0.0f);
}

TEST_F(MethodRegistryTest, IndicesBeyondTheValuesReadZeroAndAreIgnored)
{
    Register();
    std::unique_ptr<Filter> method = CreateMethod(0);
    // The cases are -1, one past the last setting, and far beyond it. Writes are dropped, reads
    // give 0 or false, and the value list stays at three entries.
    for (int i : {-1, kTestSettingCount, 1000}) {
        method->SetValue(i, 4.0f);
        method->SetFlag(i, true);
        EXPECT_FALSE(method->IsSet(i));
        EXPECT_EQ(method->GetValue(i), 0.0f);
        EXPECT_FALSE(method->GetBool(i));
    }
    EXPECT_EQ(method->m_values.size(), size_t(kTestSettingCount));
}

TEST_F(MethodRegistryTest, HashCombinesTheSetValuesOnly)
{
    Register();
    std::unique_ptr<Filter> method = CreateMethod(0);
    method->SetFlag(2, false);

    // The expected hash starts at 0 and folds in the bytes of each set value in index order. With
    // setting 2 unset, only indices 0 and 1 count.
    uint32_t expected = 0;
    for (int i : {0, 1}) {
        const float value = method->GetValue(i);
        expected = vex::CombineHash(expected, &value, sizeof value);
    }
    EXPECT_EQ(method->Hash(), expected);

    const uint32_t before = method->Hash();
    method->SetValue(2, 123.0f);
    EXPECT_EQ(method->Hash(), before) << "an unset value does not count";
    method->SetValue(1, method->GetValue(1) + 0.25f);
    EXPECT_NE(method->Hash(), before);
    method->SetFlag(2, true);
    EXPECT_NE(method->Hash(), before);
}

TEST_F(MethodRegistryTest, PresetSelectionAndLookup)
{
    TestMethod* method = Register();

    // The tests expect SelectPresets to pick the presets whose flags, under the mask in the third
    // argument, equal the second argument. A mask of kPresetSelectable gives First and Second, a
    // value of 0 under that mask gives only Hidden, and a mask of 0 gives all three.
    const auto selectable = SelectPresets(*method, kPresetSelectable, kPresetSelectable);
    ASSERT_EQ(selectable.size(), 2u);
    EXPECT_EQ(selectable[0]->m_name, wxString::FromUTF8("First"));
    EXPECT_EQ(SelectPresets(*method, 0, kPresetSelectable).size(), 1u);
    EXPECT_EQ(SelectPresets(*method, 0, 0).size(), 3u);

    EXPECT_EQ(FindPreset(*method, wxString::FromUTF8("Second"), false), GetPreset(*method, 2));
    EXPECT_EQ(FindPreset(*method, wxString::FromUTF8("Second"), true), GetPreset(*method, 2));
    EXPECT_EQ(FindPreset(*method, wxString::FromUTF8("Hidden"), false), nullptr) << "not selectable";
    // The name match is case-sensitive.
    EXPECT_EQ(FindPreset(*method, wxString::FromUTF8("second"), false), nullptr);
    EXPECT_EQ(GetDefaultPreset(*method), GetPreset(*method, 1));

    auto mine = std::make_unique<gxMethodPreset>(*method, wxString::FromUTF8("Mine"));
    mine->m_flags = kPresetSelectable;
    EXPECT_EQ(mine->m_values.size(), size_t(kTestSettingCount));
    EXPECT_TRUE(mine->IsSet(1)) << "a new preset has every value set, at 0";
    EXPECT_EQ(mine->GetValue(1), 0.0f);
    gxMethodPreset* raw = mine.get();
    // Inserting at position 0 moves the others down. The new preset is now both index 0 and the
    // first selectable preset, so it becomes the default.
    AddPreset(*method, std::move(mine), 0);
    EXPECT_EQ(GetPreset(*method, 0), raw);
    EXPECT_EQ(GetDefaultPreset(*method), raw) << "now the first selectable preset";
    EXPECT_EQ(raw->GetDisplayName(), wxString::FromUTF8("Mine"));
}

TEST_F(MethodRegistryTest, AMethodWithoutSelectablePresetsKeepsNoValues)
{
    // The only preset is not selectable, so there is no default preset. Registration then fills in
    // no values, and reads by key fall back to false.
    auto method = std::make_unique<TestMethod>(kOther, std::vector<PresetSpec>{{"Hidden", 0, {1, 1, 1}}});
    TestMethod* raw = method.get();
    RegisterMethod(std::move(method));
    EXPECT_EQ(GetDefaultPreset(*raw), nullptr);
    EXPECT_TRUE(raw->m_values.empty());
    EXPECT_FALSE(raw->GetBoolByKey("on"));
}

}  // namespace
