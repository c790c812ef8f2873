#pragma once
// Codes a strip of an image's rows on its own: a private compressor with the
// file's settings does the colour conversion, downsampling, DCT and
// quantisation exactly as for the whole image, and its entropy stage is
// replaced by ours, which keeps the strip's first MCU apart (its DC
// differences depend on the strip before) and codes the others.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imagecodec/jpgcodec/jpgcompressorsettings.h"
#include "imagecodec/jpgcodec/jpgerrors.h"
#include "imagecodec/jpgcodec/jpghuffcoder.h"
#include "imagecodec/jpgcodec/jpgscanlayout.h"

// A strip's coded data.
struct JpgStripCode {
    std::array<JBLOCK, C_MAX_BLOCKS_IN_MCU> firstMcu{};  // quantised, natural order
    std::array<int, MAX_COMPS_IN_SCAN> lastDc{};         // per component: the next strip's predictors
    JpgBitStream rest;                                   // every MCU after the first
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

    // Our entropy stage and the destination that forgets the strip's own
    // markers (libjpeg's internal types stay out of this header).
    struct Entropy;
    struct Discard;

private:
    // The library calls, under the error jump.
    bool Create();
    bool Run(int rows);

    JpgCompressorSettings m_settings;
    const JpgScanLayout& m_layout;
    jpeg_compress_struct m_cinfo{};
    JpgErrorManager m_errors{};
    std::unique_ptr<Discard> m_discard;
    std::unique_ptr<Entropy> m_entropy;
    std::vector<JSAMPROW> m_rows;
    bool m_created = false;  // to be destroyed
    bool m_ready = false;    // set up for strips
};
