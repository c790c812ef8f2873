#include "imagecodec/jpgcodec/jpgscanwriter.h"

#include <cstring>

namespace {

inline std::uint64_t LoadBigEndian64(const std::uint8_t* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return __builtin_bswap64(word);
}

// True when one of the word's bytes is 0xFF (the classic zero-byte test on
// the inverted word).
inline bool HasFFByte(std::uint64_t word)
{
    const std::uint64_t inverted = ~word;
    return ((inverted - 0x0101010101010101ull) & ~inverted & 0x8080808080808080ull) != 0;
}

}  // namespace

void JpgScanWriter::PutByte(std::uint8_t byte)
{
    jpeg_destination_mgr* dest = m_cinfo->dest;
    *dest->next_output_byte++ = byte;
    if (--dest->free_in_buffer == 0)
        (*dest->empty_output_buffer)(m_cinfo);
    if (byte == 0xFF) {
        *dest->next_output_byte++ = 0;
        if (--dest->free_in_buffer == 0)
            (*dest->empty_output_buffer)(m_cinfo);
    }
}

void JpgScanWriter::PutWord(std::uint64_t word)
{
    jpeg_destination_mgr* dest = m_cinfo->dest;
    // More than 8 bytes free: the buffer cannot become full on the way, so it
    // is only emptied by PutByte.
    if (dest->free_in_buffer > 8 && !HasFFByte(word)) {
        const std::uint64_t bigEndian = __builtin_bswap64(word);
        std::memcpy(dest->next_output_byte, &bigEndian, sizeof bigEndian);
        dest->next_output_byte += 8;
        dest->free_in_buffer -= 8;
        return;
    }
    for (int shift = 56; shift >= 0; shift -= 8)
        PutByte(std::uint8_t(word >> shift));
}

void JpgScanWriter::PutBits(std::uint32_t bits, int count)
{
    m_acc = (m_acc << count) | (bits & ((1u << count) - 1u));
    m_accBits += count;
    while (m_accBits >= 8) {
        m_accBits -= 8;
        PutByte(std::uint8_t(m_acc >> m_accBits));
    }
}

void JpgScanWriter::Append(const std::uint8_t* bytes, std::size_t bitCount)
{
    const std::size_t wholeBytes = bitCount / 8;
    std::size_t i = 0;
    const int pending = m_accBits;
    for (; i + 8 <= wholeBytes; i += 8) {
        const std::uint64_t word = LoadBigEndian64(bytes + i);
        // The pending bits lead; the word's last `pending` bits wait for the next.
        PutWord(pending == 0 ? word : (m_acc << (64 - pending)) | (word >> pending));
        m_acc = word;
    }
    for (; i < wholeBytes; ++i)
        PutBits(bytes[i], 8);
    const int tail = int(bitCount % 8);
    if (tail > 0)
        PutBits(std::uint32_t(bytes[wholeBytes] >> (8 - tail)), tail);
}

void JpgScanWriter::Flush()
{
    if (m_accBits > 0)
        PutBits(0xFFu, 8 - m_accBits);
    m_acc = 0;
}
