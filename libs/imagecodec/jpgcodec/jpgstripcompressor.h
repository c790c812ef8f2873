#pragma once
// Codes a strip of an image's rows on its own: a private compressor with the
// file's settings does the colour conversion, downsampling, DCT, quantisation
// and Huffman coding exactly as for the whole image. Between its quantiser
// and its Huffman coder sits ours, which keeps the strip's first MCU apart
// (its DC differences depend on the strip before) and shifts the DC values
// of the others so that the library, which starts every strip from 0,
// codes the differences the whole image has.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imagecodec/jpgcodec/jpgcompressorsettings.h"
#include "imagecodec/jpgcodec/jpgerrors.h"
#include "imagecodec/jpgcodec/jpghuffcoder.h"
#include "imagecodec/jpgcodec/jpgscanlayout.h"
#include "vex/memory.h"

// A strip's coded data.
struct JpgStripCode {
    std::array<JBLOCK, C_MAX_BLOCKS_IN_MCU> firstMcu{};  // quantised, natural order
    std::array<int, MAX_COMPS_IN_SCAN> lastDc{};         // per component: the next strip's predictors
    // Every MCU after the first, as the library codes them but without the
    // 0xFF stuffing: restBits bits from RestData().
    vex::MemArray<std::uint8_t> rest;
    std::size_t restCapacity = 0;
    std::size_t restStart = 0;
    std::size_t restBits = 0;
    const std::uint8_t* RestData() const { return rest.get() + restStart; }
};

class JpgStripCompressor {
public:
    JpgStripCompressor(const JpgCompressorSettings& settings, const JpgScanLayout& layout);
    ~JpgStripCompressor();
    JpgStripCompressor(const JpgStripCompressor&) = delete;
    JpgStripCompressor& operator=(const JpgStripCompressor&) = delete;

    // Codes `rows` rows (a whole number of MCU rows unless the strip ends
    // the image) starting at `pixels`, rows `stride` bytes apart. False on a
    // library error, whose text Message() gives; the compressor stays usable.
    bool Compress(const std::uint8_t* pixels, std::size_t stride, int rows, JpgStripCode& code);
    const char* Message() const { return m_errors.message; }

    // Our stage before the library's Huffman coder, and the destination the
    // strip is written to (libjpeg's internal types stay out of this header).
    struct Entropy;
    struct Sink;

private:
    // The library calls, under the error jump.
    bool Create();
    bool Run(int rows);
    // Takes the library's stuffing and its final fill out of the strip's data.
    void Unstuff(JpgStripCode& code) const;

    JpgCompressorSettings m_settings;
    const JpgScanLayout& m_layout;
    jpeg_compress_struct m_cinfo{};
    JpgErrorManager m_errors{};
    std::unique_ptr<Sink> m_sink;
    std::unique_ptr<Entropy> m_entropy;
    std::vector<JSAMPROW> m_rows;
    bool m_created = false;  // to be destroyed
    bool m_ready = false;    // set up for strips
};
