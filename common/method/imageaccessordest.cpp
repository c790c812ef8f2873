/*
 * Writes resampled rows in the working format to the job's encoder and reports each row's outcome
 * to the owning job. A row is converted into the job's line buffer before the encoder gets it.
 * Reads come back from an optional in-memory target image, with the row mirrored for bottom-up
 * output and clamped to the target's rows. The save variant reads only zeros.
 */
#include "common/method/imageaccessordest.h"

#include <algorithm>

#include "imagecodec/formatencoder.h"
#include "imagecodec/linebuffer.h"
#include "vex/veximage.h"

ImageAccessorDestEncoder::ImageAccessorDestEncoder(AccessorOwner* owner, FormatEncoder* encoder,
                                                   vex::PixelFormat displayFormat, vex::VexImage* target)
    : ImageAccessorBase(owner, encoder, displayFormat), m_target(target)
{
    // The size is taken now: the encoder forgets its description when it closes.
    if (encoder != nullptr && encoder->GetInfo() != nullptr) {
        m_width = encoder->GetInfo()->GetWidth();
        m_height = encoder->GetInfo()->GetHeight();
    } else if (target != nullptr) {
        m_width = target->GetWidth();
        m_height = target->GetHeight();
    }
}

void ImageAccessorDestEncoder::WriteRows(int /*x*/, int y, int width, const uint16_t* data, void* /*context*/)
{
    LineBuffer* line = m_job ? m_job->GetLineBuffer(y) : nullptr;
    if (line == nullptr || line->GetData() == nullptr || m_encoder == nullptr) {
        if (m_job)
            m_job->OnRowWriteFailed();
        return;
    }
    // Limits the row to the line buffer's width, so a wider request never writes past it.
    const int count = std::min(width, int(line->GetWidth()));
    ConvertFromWorking(count, data, line->GetData(), line->GetFormat());
    if (!m_encoder->WriteLine(*line)) {
        if (m_job)
            m_job->OnRowWriteFailed();
        return;
    }
    if (m_job)
        m_job->OnRowWritten(y);
}

void ImageAccessorDestEncoder::ReadRowsUnclamped(int x, int y, int width, uint16_t* out, void* /*context*/)
{
    if (m_target == nullptr || !m_target->HasPixels()) {
        ZeroFill(out, width);
        return;
    }
    // MirrorRow uses the accessor's own height, which can differ from the target's, so the result
    // is clamped into the target's rows.
    const int row = std::clamp(MirrorRow(y), 0, m_target->GetHeight() - 1);
    ReadSpanClamped(x, width, m_target->GetRow(row), m_target->GetWidth(), m_target->GetFormat(), out);
}

// Overrides ReadRows itself, so the base class's clamping and ReadRowsUnclamped are never reached.
void ImageAccessorDestSave::ReadRows(int /*x*/, int /*y*/, int width, uint16_t* out, void* /*context*/)
{
    ZeroFill(out, width);
}
