// A mutator for the PNG target. libpng checks every chunk's CRC, so nearly
// every mutant of a PNG stops at the first chunk it touched and the code
// behind it is never reached. After libFuzzer's own mutation, three mutants
// out of four get their chunks' CRCs recomputed; the fourth keeps whatever
// the mutation left, so the checksum errors stay fuzzed too.
#include <zlib.h>

#include <cstddef>
#include <cstdint>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

constexpr size_t kSignatureBytes = 8;

uint32_t LoadBE32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void StoreBE32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

// Walks the chunks (length, type, data, CRC) after the signature and rewrites
// each CRC; stops at the first chunk that does not fit in the file.
void RefreshChunkCrcs(uint8_t* data, size_t size)
{
    size_t at = kSignatureBytes;
    while (at + 12 <= size) {
        const uint64_t length = LoadBE32(data + at);
        if (length > size - at - 12)
            return;
        const uLong crc = crc32(0, data + at + 4, static_cast<uInt>(4 + length));
        StoreBE32(data + at + 8 + length, static_cast<uint32_t>(crc));
        at += 12 + static_cast<size_t>(length);
    }
}

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (seed % 4 != 0)
        RefreshChunkCrcs(data, size);
    return size;
}
