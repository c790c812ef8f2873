#pragma once
// The entropy-coded data of a scan, written through a compressor's
// destination manager as libjpeg writes it: a 0x00 after every 0xFF byte,
// and the last byte filled with 1-bits.
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

class JpgScanWriter {
public:
    // Writes through cinfo's destination. Its empty_output_buffer may leave
    // by the library's error jump; the caller sets the jump point.
    explicit JpgScanWriter(j_compress_ptr cinfo) : m_cinfo(cinfo) {}

    // Appends the first `bitCount` bits of `bytes` (most significant first).
    void Append(const std::uint8_t* bytes, std::size_t bitCount);
    // Ends the data on a byte boundary, filling with 1-bits.
    void Flush();

private:
    void PutBits(std::uint32_t bits, int count);
    void PutByte(std::uint8_t byte);
    // Eight bytes at once; most words hold no 0xFF and go out as they are.
    void PutWord(std::uint64_t word);

    j_compress_ptr m_cinfo;
    std::uint64_t m_acc = 0;  // low m_accBits bits (fewer than 8) are pending
    int m_accBits = 0;
};
