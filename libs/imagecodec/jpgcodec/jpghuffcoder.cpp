#include "imagecodec/jpgcodec/jpghuffcoder.h"

#include <cstring>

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
    const int sign = value >> 31;
    const unsigned magnitude = unsigned((value ^ sign) - sign);
    // clz of 0 is undefined; the | 1 gives 32 - 31 = 1 for it, which the
    // comparison takes back.
    return (32 - __builtin_clz(magnitude | 1u)) & -int(magnitude != 0);
}

inline std::uint32_t ExtraBits(int value, int category)
{
    const int bits = value + (value >> 31);  // value - 1 when negative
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
            codes.entry[std::size_t(value)] = (std::uint32_t(code) << 8) | std::uint32_t(length);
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
    if (m_capacity < bytes) {
        m_bytes.reset();
        m_capacity = 0;
        m_bytes = vex::NewMemArray<std::uint8_t>(bytes);
        m_capacity = bytes;
    }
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
        const std::uint32_t bigEndian = __builtin_bswap32(std::uint32_t(m_acc << (32 - m_accBits)));
        std::memcpy(m_bytes.get() + m_used, &bigEndian, 4);
        m_acc = 0;
        m_accBits = 0;
    }
}

void EncodeJpgBlock(JpgBitStream& stream, const JCOEF* block, int predictor, const JpgHuffCodes& dc,
                    const JpgHuffCodes& ac)
{
    // The coefficients in zigzag order and a bit for each one that is not
    // zero: the loop below visits only those, and a zero run is the gap
    // between two bits. At high qualities zeros and non-zeros alternate
    // unpredictably, and a test per coefficient would be a branch missed
    // about half of the time.
    int zigzag[64];
    std::uint64_t nonZero = 0;
    for (int k = 0; k < 64; ++k) {
        zigzag[k] = block[kZigzag[std::size_t(k)]];
        nonZero |= std::uint64_t(zigzag[k] != 0) << k;
    }

    JpgBitStream::Appender out(stream);
    const int difference = zigzag[0] - predictor;
    const int dcCategory = Category(difference);
    const std::uint32_t dcEntry = dc.entry[std::size_t(dcCategory)];
    out.Put(((dcEntry >> 8) << dcCategory) | ExtraBits(difference, dcCategory),
            int(dcEntry & 0xFF) + dcCategory);

    const std::uint32_t zeroRun16 = ac.entry[kZeroRun16];
    std::uint64_t pending = nonZero & ~std::uint64_t{1};
    int last = 0;  // position of the last coefficient coded
    while (pending != 0) {
        const int k = __builtin_ctzll(pending);
        pending &= pending - 1;
        int run = k - last - 1;
        last = k;
        for (; run > 15; run -= 16)
            out.Put(zeroRun16 >> 8, int(zeroRun16 & 0xFF));
        const int value = zigzag[k];
        const int category = Category(value);
        const std::uint32_t entry = ac.entry[std::size_t((run << 4) + category)];
        out.Put(((entry >> 8) << category) | ExtraBits(value, category), int(entry & 0xFF) + category);
    }
    // Zeros up to the end of the block.
    if (last != 63) {
        const std::uint32_t endOfBlock = ac.entry[kEndOfBlock];
        out.Put(endOfBlock >> 8, int(endOfBlock & 0xFF));
    }
}
