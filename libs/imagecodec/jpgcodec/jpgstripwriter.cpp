#include "imagecodec/jpgcodec/jpgstripwriter.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <jpegint.h>
#include <tbb/info.h>

namespace {

// Pixels per strip: enough that a strip's set-up in the library is small
// beside its coding, few enough that several strips are in flight while the
// rows come.
constexpr std::size_t kStripPixelBytes = std::size_t{256} << 10;
// Strips per coder: one being coded, one coded and waiting to be written
// or filled.
constexpr int kStripsPerCoder = 2;
// What all strips together may take (pixels and room for their code), and
// the most coders at once.
constexpr std::size_t kStripMemoryBudget = std::size_t{64} << 20;
constexpr int kMaxCoders = 32;

// While rows flow, the run's own threads keep every core busy resampling,
// and the coding is about an eighth of that work: a quarter of the threads
// keep pace with room to spare. Never more than the task library has
// threads of its own (it follows the cores the process may use): on one core
// it has none, and the encoder's thread codes every strip.
int CoderCount(int threads)
{
    const int libraryThreads = std::max(tbb::info::default_concurrency() - 1, 0);
    return std::min(std::clamp(threads / 4, 2, kMaxCoders), libraryThreads);
}

}  // namespace

int JpgStripWriter::ChooseStripRows(j_compress_ptr cinfo, int threads, int mcuRowsAsked)
{
    if (threads < 2)
        return 0;
    const int mcuRows = DCTSIZE * (cinfo->comps_in_scan > 1 ? cinfo->max_v_samp_factor : 1);
    if (mcuRowsAsked > 0)
        return mcuRowsAsked * mcuRows;
    const std::size_t rowBytes =
        std::max<std::size_t>(std::size_t(cinfo->image_width) * std::size_t(cinfo->input_components), 1);
    const std::size_t mcuRowBytes = rowBytes * std::size_t(mcuRows);
    const int rows = int(std::clamp<std::size_t>(kStripPixelBytes / mcuRowBytes, 1, 64)) * mcuRows;
    return cinfo->image_height >= JDIMENSION(2 * rows) ? rows : 0;
}

JpgStripWriter::JpgStripWriter(j_compress_ptr cinfo, JpgErrorManager& errors,
                               const JpgCompressorSettings& settings, int threads, int stripRows)
    : m_cinfo(cinfo), m_errors(errors), m_settings(settings), m_layout(ReadJpgScanLayout(cinfo)),
      m_rowBytes(std::size_t(settings.width) * std::size_t(settings.components)),
      m_stripRows(std::max(stripRows, 1)), m_scan(cinfo)
{
    if (!m_layout.flatMcuEndsWithZero)
        throw std::runtime_error("The end of a strip's data cannot be told from its fill");
    m_firstMcu.Reset(std::size_t(m_layout.blocksInMcu) * kMaxJpgBlockBits);
    const std::size_t mcuBytes = (std::size_t(m_layout.blocksInMcu) * kMaxJpgBlockBits + 7) / 8;
    const std::size_t mcusAcross =
        (m_settings.width + std::size_t(m_layout.mcuWidth) - 1) / std::size_t(m_layout.mcuWidth);
    const std::size_t stripBytes = std::size_t(m_stripRows) * m_rowBytes +
                                   mcusAcross * std::size_t(m_stripRows / m_layout.mcuHeight + 1) * mcuBytes;
    const int coders = CoderCount(threads);
    const int strips = int(std::clamp<std::size_t>(kStripMemoryBudget / std::max<std::size_t>(stripBytes, 1),
                                                   2, std::size_t(std::max(coders, 1) * kStripsPerCoder)));
    m_queue = std::make_unique<JpgStripQueue>(m_settings, m_layout, coders, strips, m_stripRows, m_rowBytes);
}

bool JpgStripWriter::WriteRow(const std::uint8_t* row)
{
    if (setjmp(m_errors.jump) != 0)
        return false;
    return TakeRow(row);
}

bool JpgStripWriter::TakeRow(const std::uint8_t* row)
{
    if (m_rowsTaken >= m_settings.height)
        return false;
    while (m_filling == nullptr) {
        m_filling = m_queue->TakeEmpty();
        if (m_filling == nullptr && !WriteOldestStrip())
            return false;
    }
    std::uint8_t* target = m_filling->pixels.get() + std::size_t(m_filling->rows) * m_rowBytes;
    if (m_settings.components == 4) {
        // CMYK is stored inverted (0 is full ink).
        for (std::size_t i = 0; i < m_rowBytes; ++i)
            target[i] = std::uint8_t(~row[i]);
    } else {
        std::memcpy(target, row, m_rowBytes);
    }
    ++m_filling->rows;
    ++m_rowsTaken;
    const bool last = m_rowsTaken == m_settings.height;
    if (m_filling->rows == m_stripRows || last) {
        m_queue->Submit(m_filling);
        m_filling = nullptr;
    }
    if (!last)
        return true;
    while (m_queue->WaitOldest() != nullptr)
        if (!WriteOldestStrip())
            return false;
    FinishFile();
    return true;
}

bool JpgStripWriter::WriteOldestStrip()
{
    const JpgStrip* strip = m_queue->WaitOldest();
    if (strip == nullptr)
        return false;
    if (strip->failed) {
        std::strncpy(m_errors.message, strip->message.c_str(), sizeof m_errors.message - 1);
        m_errors.message[sizeof m_errors.message - 1] = '\0';
        return false;
    }
    WriteStrip(*strip);
    m_queue->ReleaseOldest();
    return true;
}

void JpgStripWriter::WriteStrip(const JpgStrip& strip)
{
    // The frame and scan headers go out where the library writes them: at
    // the first row of the scan.
    if (m_cinfo->master->call_pass_startup)
        (*m_cinfo->master->pass_startup)(m_cinfo);
    m_firstMcu.Reset(std::size_t(m_layout.blocksInMcu) * kMaxJpgBlockBits);  // room made in the constructor
    for (int b = 0; b < m_layout.blocksInMcu; ++b) {
        const std::size_t component = std::size_t(m_layout.membership[std::size_t(b)]);
        const JCOEF* block = strip.code.firstMcu[std::size_t(b)];
        EncodeJpgBlock(m_firstMcu, block, m_lastDc[component], m_layout.dcCodes[component],
                       m_layout.acCodes[component]);
        m_lastDc[component] = block[0];
    }
    m_firstMcu.Close();
    m_scan.Append(m_firstMcu.Data(), m_firstMcu.BitCount());
    m_scan.Append(strip.code.RestData(), strip.code.restBits);
    m_lastDc = strip.code.lastDc;
}

void JpgStripWriter::FinishFile()
{
    if (m_cinfo->master->call_pass_startup)
        (*m_cinfo->master->pass_startup)(m_cinfo);
    m_scan.Flush();
    (*m_cinfo->marker->write_file_trailer)(m_cinfo);
    (*m_cinfo->dest->term_destination)(m_cinfo);
}
