// Path shortening with a measured width, and pictures compiled into the
// program read back from their byte blocks.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdint>
#include <vector>

#include "guicontrols/guifunctions.h"

namespace {

// Every character is 10 pixels wide.
int TenPixelsPerCharacter(const wxString& text)
{
    return static_cast<int>(text.length()) * 10;
}

wxString Shorten(const wxString& path, int width, const wxString& format = wxString())
{
    return ShortenPathToWidth(path, format, width, TenPixelsPerCharacter);
}

TEST(ShortenPathToWidth, DropsFoldersFromTheLeftOneByOne)
{
    const wxString path = L"/Users/a/b/c/d/image.tif";  // 24 characters
    EXPECT_EQ(Shorten(path, 240), path);                // fits
    EXPECT_EQ(Shorten(path, 230), L"/.../a/b/c/d/image.tif");
    EXPECT_EQ(Shorten(path, 200), L"/.../b/c/d/image.tif");
    EXPECT_EQ(Shorten(path, 180), L"/.../c/d/image.tif");
    EXPECT_EQ(Shorten(path, 160), L"/.../d/image.tif");
    EXPECT_EQ(Shorten(path, 140), L"/.../image.tif");
}

TEST(ShortenPathToWidth, ANameTooWideLosesItsMiddleAndKeepsItsExtension)
{
    const struct {
        const wchar_t* path;
        int width;
        const wchar_t* shortened;
    } cases[] = {
        // "/.../image.tif" (14 characters) is the shortest a fitting name gets.
        {L"/Users/a/b/c/d/image.tif", 140, L"/.../image.tif"},
        // Then the name gives up characters from its middle, keeping as
        // many of its start as of its end.
        {L"/Users/a/b/c/d/abcdefghijklmnopqrstuvwxyz.png", 240, L"/.../abcdefgh...wxyz.png"},
        {L"/a/b/abcdefghijklmnopqrstuvwxyz.png", 240, L"/.../abcdefgh...wxyz.png"},
        {L"folder/sub/abcdefghijklmnopqrstuvwxyz.png", 160, L".../abcd...z.png"},  // a relative path
        // Without an extension the two ends share the room alike.
        {L"/a/b/abcdefghijklmnopqrstuvwxyz", 160, L"/.../abcd...wxyz"},
        // However small the room, the extension stays whole, with the
        // character before its dot.
        {L"/Users/a/b/c/d/image.tif", 130, L"/.../...e.tif"},
        {L"/Users/a/b/c/d/image.tif", 1, L"/.../...e.tif"},
        {L"/Users/a/b/c/d/image.tif", -50, L"/.../...e.tif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shorten(c.path, c.width), c.shortened) << wxString(c.path) << " in " << c.width;
}

TEST(ShortenPathToWidth, NameWithoutFoldersStaysWhole)
{
    EXPECT_EQ(Shorten(L"a-very-long-image-name.tif", 10), L"a-very-long-image-name.tif");
    EXPECT_EQ(Shorten(L"/image.tif", 10), L"/image.tif");
}

TEST(ShortenPathToWidth, FormatTakesItsShareOfTheRoom)
{
    // "Name: %s" takes 80 pixels of 240, leaving 160.
    EXPECT_EQ(Shorten(L"/Users/a/b/c/d/image.tif", 240, L"Name: %s"), L"Name: /.../d/image.tif");
    EXPECT_EQ(Shorten(L"image.tif", 240, L"100%% of %s"), L"100% of image.tif");
    EXPECT_EQ(Shorten(L"image.tif", 240, L"no place for it"), L"no place for it");
}

// The block as a build step writes it: the byte count, then the file.
std::vector<unsigned char> MakeBlock(const std::vector<unsigned char>& file)
{
    const auto count = static_cast<uint32_t>(file.size());
    std::vector<unsigned char> block = {
        static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
        static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
    block.insert(block.end(), file.begin(), file.end());
    return block;
}

std::vector<unsigned char> PngFileOf(const wxImage& image)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::vector<unsigned char> bytes(out.GetSize());
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

TEST(LoadEmbeddedImage, ReadsBackThePicture)
{
    wxImage original(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            original.SetRGB(x, y, static_cast<unsigned char>(x * 30), static_cast<unsigned char>(y * 50), 77);

    std::vector<unsigned char> block = MakeBlock(PngFileOf(original));
    block.push_back(0xEE);  // whatever follows the block is not read
    const wxImage loaded = LoadEmbeddedImage(block.data(), wxBITMAP_TYPE_PNG);
    ASSERT_TRUE(loaded.IsOk());
    ASSERT_EQ(loaded.GetSize(), original.GetSize());
    EXPECT_EQ(0, memcmp(loaded.GetData(), original.GetData(), 7 * 5 * 3));
}

TEST(LoadEmbeddedImage, DamagedBlocksGiveNoImage)
{
    wxLogNull quiet;
    EXPECT_FALSE(LoadEmbeddedImage(nullptr, wxBITMAP_TYPE_PNG).IsOk());

    const std::vector<unsigned char> file = PngFileOf(wxImage(4, 4));
    std::vector<unsigned char> truncated = MakeBlock(file);
    truncated[0] = static_cast<unsigned char>(file.size() / 2);  // says half of it
    truncated[1] = 0;
    EXPECT_FALSE(LoadEmbeddedImage(truncated.data(), wxBITMAP_TYPE_PNG).IsOk());

    const std::vector<unsigned char> notAPicture = MakeBlock({'h', 'e', 'l', 'l', 'o'});
    EXPECT_FALSE(LoadEmbeddedImage(notAPicture.data(), wxBITMAP_TYPE_PNG).IsOk());
}

}  // namespace
