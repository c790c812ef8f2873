// When the navigator renders: the change bookkeeping polled by the owner's
// timer, and panning by dragging.
#include "guicontrols/imgnav/imagenavigatorbase.h"

void ImageNavigatorBase::MarkChangedUnchecked()
{
    // A new change restarts the wait, so a render starts only once the user
    // has stopped changing things.
    m_changePending = true;
    m_timing = false;
}

void ImageNavigatorBase::MarkChanged()
{
    if (IsReady())
        MarkChangedUnchecked();
}

bool ImageNavigatorBase::TakeJustFinished()
{
    vex::VexLockGuard guard(m_justFinishedLock);
    const bool finished = m_justFinished;
    m_justFinished = false;
    return finished;
}

void ImageNavigatorBase::SetJustFinished(bool finished)
{
    vex::VexLockGuard guard(m_justFinishedLock);
    m_justFinished = finished;
}

void ImageNavigatorBase::Poll()
{
    if (!IsReady())
        return;
    if (TakeJustFinished()) {
        ShowRenderedRows(-99);
        StopRender();  // reaps the finished thread
        return;
    }
    if (m_changePending && !m_timing) {
        m_delayStart = GetTimeMs();
        m_timing = true;
    }
    if (m_timing && !m_changePending)
        m_timing = false;
    // Unsigned difference: the clock's low 32 bits may wrap.
    if (m_changePending && uint32_t(GetTimeMs() - m_delayStart) > m_delay) {
        m_timing = false;
        m_changePending = false;
        StopRender();
        StartRender(GetVisibleRect(kSpaceSource), GetVisibleRect(kSpaceOutput),
                    ToIntRect(GetVisibleRect(kSpaceView)));
    }
}

void ImageNavigatorBase::BeginDrag(int x, int y, bool fromPreview)
{
    if (!IsReady())
        return;
    m_dragging = true;
    m_dragMoved = false;
    m_dragRelative = true;
    m_dragStartX = x;
    m_dragStartY = y;
    m_dragStartCentreX = m_centreX;
    m_dragStartCentreY = m_centreY;
    m_dragFromPreview = fromPreview;
    if (!fromPreview) {
        // A press outside the view frame in the box jumps there at once; a
        // press inside it waits for the mouse to move.
        const vex::IntRect frame = ToIntRect(GetVisibleRect(kSpaceBox));
        const bool inside = x >= frame.x && x < frame.Right() && y >= frame.y && y < frame.Bottom();
        if (!inside) {
            m_dragRelative = false;
            DragTo(x, y);
        }
    }
}

void ImageNavigatorBase::DragTo(int x, int y)
{
    if (!m_dragging || m_inDragTo)
        return;
    if (m_dragRelative && !m_dragMoved && x == m_dragStartX && y == m_dragStartY)
        return;
    const vex::IntRect& thumb = GetThumbnailRect();
    // Without a thumbnail a drag in the box has nothing to measure by.
    if (!m_dragFromPreview && (thumb.width <= 0 || thumb.height <= 0))
        return;
    m_inDragTo = true;
    m_dragMoved = true;
    double cx = 0.0, cy = 0.0;
    if (!m_dragRelative) {
        cx = double(x - thumb.x) / thumb.width;
        cy = double(y - thumb.y) / thumb.height;
    } else if (!m_dragFromPreview) {
        cx = m_dragStartCentreX + double(x - m_dragStartX) / thumb.width;
        cy = m_dragStartCentreY + double(y - m_dragStartY) / thumb.height;
    } else {
        // The image follows the hand.
        uint32_t outputWidth = 0, outputHeight = 0;
        GetOutputSize(outputWidth, outputHeight);
        cx = m_dragStartCentreX - double(x - m_dragStartX) / (outputWidth * GetZoom());
        cy = m_dragStartCentreY - double(y - m_dragStartY) / (outputHeight * GetZoom());
    }
    SetCentre(cx, cy);
    m_inDragTo = false;
}
