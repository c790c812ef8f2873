// Names of temporary files beside a file: the file's name and a suffix, the
// name cut short between characters when both would be too long together.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include <wx/string.h>

#include "support/test_helpers.h"
#include "vex/siblingname.h"

namespace {

bool IsValidUtf8(const std::string& text)
{
    return text.empty() || !wxString::FromUTF8(text.c_str(), text.size()).empty();
}

}  // namespace

TEST(SiblingNameTest, ALongNameIsCutBetweenCharactersAsLateAsTheLimitAllows)
{
    // Whichever byte of a character the limit falls on, the name keeps every
    // whole character before it and no piece of the one it cuts.
    const testing_support::TempDir dir;
    const long longest = ::pathconf(dir.path().c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 20);
    const std::string suffix = ".part";
    const size_t room = size_t(longest) - suffix.size();  // bytes of the name that stay
    const struct {
        const char* what;
        std::string character;
    } characters[] = {
        {"two bytes", "\xC3\xA9"},           // é
        {"three bytes", "\xE2\x82\xAC"},     // €
        {"four bytes", "\xF0\x9F\x98\x80"},  // 😀
    };
    for (const auto& c : characters) {
        const size_t width = c.character.size();
        for (size_t byte = 0; byte < width; ++byte) {
            SCOPED_TRACE(std::string(c.what) + ", the limit on byte " + std::to_string(byte));
            // ASCII letters first, so that the limit falls on that byte of a character.
            std::string name((room + width - byte) % width, 'a');
            while (name.size() + width <= size_t(longest))
                name += c.character;
            ASSERT_GT(name.size() + suffix.size(), size_t(longest));

            const std::string sibling = vex::SiblingName(dir.file(name), suffix);

            const std::string folder = dir.path().string() + "/";
            ASSERT_EQ(sibling.substr(0, folder.size()), folder);
            ASSERT_EQ(sibling.substr(sibling.size() - suffix.size()), suffix);
            const std::string kept =
                sibling.substr(folder.size(), sibling.size() - folder.size() - suffix.size());
            EXPECT_TRUE(IsValidUtf8(kept));
            EXPECT_LE(kept.size() + suffix.size(), size_t(longest));
            EXPECT_EQ(kept.size(), room - byte) << "as long as whole characters allow";
            EXPECT_EQ(kept, name.substr(0, kept.size()));
        }
    }
}
