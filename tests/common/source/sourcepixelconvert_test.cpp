// The direct reordering of decoded pixels gives the bytes of the general
// colour conversion, and every other pair still goes the general way.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "common/source/sourcepixelconvert.h"
#include "vex/pixelconvert.h"

namespace {

// Pixels of every byte value in every sample position, then random ones.
std::vector<std::uint8_t> TestPixels(int pixelBytes, int count)
{
    std::vector<std::uint8_t> bytes(std::size_t(pixelBytes) * std::size_t(count));
    std::mt19937 random(5);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = i < 256 * std::size_t(pixelBytes) ? std::uint8_t(i / std::size_t(pixelBytes) + i)
                                                     : std::uint8_t(random());
    }
    return bytes;
}

// What the conversion answered, then the bytes it wrote.
std::pair<bool, std::vector<std::uint8_t>> Converted(vex::PixelFormat from, vex::PixelFormat to,
                                                     const std::vector<std::uint8_t>& in, int count,
                                                     bool direct)
{
    // Filled with a pattern, so that samples left unwritten show.
    std::vector<std::uint8_t> out(std::size_t(to.GetBytesPerPixel()) * std::size_t(count) + 8, 0xA5);
    const bool ok = direct ? ConvertSourcePixels(from, in.data(), out.data(), to, count)
                           : vex::ConvertPixels(from, in.data(), out.data(), to, false, count, true);
    return {ok, out};
}

TEST(SourcePixelConvert, GivesTheGeneralConversionsBytes)
{
    struct Case {
        vex::PixelFormatId from, to;
        bool direct;  // taken by the reordering
    };
    const Case cases[] = {
        {vex::kPixelBGR8, vex::kPixelRGB8, true},  // a decoded photograph to most outputs
        {vex::kPixelRGB8, vex::kPixelBGR8, true},
        {vex::kPixelBGR16, vex::kPixelRGB16, true},
        {vex::kPixelRGB16, vex::kPixelBGR16, true},
        {vex::kPixelBGRA8, vex::kPixelRGB8, false},  // alpha has rules of its own
        {vex::kPixelBGR8, vex::kPixelBGRA8, false},
        {vex::kPixelBGRX8, vex::kPixelRGB8, false},
        {vex::kPixelBGR8, vex::kPixelRGB16, false},  // a change of depth
        {vex::kPixelGrey8, vex::kPixelRGB8, false},
        {vex::kPixelCMYK8, vex::kPixelRGB8, false},
    };
    // Long enough for every byte in every position, with an odd tail.
    const int count = 1037;
    for (const Case& c : cases) {
        const vex::PixelFormat from(c.from);
        const vex::PixelFormat to(c.to);
        SCOPED_TRACE(testing::Message() << "format " << int(c.from) << " to " << int(c.to));
        EXPECT_EQ(IsDirectReorder(from, to), c.direct);
        const std::vector<std::uint8_t> in = TestPixels(from.GetBytesPerPixel(), count);
        for (int n : {count, 1, 0}) {
            EXPECT_EQ(Converted(from, to, in, n, true), Converted(from, to, in, n, false)) << n << " pixels";
        }
        EXPECT_TRUE(Converted(from, to, in, count, true).first);
    }
}

}  // namespace
