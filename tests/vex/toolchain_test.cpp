// The libraries the foundation stands on are linked and behave as the code expects.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <wx/string.h>

TEST(Toolchain, WxStringsCarryUtf8Exactly)
{
    const char* text = "Gr\xc3\xb6\xc3\x9f"
                       "e \xe2\x86\x92 \xe6\x97\xa5\xe6\x9c\xac";
    wxString s = wxString::FromUTF8(text);
    EXPECT_EQ(s.length(), 10u);
    EXPECT_STREQ(s.utf8_str().data(), text);
}

TEST(Toolchain, LittleCmsIsVersionTwo)
{
    EXPECT_GE(cmsGetEncodedCMMversion(), 2000);
}
