// The start-up registration puts the codecs in the order that decides which
// one probes a file first and how the file dialogs list them.
#include <gtest/gtest.h>

#include "imagecodec/codecregistry.h"
#include "imagecodec/formatcodec.h"
#include "imagecodec/standardcodecs.h"

TEST(StandardCodecs, RegisteredInStartUpOrderAndRemovedAgain)
{
    RegisterStandardCodecs();
    const char* expectedFirstExtension[] = {"tif", "png", "jpg", "bmp", "tga", "gif", "veximage"};
    ASSERT_EQ(GetCodecCount(), std::size(expectedFirstExtension));
    for (uint32_t i = 0; i < GetCodecCount(); ++i) {
        std::string extensions = GetCodec(i)->GetExtensions().c_str();
        EXPECT_EQ(extensions.substr(0, extensions.find(';')), expectedFirstExtension[i]) << "codec " << i;
    }
    DeleteAllCodecs();
    EXPECT_EQ(GetCodecCount(), 0u);
}
