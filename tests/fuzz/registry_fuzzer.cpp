// Any bytes, probed through the codec registry as a file without a known
// extension is opened.
#include "fuzz/fuzz_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzing::FuzzRegistry(data, size);
    return 0;
}
