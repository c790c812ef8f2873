#pragma once
// Baseline Huffman coding of quantised 8x8 blocks, bit for bit as libjpeg
// codes them with the same tables, into a plain bit stream (no 0xFF
// stuffing): the first MCU of each strip, coded once the DC values before it
// are known.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include "vex/memory.h"

// The code and its length of every symbol of one table, as code << 8 |
// length (one load where a symbol is coded); length 0 for a symbol the table
// does not hold.
struct JpgHuffCodes {
    std::array<std::uint32_t, 256> entry{};
};

// The canonical codes of a table as the JPEG standard assigns them from the
// counts per length (its Annex C).
JpgHuffCodes DeriveJpgHuffCodes(const JHUFF_TBL& table);

// Most bits one block can take: an 11-bit DC difference, 63 coefficients of
// at most 10 bits and an end of block, every code at most 16 bits long.
inline constexpr std::size_t kMaxJpgBlockBits = (16 + 11) + 63 * (16 + 10) + 16;

// Bits appended most significant first. Room is reserved ahead (Reset), so
// that appending never allocates and may run inside the library.
class JpgBitStream {
public:
    // Empties the stream and makes room for `bits` bits. Throws
    // std::bad_alloc when the room cannot be had.
    void Reset(std::size_t bits);
    // Writes out the bits still held back; the last byte is filled with 0s.
    void Close();

    // After Close: the bytes and how many bits of them count.
    const std::uint8_t* Data() const { return m_bytes.get(); }
    std::size_t BitCount() const { return m_bitCount; }

    // Appends to the stream with its state in locals, stored back when the
    // appender goes: byte stores may alias anything, so appending through
    // the stream's members would reload them after every store.
    class Appender {
    public:
        explicit Appender(JpgBitStream& stream)
            : m_stream(stream), m_next(stream.m_bytes.get() + stream.m_used), m_acc(stream.m_acc),
              m_accBits(stream.m_accBits)
        {}
        ~Appender()
        {
            m_stream.m_used = std::size_t(m_next - m_stream.m_bytes.get());
            m_stream.m_acc = m_acc;
            m_stream.m_accBits = m_accBits;
        }
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;

        // Appends the low `count` bits of `bits` (count at most 32).
        void Put(std::uint32_t bits, int count)
        {
            m_acc = (m_acc << count) | bits;
            m_accBits += count;
            if (m_accBits >= 32) {
                m_accBits -= 32;
                const std::uint32_t bigEndian = __builtin_bswap32(std::uint32_t(m_acc >> m_accBits));
                __builtin_memcpy(m_next, &bigEndian, 4);
                m_next += 4;
            }
        }

    private:
        JpgBitStream& m_stream;
        std::uint8_t* m_next;
        std::uint64_t m_acc;
        int m_accBits;
    };

private:
    // Not cleared: every byte is written before it is read, and the room
    // is far more than most strips use.
    vex::MemArray<std::uint8_t> m_bytes;
    std::size_t m_capacity = 0;
    std::size_t m_used = 0;  // whole 32-bit words stored, in bytes
    std::size_t m_bitCount = 0;
    std::uint64_t m_acc = 0;  // low m_accBits bits are pending
    int m_accBits = 0;
};

// Codes one block (natural order, as the library's forward DCT leaves it)
// whose DC value is predicted by `predictor`.
void EncodeJpgBlock(JpgBitStream& out, const JCOEF* block, int predictor, const JpgHuffCodes& dc,
                    const JpgHuffCodes& ac);
