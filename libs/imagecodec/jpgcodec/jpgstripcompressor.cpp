#include "imagecodec/jpgcodec/jpgstripcompressor.h"

#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpegint.h>

struct JpgStripCompressor::Entropy {
    jpeg_entropy_encoder pub;       // must stay the first member: libjpeg only sees this part
    jpeg_entropy_encoder* library;  // the library's own Huffman coder
    const JpgScanLayout* layout;
    JpgStripCode* code;
    bool firstMcuSeen;
    std::size_t dataStart;                       // where the coder's first byte went
    std::size_t dataEnd;                         // and where its last went
    std::array<int, MAX_COMPS_IN_SCAN> dcShift;  // taken off every DC value after the first MCU
    std::array<JBLOCK, C_MAX_BLOCKS_IN_MCU> shifted;
    std::array<JBLOCKROW, C_MAX_BLOCKS_IN_MCU> shiftedRows;
};

struct JpgStripCompressor::Sink {
    jpeg_destination_mgr pub;  // must stay the first member: libjpeg only sees this part
    JpgStripCode* code;
};

namespace {

void StartSink(j_compress_ptr cinfo)
{
    auto* sink = reinterpret_cast<JpgStripCompressor::Sink*>(cinfo->dest);
    sink->pub.next_output_byte = sink->code->rest.get();
    sink->pub.free_in_buffer = sink->code->restCapacity;
}

// The room is made for the worst case before the strip starts.
boolean SinkOverflows(j_compress_ptr cinfo)
{
    RaiseJpgError(reinterpret_cast<j_common_ptr>(cinfo), JERR_BUFFER_SIZE);
}

void SinkNeedsNothing(j_compress_ptr) {}

// Our stage starts and ends with the library's, which the compressor calls.
void EntropyPassNeedsNothing(j_compress_ptr, boolean) {}
void EntropyFinishNeedsNothing(j_compress_ptr) {}

std::size_t SinkOffset(j_compress_ptr cinfo)
{
    auto* sink = reinterpret_cast<JpgStripCompressor::Sink*>(cinfo->dest);
    return std::size_t(sink->pub.next_output_byte - sink->code->rest.get());
}

// The library's coder finds its state through cinfo->entropy: it is its own
// while it runs. (An error leaves by the jump, and the compressor is then
// aborted anyway.)
boolean LibraryEncodeMcu(j_compress_ptr cinfo, JpgStripCompressor::Entropy& entropy)
{
    cinfo->entropy = entropy.library;
    const boolean coded = (*entropy.library->encode_mcu)(cinfo, entropy.shiftedRows.data());
    cinfo->entropy = &entropy.pub;
    return coded;
}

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
        // The library predicts the next MCU's DC values from 0: shifted by
        // the first MCU's last ones, every difference is the image's.
        entropy.dcShift = code.lastDc;
        entropy.dataStart = SinkOffset(cinfo);
        return TRUE;
    }
    for (int b = 0; b < layout.blocksInMcu; ++b) {
        const std::size_t component = std::size_t(layout.membership[std::size_t(b)]);
        std::memcpy(entropy.shifted[std::size_t(b)], blocks[b][0], sizeof(JBLOCK));
        code.lastDc[component] = blocks[b][0][0];
        entropy.shifted[std::size_t(b)][0] = JCOEF(blocks[b][0][0] - entropy.dcShift[component]);
    }
    return LibraryEncodeMcu(cinfo, entropy);
}

// After the strip's last MCU: an MCU of flat blocks predicted exactly (its
// bits are known and end with a 0), then the library's flush, which fills the
// last byte with 1-bits.
void EndStripData(j_compress_ptr cinfo)
{
    auto& entropy = *reinterpret_cast<JpgStripCompressor::Entropy*>(cinfo->entropy);
    const JpgScanLayout& layout = *entropy.layout;
    for (int b = 0; b < layout.blocksInMcu; ++b) {
        const std::size_t component = std::size_t(layout.membership[std::size_t(b)]);
        std::memset(entropy.shifted[std::size_t(b)], 0, sizeof(JBLOCK));
        entropy.shifted[std::size_t(b)][0] =
            JCOEF(entropy.code->lastDc[component] - entropy.dcShift[component]);
    }
    LibraryEncodeMcu(cinfo, entropy);
    cinfo->entropy = entropy.library;
    (*entropy.library->finish_pass)(cinfo);
    cinfo->entropy = &entropy.pub;
}

}  // namespace

JpgStripCompressor::JpgStripCompressor(const JpgCompressorSettings& settings, const JpgScanLayout& layout)
    : m_settings(settings), m_layout(layout), m_sink(std::make_unique<Sink>()),
      m_entropy(std::make_unique<Entropy>())
{
    m_sink->pub.init_destination = StartSink;
    m_sink->pub.empty_output_buffer = SinkOverflows;
    m_sink->pub.term_destination = SinkNeedsNothing;
    m_sink->code = nullptr;
    m_entropy->pub.start_pass = EntropyPassNeedsNothing;
    m_entropy->pub.encode_mcu = EncodeStripMcu;
    m_entropy->pub.finish_pass = EntropyFinishNeedsNothing;
    m_entropy->library = nullptr;
    m_entropy->layout = &m_layout;
    m_entropy->code = nullptr;
    m_entropy->firstMcuSeen = false;
    m_entropy->dataStart = 0;
    m_entropy->dataEnd = 0;
    for (std::size_t b = 0; b < m_entropy->shifted.size(); ++b)
        m_entropy->shiftedRows[b] = &m_entropy->shifted[b];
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
    m_cinfo.dest = &m_sink->pub;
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
    // The library's bytes with every one stuffed, the markers before them
    // and the flat MCU after them: more than the strip can take.
    const std::size_t mcuBytes = (std::size_t(m_layout.blocksInMcu) * kMaxJpgBlockBits + 7) / 8;
    const std::size_t room = 2 * (mcusAcross * mcusDown + 1) * mcuBytes + 4096;
    if (code.restCapacity < room) {
        code.rest.reset();
        code.restCapacity = 0;
        code.rest = vex::NewMemArray<std::uint8_t>(room);
        code.restCapacity = room;
    }
    m_sink->code = &code;
    m_rows.resize(std::size_t(rows));
    for (int y = 0; y < rows; ++y)
        m_rows[std::size_t(y)] = const_cast<JSAMPROW>(pixels + std::size_t(y) * stride);  // only read
    m_entropy->code = &code;
    m_entropy->firstMcuSeen = false;
    const bool coded = Run(rows);
    // Back to the start for the next strip, also after an error.
    jpeg_abort_compress(&m_cinfo);
    if (coded)
        Unstuff(code);
    return coded;
}

bool JpgStripCompressor::Run(int rows)
{
    if (setjmp(m_errors.jump) != 0)
        return false;
    m_cinfo.image_height = JDIMENSION(rows);
    jpeg_start_compress(&m_cinfo, TRUE);
    // Put in front of the library's coder once the start has set it up.
    m_entropy->library = m_cinfo.entropy;
    m_cinfo.entropy = &m_entropy->pub;
    if (m_cinfo.blocks_in_MCU != m_layout.blocksInMcu) {
        std::snprintf(m_errors.message, sizeof m_errors.message, "A strip's MCUs differ from the image's");
        return false;
    }
    if (jpeg_write_scanlines(&m_cinfo, m_rows.data(), JDIMENSION(rows)) != JDIMENSION(rows) ||
        !m_entropy->firstMcuSeen)
        return false;
    EndStripData(&m_cinfo);
    m_entropy->dataEnd = SinkOffset(&m_cinfo);
    return true;
}

void JpgStripCompressor::Unstuff(JpgStripCode& code) const
{
    std::uint8_t* data = code.rest.get() + m_entropy->dataStart;
    const std::uint8_t* const end = code.rest.get() + m_entropy->dataEnd;
    std::uint8_t* out = data;
    for (const std::uint8_t* in = data; in < end;) {
        const auto* marker = static_cast<const std::uint8_t*>(std::memchr(in, 0xFF, std::size_t(end - in)));
        const std::uint8_t* upTo = marker != nullptr ? marker + 1 : end;
        std::memmove(out, in, std::size_t(upTo - in));
        out += upTo - in;
        in = marker != nullptr ? marker + 2 : end;  // past the stuffed 0x00
    }
    const std::size_t bytes = std::size_t(out - data);
    // The flat MCU ends with a 0 bit; the 1-bits after it are the fill.
    const int fill = bytes > 0 ? __builtin_ctz(~unsigned(data[bytes - 1]) | 0x100u) : 0;
    code.restStart = m_entropy->dataStart;
    code.restBits = bytes * 8 - std::size_t(fill) - std::size_t(m_layout.flatMcuBits);
}
