#pragma once
// Writes the scan of a baseline file from strips of rows coded on several
// threads, byte for byte as the library would write it alone: the strips
// are joined in image order, each strip's first MCU coded against the DC
// values the strip before it ended with, and the bits run on across the
// joins with the library's 0xFF stuffing and final fill.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "imagecodec/jpgcodec/jpgcompressorsettings.h"
#include "imagecodec/jpgcodec/jpgerrors.h"
#include "imagecodec/jpgcodec/jpghuffcoder.h"
#include "imagecodec/jpgcodec/jpgscanlayout.h"
#include "imagecodec/jpgcodec/jpgscanwriter.h"
#include "imagecodec/jpgcodec/jpgstripqueue.h"

class JpgStripWriter {
public:
    // Rows per strip for the image, or 0 when strips would not pay: one
    // thread, or too few rows for two strips. A positive `mcuRowsAsked`
    // sets the strip height in MCU rows and always gives strips (tests).
    static int ChooseStripRows(j_compress_ptr cinfo, int threads, int mcuRowsAsked);

    // `cinfo` is the file's compressor, started, with its headers and any
    // ICC profile written and no row yet; `errors` is its error manager.
    // Throws std::bad_alloc when the strips cannot be had.
    JpgStripWriter(j_compress_ptr cinfo, JpgErrorManager& errors, const JpgCompressorSettings& settings,
                   int threads, int stripRows);

    // Takes the image's next row (CMYK inverted on the way); the last row
    // completes the file. False when a strip or a write failed, with the
    // library's text in the error manager's message; nothing more may then
    // be written.
    bool WriteRow(const std::uint8_t* row);

private:
    // These may leave by the error jump of WriteRow: no local objects with
    // destructors in them.
    bool TakeRow(const std::uint8_t* row);
    bool WriteOldestStrip();
    void WriteStrip(const JpgStrip& strip);
    void FinishFile();

    j_compress_ptr m_cinfo;
    JpgErrorManager& m_errors;
    JpgCompressorSettings m_settings;
    JpgScanLayout m_layout;  // the coders read it: declared before the queue
    std::size_t m_rowBytes;
    int m_stripRows;
    JpgScanWriter m_scan;
    JpgBitStream m_firstMcu;                        // the first MCU of the strip being written
    std::array<int, MAX_COMPS_IN_SCAN> m_lastDc{};  // DC predictors where the written scan ends
    JDIMENSION m_rowsTaken = 0;
    JpgStrip* m_filling = nullptr;
    std::unique_ptr<JpgStripQueue> m_queue;  // last: its coders end first
};
