#include "imagecodec/jpgcodec/jpgstripcompressor.h"

#include <cstdio>
#include <cstring>

#include <jpegint.h>

struct JpgStripCompressor::Entropy {
    jpeg_entropy_encoder pub;  // must stay the first member: libjpeg only sees this part
    const JpgScanLayout* layout;
    JpgStripCode* code;
    bool firstMcuSeen;
};

struct JpgStripCompressor::Discard {
    jpeg_destination_mgr pub;  // must stay the first member: libjpeg only sees this part
    std::array<JOCTET, 256> buffer;
};

namespace {

void RewindDiscard(j_compress_ptr cinfo)
{
    auto* discard = reinterpret_cast<JpgStripCompressor::Discard*>(cinfo->dest);
    discard->pub.next_output_byte = discard->buffer.data();
    discard->pub.free_in_buffer = discard->buffer.size();
}

boolean DiscardFullBuffer(j_compress_ptr cinfo)
{
    RewindDiscard(cinfo);
    return TRUE;
}

void DiscardNothing(j_compress_ptr) {}

// Our tables are in place before the pass; the strip is complete when its
// last row has gone in.
void EntropyPassNeedsNothing(j_compress_ptr, boolean) {}
void EntropyFinishNeedsNothing(j_compress_ptr) {}

boolean EncodeStripMcu(j_compress_ptr cinfo, JBLOCKROW* blocks)
{
    auto& entropy = *reinterpret_cast<JpgStripCompressor::Entropy*>(cinfo->entropy);
    const JpgScanLayout& layout = *entropy.layout;
    JpgStripCode& code = *entropy.code;
    if (!entropy.firstMcuSeen) {
        entropy.firstMcuSeen = true;
        for (int b = 0; b < layout.blocksInMcu; ++b) {
            std::memcpy(code.firstMcu[std::size_t(b)], blocks[b][0], sizeof(JBLOCK));
            code.lastDc[std::size_t(layout.membership[std::size_t(b)])] = blocks[b][0][0];
        }
        return TRUE;
    }
    for (int b = 0; b < layout.blocksInMcu; ++b) {
        const std::size_t component = std::size_t(layout.membership[std::size_t(b)]);
        const JCOEF* block = blocks[b][0];
        EncodeJpgBlock(code.rest, block, code.lastDc[component], layout.dcCodes[component],
                       layout.acCodes[component]);
        code.lastDc[component] = block[0];
    }
    return TRUE;
}

}  // namespace

JpgStripCompressor::JpgStripCompressor(const JpgCompressorSettings& settings, const JpgScanLayout& layout)
    : m_settings(settings), m_layout(layout), m_discard(std::make_unique<Discard>()),
      m_entropy(std::make_unique<Entropy>())
{
    m_discard->pub.init_destination = RewindDiscard;
    m_discard->pub.empty_output_buffer = DiscardFullBuffer;
    m_discard->pub.term_destination = DiscardNothing;
    m_entropy->pub.start_pass = EntropyPassNeedsNothing;
    m_entropy->pub.encode_mcu = EncodeStripMcu;
    m_entropy->pub.finish_pass = EntropyFinishNeedsNothing;
    m_entropy->layout = &m_layout;
    m_entropy->code = nullptr;
    m_entropy->firstMcuSeen = false;
}

JpgStripCompressor::~JpgStripCompressor()
{
    if (m_created)
        jpeg_destroy_compress(&m_cinfo);
}

bool JpgStripCompressor::Create()
{
    m_cinfo.err = InitJpgErrorManager(m_errors);
    if (setjmp(m_errors.jump) != 0)
        return false;
    if (!m_created) {
        jpeg_create_compress(&m_cinfo);
        m_created = true;
    }
    m_cinfo.dest = &m_discard->pub;
    ApplyJpgCompressorSettings(&m_cinfo, m_settings);
    m_ready = true;
    return true;
}

bool JpgStripCompressor::Compress(const std::uint8_t* pixels, std::size_t stride, int rows,
                                  JpgStripCode& code)
{
    if (!m_ready && !Create())
        return false;
    const std::size_t mcusAcross =
        (m_settings.width + std::size_t(m_layout.mcuWidth) - 1) / std::size_t(m_layout.mcuWidth);
    const std::size_t mcusDown =
        (std::size_t(rows) + std::size_t(m_layout.mcuHeight) - 1) / std::size_t(m_layout.mcuHeight);
    code.rest.Reset(mcusAcross * mcusDown * std::size_t(m_layout.blocksInMcu) * kMaxJpgBlockBits);
    m_rows.resize(std::size_t(rows));
    for (int y = 0; y < rows; ++y)
        m_rows[std::size_t(y)] = const_cast<JSAMPROW>(pixels + std::size_t(y) * stride);  // only read
    m_entropy->code = &code;
    m_entropy->firstMcuSeen = false;
    const bool coded = Run(rows);
    // Back to the start for the next strip, also after an error.
    jpeg_abort_compress(&m_cinfo);
    if (coded)
        code.rest.Close();
    return coded;
}

bool JpgStripCompressor::Run(int rows)
{
    if (setjmp(m_errors.jump) != 0)
        return false;
    m_cinfo.image_height = JDIMENSION(rows);
    jpeg_start_compress(&m_cinfo, TRUE);
    // Swapped in after the start, which set up the library's own coder.
    m_cinfo.entropy = &m_entropy->pub;
    if (m_cinfo.blocks_in_MCU != m_layout.blocksInMcu) {
        std::snprintf(m_errors.message, sizeof m_errors.message, "A strip's MCUs differ from the image's");
        return false;
    }
    return jpeg_write_scanlines(&m_cinfo, m_rows.data(), JDIMENSION(rows)) == JDIMENSION(rows) &&
           m_entropy->firstMcuSeen;
}
