// The in-memory image codec: an encoder that takes any size and writes
// nothing, and a decoder that recognises no file.
#include <gtest/gtest.h>

#include "codec_test_support.h"
#include "imagecodec/internalcodec/veximagecodec.h"

namespace {

using codectest::Bytes;
using codectest::BytesFile;

// Declares a 100000 by 100000 BGR8 image, writes exactly that many rows, and then expects one row
// more to be refused and the target to stay empty.
TEST(VexImageEncoder, TakesAnySizeAndCountsRows)
{
    VexImageCodec codec;
    auto encoder = codec.CreateEncoder();
    ImageInfo description;
    description.Set(100000, 100000, vex::kPixelBGR8, 72, 72);
    Bytes target;
    ASSERT_TRUE(encoder->Open(BytesFile::Create(target), description));
    LineBuffer line(100000, vex::kPixelBGR8);
    for (int y = 0; y < 100000; ++y)
        ASSERT_TRUE(encoder->WriteLine(line)) << y;
    // This is row 100001, one past the declared height, so the write fails.
    EXPECT_FALSE(encoder->WriteLine(line));
    EXPECT_TRUE(encoder->Close());
    EXPECT_TRUE(target.empty());  // nothing is ever written
}

// Each pair holds the pixel format asked for and the format that the encoder settles on in Open,
// read back through GetInfo.
TEST(VexImageEncoder, ChoosesAmongItsFourLayouts)
{
    const std::pair<int, int> cases[] = {
        {vex::kPixelBGR16, vex::kPixelRGB8},  // 19, 20 and 21 cost the same; the first wins
        {vex::kPixelBGRA8, vex::kPixelBGRA8},
        {vex::kPixelGrey8, vex::kPixelRGB8},
        {vex::kPixelBGRA16, vex::kPixelBGRA8},
    };
    VexImageCodec codec;
    for (auto [wanted, chosen] : cases) {
        auto encoder = codec.CreateEncoder();
        ImageInfo description;
        description.Set(1, 1, wanted, 72, 72);
        Bytes target;
        ASSERT_TRUE(encoder->Open(BytesFile::Create(target), description));
        EXPECT_EQ(encoder->GetInfo()->GetFormat().GetId(), chosen) << wanted;
        encoder->Close();
    }
}

// The codec reports itself as internal, and the decoder that it makes for six bytes beginning with
// 'B' 'M' fails both Test and Open, ending in the failed state.
TEST(VexImageDecoder, RecognisesNoFile)
{
    VexImageCodec codec;
    EXPECT_TRUE(codec.IsInternal());
    Bytes file = {'B', 'M', 0, 0, 0, 0};
    vex::VexFilePtr handle(BytesFile::Create(file));
    auto decoder = codec.CreateDecoderFor(handle.get());
    EXPECT_FALSE(decoder->Test());
    EXPECT_FALSE(decoder->Open());
    EXPECT_EQ(decoder->GetState(), FormatStateFailed);
}

}  // namespace
