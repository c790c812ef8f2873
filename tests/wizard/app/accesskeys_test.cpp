// Access keys of labels: the first free letter by position within the
// words, labels with a key keep it, and scripts without Latin letters get none.
#include <gtest/gtest.h>

#include <vector>

#include "vex/translate.h"
#include "wizard/app/accesskeys.h"

namespace {

wxArrayString Labels(std::initializer_list<const wchar_t*> texts)
{
    wxArrayString labels;
    for (const wchar_t* text : texts)
        labels.push_back(text);
    return labels;
}

TEST(AccessKeys, AssignsTheFirstFreeLetter)
{
    const struct {
        std::vector<const wchar_t*> labels;
        const wchar_t* reserved;
        std::vector<const wchar_t*> expected;
        const wchar_t* assigned;
    } cases[] = {
        {{L"Open", L"Options", L"Cancel"}, L"", {L"&Open", L"O&ptions", L"&Cancel"}, L"OPC"},
        // A label that has its key reserves it, also for labels before it.
        {{L"Exit now", L"E&xit"}, L"", {L"&Exit now", L"E&xit"}, L"E"},
        {{L"Xylophone", L"E&xit"}, L"", {L"X&ylophone", L"E&xit"}, L"Y"},
        // S and A taken: position 1 gives A and S again, position 2 gives V.
        {{L"Save As"}, L"SA", {L"Sa&ve As"}, L"V"},
        {{L"Save As"}, L"sa", {L"Sa&ve As"}, L"V"},
        // The second word's first letter comes before the first word's second.
        {{L"Save As"}, L"S", {L"Save &As"}, L"A"},
        // Nothing free, or nothing that could be a key.
        {{L"Ab"}, L"AB", {L"Ab"}, L""},
        {{L"123 - 45", L""}, L"", {L"123 - 45", L""}, L""},
        {{L"3 Pages"}, L"", {L"3 &Pages"}, L"P"},
        // The accelerator text after a TAB is never searched nor changed.
        {{L"Open\tCtrl+O", L"Close\tCtrl+W"}, L"O", {L"O&pen\tCtrl+O", L"&Close\tCtrl+W"}, L"PC"},
        {{L"< Back", L"Next >"}, L"", {L"< &Back", L"&Next >"}, L"BN"},
    };
    for (const auto& c : cases) {
        wxArrayString labels;
        for (const wchar_t* label : c.labels)
            labels.push_back(label);
        const wxString assigned = AssignAccessKeysFor(labels, c.reserved, 0);
        ASSERT_EQ(labels.size(), c.expected.size());
        for (size_t i = 0; i < labels.size(); ++i)
            EXPECT_EQ(labels[i], c.expected[i]) << wxString(c.labels[0]) << " #" << i;
        EXPECT_EQ(assigned, c.assigned) << wxString(c.labels[0]);
    }
}

TEST(AccessKeys, NoneInJapanese)
{
    const int japanese = vex::FindLanguage("ja_JP", false);
    ASSERT_GT(japanese, 0);
    wxArrayString labels = Labels({L"Open", L"Cancel"});
    EXPECT_EQ(AssignAccessKeysFor(labels, L"", japanese), L"");
    EXPECT_EQ(labels, Labels({L"Open", L"Cancel"}));
}

}  // namespace
