// Any bytes through one codec's decoder, forced even when its probe refuses
// them. Built once per codec; GRANDIX_FUZZ_CODEC names the codec's factory.
#include "fuzz/fuzz_decode.h"

#ifndef GRANDIX_FUZZ_CODEC
#error "GRANDIX_FUZZ_CODEC must name a codec factory"
#endif

// Every codec's factory has this form (formatcodec.h).
std::unique_ptr<FormatCodec> GRANDIX_FUZZ_CODEC();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::unique_ptr<FormatCodec> codec = GRANDIX_FUZZ_CODEC();
    fuzzing::FuzzCodec(*codec, data, size);
    return 0;
}
