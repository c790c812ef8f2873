#include "imagecodec/jpgcodec/jpghuffcoder.h"

namespace {

// Position in the block (natural order) of the k-th coefficient in zigzag order.
constexpr std::array<std::uint8_t, 64> kZigzag = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

constexpr int kZeroRun16 = 0xF0;  // ZRL: sixteen zero coefficients
constexpr int kEndOfBlock = 0x00;

// The magnitude category of a value and the bits that follow its code: the
// value itself, or for a negative value its one's complement.
inline int Category(int value)
{
    const unsigned magnitude = unsigned(value < 0 ? -value : value);
    return magnitude == 0 ? 0 : 32 - __builtin_clz(magnitude);
}

inline std::uint32_t ExtraBits(int value, int category)
{
    const int bits = value < 0 ? value - 1 : value;
    return std::uint32_t(bits) & ((1u << category) - 1u);
}

}  // namespace

JpgHuffCodes DeriveJpgHuffCodes(const JHUFF_TBL& table)
{
    JpgHuffCodes codes;
    unsigned code = 0;
    int symbol = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < table.bits[length] && symbol < 256; ++i, ++symbol) {
            const int value = table.huffval[symbol];
            codes.code[std::size_t(value)] = std::uint16_t(code);
            codes.size[std::size_t(value)] = std::uint8_t(length);
            ++code;
        }
        code <<= 1;
    }
    return codes;
}

void JpgBitStream::Reset(std::size_t bits)
{
    // A word stored ahead of Close may overrun the last byte by three.
    const std::size_t bytes = (bits + 7) / 8 + 8;
    if (m_bytes.size() < bytes)
        m_bytes.resize(bytes);
    m_used = 0;
    m_bitCount = 0;
    m_acc = 0;
    m_accBits = 0;
}

void JpgBitStream::Close()
{
    m_bitCount = m_used * 8 + std::size_t(m_accBits);
    if (m_accBits > 0) {
        // Left-align what is pending and store it whole; only its first
        // bytes count.
        StoreWord(std::uint32_t(m_acc << (32 - m_accBits)));
        m_used -= 4;
        m_acc = 0;
        m_accBits = 0;
    }
}

void EncodeJpgBlock(JpgBitStream& out, const JCOEF* block, int predictor, const JpgHuffCodes& dc,
                    const JpgHuffCodes& ac)
{
    const int difference = block[0] - predictor;
    const int dcCategory = Category(difference);
    out.Put((std::uint32_t(dc.code[std::size_t(dcCategory)]) << dcCategory) |
                ExtraBits(difference, dcCategory),
            dc.size[std::size_t(dcCategory)] + dcCategory);

    int run = 0;
    for (int k = 1; k < 64; ++k) {
        const int value = block[kZigzag[std::size_t(k)]];
        if (value == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16)
            out.Put(ac.code[kZeroRun16], ac.size[kZeroRun16]);
        const int category = Category(value);
        const std::size_t symbol = std::size_t((run << 4) + category);
        out.Put((std::uint32_t(ac.code[symbol]) << category) | ExtraBits(value, category),
                ac.size[symbol] + category);
        run = 0;
    }
    if (run > 0)
        out.Put(ac.code[kEndOfBlock], ac.size[kEndOfBlock]);
}
