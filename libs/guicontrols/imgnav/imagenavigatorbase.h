#pragma once
// The navigator's geometry, without pixels or windows: which part of the
// resized output the preview shows, how points move between the five
// coordinate spaces, and when a change has rested long enough to be rendered.
//
// Everything here runs on the GUI thread. A render thread (owned here, run by
// the subclasses) only reads the geometry, and only while the GUI thread
// cannot change it: every setter stops a running render first.
//
// Owners call, in this order: SetViewSize (and SetOverviewSize when there is
// an overview box) from the windows, then the source with its output size,
// then output size, centre and zoom as the user works, and Poll every 100 ms.
#include <cstdint>
#include <memory>

#include "vex/geometry.h"
#include "vex/vexthread.h"

// The coordinate spaces every point and rectangle of the navigator is in.
enum NavigatorSpace : int {
    kSpaceRelative = 0,  // fractions of the output: (0, 0) top left, (1, 1) bottom right
    kSpaceSource = 1,    // pixels of the (oriented, cropped) source
    kSpaceOutput = 2,    // pixels of the output at its target size
    kSpaceBox = 3,       // pixels of the overview box, through the thumbnail rectangle
    kSpaceView = 4,      // pixels of the preview window
};

// Each value plus 0.5, truncated toward zero (non-finite values give 0).
vex::IntRect ToIntRect(const vex::FloatRect& r);

class ImageNavigatorBase {
public:
    // Milliseconds a change must rest before it is rendered.
    static constexpr uint32_t kRenderDelayMs = 750;
    static constexpr double kMinZoom = 0.00001;
    static constexpr double kMaxZoom = 100000.0;
    // Zoom steps a zoom control may offer; nothing reads them today.
    static constexpr double kZoomLevels[] = {0.1, 0.25, 0.5, 0.75, 1, 2, 3, 4, 5, 6, 8, 10};

    ImageNavigatorBase();
    virtual ~ImageNavigatorBase();
    ImageNavigatorBase(const ImageNavigatorBase&) = delete;
    ImageNavigatorBase& operator=(const ImageNavigatorBase&) = delete;

    // ---- Queries

    void GetSourceSize(uint32_t& width, uint32_t& height) const;
    void GetOutputSize(uint32_t& width, uint32_t& height) const;
    void GetViewSize(uint32_t& width, uint32_t& height) const;
    void GetOverviewSize(uint32_t& width, uint32_t& height) const;
    double GetZoom() const { return m_zoom; }
    // Source, output and view sizes are all non-zero (the box does not count).
    bool IsReady() const;
    // The centre in a space.
    vex::FloatPoint GetCentre(int space) const;
    // Where the whole source is drawn inside the overview box.
    const vex::IntRect& GetThumbnailRect() const { return m_thumbnail; }

    // (-1, -1) while the navigator is not ready.
    vex::DoublePoint ConvertPoint(const vex::DoublePoint& point, int from, int to) const;
    vex::FloatPoint ConvertPoint(const vex::FloatPoint& point, int from, int to) const;
    vex::DoubleRect ConvertRect(const vex::DoubleRect& rect, int from, int to) const;
    vex::FloatRect ConvertRect(const vex::FloatRect& rect, int from, int to) const;
    // The part of the output the view shows, cut to the output; 0, 0, 0, 0
    // while not ready.
    vex::FloatRect GetVisibleRect(int space) const;

    // ---- Changes (each stops a running render first)

    void SetSourceSize(uint32_t width, uint32_t height);
    void SetOutputSize(uint32_t width, uint32_t height);
    // Ignored for the geometry until both sides are non-zero.
    void SetViewSize(uint32_t width, uint32_t height);
    void SetOverviewSize(uint32_t width, uint32_t height);
    // Clamped to kMinZoom..kMaxZoom.
    void SetZoom(double zoom);
    // Relative; -1 keeps that coordinate. Kept inside the output; a centre
    // that does not change does nothing (and stops no render).
    void SetCentre(double x, double y);
    // Zoom 1, centred.
    void ResetView();

    // ---- Keeping a point in view (a selection dragged past the edge)

    // Relative distances from the view's edges inside which a point counts
    // as not shown; 0 by default.
    void SetEdgeMargins(double x, double y)
    {
        m_edgeMarginX = x;
        m_edgeMarginY = y;
    }
    // Moves the centre just far enough that the point (in `space`) lies in
    // the visible part shrunk by the edge margins. Answers how far the
    // centre moved, in view pixels; (0, 0) when the point was in view.
    vex::DoublePoint ScrollToShow(const vex::DoublePoint& point, int space);

    // ---- Scheduling a render

    // A change waits for a render (only while ready).
    void MarkChanged();
    // Called every 100 ms on the GUI thread: shows a finished render, and
    // starts a render once a change has rested kRenderDelayMs.
    void Poll();
    bool IsChangePending() const { return m_changePending; }

    // ---- Panning with the mouse

    // A press in the preview (fromPreview) or in the overview box.
    void BeginDrag(int x, int y, bool fromPreview);
    void DragTo(int x, int y);
    void EndDrag() { m_dragging = false; }
    bool IsDragging() const { return m_dragging; }

    // ---- What subclasses supply

    // Copies the first n rendered rows (-99: all) into the view image.
    virtual void ShowRenderedRows(int n);
    virtual void RebuildOverview(const vex::IntRect& thumbnail);
    virtual void DrawOverviewFrame(const vex::IntRect& frame);
    // source: visible part in source pixels; view: the part of the view the
    // output covers; full: the image area must be drawn again.
    virtual void DrawQuickPreview(const vex::FloatRect& source, const vex::IntRect& view, bool full);
    // The view moved or changed size (the window updates its scroll bars).
    virtual void OnViewChanged();
    virtual void StartRender(const vex::FloatRect& source, const vex::FloatRect& output,
                             const vex::IntRect& view);
    // Synchronous: returns when no render thread exists any more.
    virtual void StopRender();
    // A monotonic clock in milliseconds (low 32 bits).
    virtual uint32_t GetTimeMs() = 0;
    // Joins and deletes a render thread that has stopped.
    virtual void DeleteRenderThread(std::unique_ptr<vex::VexThread> thread);

protected:
    // Keeps a candidate centre inside the output; a coordinate of exactly -1
    // is left alone.
    void ClampCentre(double& x, double& y) const;
    // The common tail of every change: stop, recompute, redraw, mark.
    void UpdateGeometry(bool force);
    // Sets the change-pending flag without the readiness test.
    void MarkChangedUnchecked();
    // Reads and clears the just-finished flag.
    bool TakeJustFinished();
    void SetJustFinished(bool finished);
    // The source size takes effect without a redraw (SetSource redraws).
    void StoreSourceSize(uint32_t width, uint32_t height);
    void StoreOutputSize(uint32_t width, uint32_t height);
    void SetGeometryDirty() { m_geometryDirty = true; }

    std::unique_ptr<vex::VexThread> m_renderThread;  // null when no render runs
    bool m_changePending = false;
    // Guards m_justFinished; taken inside the render-status lock, never around it.
    vex::VexThreadLock m_justFinishedLock{"ImageNavigatorbase::m_bJustFinishedLock"};

private:
    vex::DoublePoint ToRelative(const vex::DoublePoint& p, int from) const;
    vex::DoublePoint FromRelative(const vex::DoublePoint& p, int to) const;
    void UpdateThumbnail();

    bool m_geometryDirty = true;
    uint32_t m_sourceWidth = 0, m_sourceHeight = 0;
    uint32_t m_outputWidth = 0, m_outputHeight = 0;
    uint32_t m_boxWidth = 0, m_boxHeight = 0;
    uint32_t m_viewWidth = 0, m_viewHeight = 0;
    double m_edgeMarginX = 0.0, m_edgeMarginY = 0.0;  // relative; ScrollToShow only
    vex::IntRect m_thumbnail{0, 0, 0, 0};
    // Source and box sizes the thumbnail was computed for.
    uint32_t m_thumbSourceWidth = 0, m_thumbSourceHeight = 0, m_thumbBoxWidth = 0, m_thumbBoxHeight = 0;
    double m_centreX = 0.5, m_centreY = 0.5;
    double m_zoom = 1.0;

    // Drag state.
    bool m_dragging = false;
    bool m_dragMoved = false;
    bool m_dragRelative = false;
    bool m_dragFromPreview = false;
    bool m_inDragTo = false;
    double m_dragStartCentreX = 0.0, m_dragStartCentreY = 0.0;
    int m_dragStartX = 0, m_dragStartY = 0;

    // Change bookkeeping.
    uint32_t m_delayStart = 0;
    bool m_justFinished = false;  // under m_justFinishedLock
    bool m_timing = false;
    uint32_t m_delay = kRenderDelayMs;
};
