/*
 * Connects a ResizeBase job to the navigator. Setup records where to render, GetLineBuffer hands
 * out rows of the target image itself, abort and output format come from the owner, and OnProgress
 * thins the progress calls into band reports to the navigator.
 */
#include "guicontrols/imgnav/previewresizer.h"

#include "guicontrols/imgnav/veximagenavigator.h"
#include "vex/veximage.h"

PreviewResizer::PreviewResizer(VexImageNavigator& owner, FilterDoc* document)
    : ResizeBase(false, true), m_owner(owner), m_documentToRender(document)
{}

PreviewResizer::~PreviewResizer()
{
    JoinWorker();
}

void PreviewResizer::Setup(uint32_t targetRows, SourceImage* record, vex::VexImage* target,
                           const vex::FloatRect& sourceRect, const vex::IntRect& targetRect)
{
    m_targetRows = targetRows;
    m_record = record;
    SetTargetImage(target);
    SetSourceRect(sourceRect);
    SetDestRect(targetRect);
}

LineBuffer* PreviewResizer::GetLineBuffer(int row)
{
    if (m_targetImage == nullptr || row < 0 || row >= m_targetImage->GetHeight())
        return nullptr;  // the job fails rather than write outside the image
    // The single m_row is re-pointed on every call, so a buffer handed out earlier then points at
    // the new row.
    m_row.Init(m_targetImage->GetWidth(), m_targetImage->GetFormat(), m_targetImage->GetRow(row));
    return &m_row;
}

bool PreviewResizer::ShouldAbort()
{
    return m_owner.IsAbortRequested();
}

vex::PixelFormat PreviewResizer::GetOutputFormat()
{
    return m_owner.GetWorkImage().GetFormat();
}

bool PreviewResizer::ShouldReport(float advance) const
{
    // While m_lastDone is still 0 every advance passes, so the first report always goes out.
    if (m_lastDone == 0.0f)
        return true;
    // Example: 480 target rows give a threshold of 24 / 480 = 0.05, so an advance must exceed 5%;
    // with 0 target rows only the first report passes.
    return m_targetRows != 0 && advance > kMinBandRows / float(m_targetRows);
}

bool PreviewResizer::OnProgress(float done, float rowsDone)
{
    // Answers true as soon as the navigator asks for an abort, without reporting.
    if (m_owner.IsAbortRequested())
        return true;
    // Every second report passes at least, so a slow region still fills in.
    if (!ShouldReport(done - m_lastDone) && ++m_skipped < 2)
        return false;
    m_skipped = 0;
    // Rows have their own threshold: with 480 rows and rowsDone 0.25 the navigator is shown 120
    // rows.
    if (ShouldReport(rowsDone - m_lastRows)) {
        m_owner.ShowRenderedRows(int(float(m_targetRows) * rowsDone));
        m_lastRows = rowsDone;
    }
    // m_lastDone moves on every report that gets this far, m_lastRows only when rows were shown.
    m_lastDone = done;
    return false;
}
