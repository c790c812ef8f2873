/*
 * Keeps the navigator's geometry: the sizes of the source, the output, the view and the overview
 * box, plus a zoom and a centre stored as fractions of the output. Every conversion between spaces
 * passes through relative coordinates, where 0 to 1 spans the whole picture. Each setter stops the
 * render, stores its values and calls UpdateGeometry. UpdateGeometry refits the thumbnail, clamps
 * the centre and passes the visible rectangles to drawing hooks, which are empty here and filled
 * in by subclasses.
 */
#include "guicontrols/imgnav/imagenavigatorbase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

int RoundToInt(double v)
{
    // Adding 0.5 and truncating rounds positive values half up, but negative ones toward zero:
    // -2.7 becomes -2.
    const double rounded = v + 0.5;
    // A conversion from a space without extent (an empty overview box) can
    // give infinities; they must not reach an int conversion.
    if (!std::isfinite(rounded))
        return 0;
    constexpr double kMax = double(std::numeric_limits<int>::max());
    constexpr double kMin = double(std::numeric_limits<int>::min());
    // Values beyond the int range are pinned to its ends.
    return int(std::clamp(rounded, kMin, kMax));
}

}  // namespace

vex::IntRect ToIntRect(const vex::FloatRect& r)
{
    return vex::IntRect(RoundToInt(r.x), RoundToInt(r.y), RoundToInt(r.width), RoundToInt(r.height));
}

ImageNavigatorBase::ImageNavigatorBase() = default;

ImageNavigatorBase::~ImageNavigatorBase() = default;

// ---- Queries

void ImageNavigatorBase::GetSourceSize(uint32_t& width, uint32_t& height) const
{
    width = m_sourceWidth;
    height = m_sourceHeight;
}

void ImageNavigatorBase::GetOutputSize(uint32_t& width, uint32_t& height) const
{
    width = m_outputWidth;
    height = m_outputHeight;
}

void ImageNavigatorBase::GetViewSize(uint32_t& width, uint32_t& height) const
{
    width = m_viewWidth;
    height = m_viewHeight;
}

void ImageNavigatorBase::GetOverviewSize(uint32_t& width, uint32_t& height) const
{
    width = m_boxWidth;
    height = m_boxHeight;
}

bool ImageNavigatorBase::IsReady() const
{
    // The overview box size is not needed; all six sizes of source, output and view must be
    // nonzero.
    return m_sourceWidth != 0 && m_sourceHeight != 0 && m_outputWidth != 0 && m_outputHeight != 0 &&
           m_viewWidth != 0 && m_viewHeight != 0;
}

vex::FloatPoint ImageNavigatorBase::GetCentre(int space) const
{
    return ConvertPoint(vex::FloatPoint(m_centreX, m_centreY), kSpaceRelative, space);
}

// ---- Conversions

vex::DoublePoint ImageNavigatorBase::ToRelative(const vex::DoublePoint& p, int from) const
{
    // Half the view is taken by an integer shift, so 801 gives 400.
    const double halfViewWidth = double(m_viewWidth >> 1);
    const double halfViewHeight = double(m_viewHeight >> 1);
    switch (from) {
    case kSpaceSource:
        return {p.x / m_sourceWidth, p.y / m_sourceHeight};
    case kSpaceOutput:
        return {p.x / m_outputWidth, p.y / m_outputHeight};
    case kSpaceBox:
        // An empty thumbnail divides by zero here and gives infinities.
        return {(p.x - m_thumbnail.x) / m_thumbnail.width, (p.y - m_thumbnail.y) / m_thumbnail.height};
    case kSpaceView:
        // Example: view 800 wide, output 1000, zoom 2, centre 0.5; view x 0 gives (0 - 400) / 2000
        // + 0.5 = 0.3.
        return {(p.x - halfViewWidth) / (m_outputWidth * m_zoom) + m_centreX,
                (p.y - halfViewHeight) / (m_outputHeight * m_zoom) + m_centreY};
    default:
        return p;
    }
}

vex::DoublePoint ImageNavigatorBase::FromRelative(const vex::DoublePoint& p, int to) const
{
    const double halfViewWidth = double(m_viewWidth >> 1);
    const double halfViewHeight = double(m_viewHeight >> 1);
    switch (to) {
    case kSpaceSource:
        return {p.x * m_sourceWidth, p.y * m_sourceHeight};
    case kSpaceOutput:
        return {p.x * m_outputWidth, p.y * m_outputHeight};
    case kSpaceBox:
        return {p.x * m_thumbnail.width + m_thumbnail.x, p.y * m_thumbnail.height + m_thumbnail.y};
    case kSpaceView:
        // This is the inverse of the view case in ToRelative: relative 0.3 returns view x 0 with
        // the same numbers.
        return {(p.x - m_centreX) * m_zoom * m_outputWidth + halfViewWidth,
                (p.y - m_centreY) * m_zoom * m_outputHeight + halfViewHeight};
    default:
        return p;
    }
}

vex::DoublePoint ImageNavigatorBase::ConvertPoint(const vex::DoublePoint& point, int from, int to) const
{
    if (from == to)
        return point;
    // Same-space conversions pass even when not ready; every other one gives (-1, -1) until the
    // geometry is ready.
    if (!IsReady())
        return {-1.0, -1.0};
    return FromRelative(ToRelative(point, from), to);
}

vex::FloatPoint ImageNavigatorBase::ConvertPoint(const vex::FloatPoint& point, int from, int to) const
{
    return vex::FloatPoint(ConvertPoint(vex::DoublePoint(point.x, point.y), from, to));
}

vex::DoubleRect ImageNavigatorBase::ConvertRect(const vex::DoubleRect& rect, int from, int to) const
{
    const vex::DoublePoint a = ConvertPoint(vex::DoublePoint(rect.x, rect.y), from, to);
    const vex::DoublePoint b =
        ConvertPoint(vex::DoublePoint(rect.x + rect.width, rect.y + rect.height), from, to);
    // Only two corners are converted; width and height are their differences.
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

vex::FloatRect ImageNavigatorBase::ConvertRect(const vex::FloatRect& rect, int from, int to) const
{
    return vex::FloatRect(ConvertRect(vex::DoubleRect(rect.x, rect.y, rect.width, rect.height), from, to));
}

vex::FloatRect ImageNavigatorBase::GetVisibleRect(int space) const
{
    if (!IsReady())
        return vex::FloatRect(0, 0, 0, 0);
    vex::DoubleRect r =
        ConvertRect(vex::DoubleRect(0, 0, m_viewWidth, m_viewHeight), kSpaceView, kSpaceRelative);
    // Clipped to the picture: a view covering -0.1 to 1.1 (width 1.2) becomes x 0 with width 1.
    r.x = std::max(r.x, 0.0);
    r.y = std::max(r.y, 0.0);
    if (r.x + r.width > 1.0)
        r.width = 1.0 - r.x;
    if (r.y + r.height > 1.0)
        r.height = 1.0 - r.y;
    return vex::FloatRect(ConvertRect(r, kSpaceRelative, space));
}

// ---- Geometry

void ImageNavigatorBase::ClampCentre(double& x, double& y) const
{
    // -1 is the "keep" value of SetCentre; it is compared exactly so that a
    // real candidate such as -1.5 is still pulled into the output.
    const auto clamp = [this](double& c, uint32_t outputSize, uint32_t viewSize) {
        if (c == -1.0)
            return;
        const double zoomed = outputSize * m_zoom;
        // When the zoomed output is wider than the view, the centre is kept far enough in that no
        // view edge passes the output edge. With output 1000, zoom 1 and view 401, the centre
        // stays between 200/1000 = 0.2 and 1 - 201/1000 = 0.799.
        if (zoomed > viewSize) {
            const uint32_t half = viewSize >> 1;
            c = std::max(c, half / zoomed);
            c = std::min(c, 1.0 - (viewSize - half) / zoomed);
        } else {
            // An output that fits the view is always centred.
            c = 0.5;
        }
    };
    clamp(x, m_outputWidth, m_viewWidth);
    clamp(y, m_outputHeight, m_viewHeight);
}

void ImageNavigatorBase::UpdateThumbnail()
{
    // The thumbnail is recomputed only when the geometry is marked dirty or the source or box size
    // differs from the cached one.
    if (!m_geometryDirty && m_thumbSourceWidth == m_sourceWidth && m_thumbSourceHeight == m_sourceHeight &&
        m_thumbBoxWidth == m_boxWidth && m_thumbBoxHeight == m_boxHeight)
        return;
    m_thumbSourceWidth = m_sourceWidth;
    m_thumbSourceHeight = m_sourceHeight;
    m_thumbBoxWidth = m_boxWidth;
    m_thumbBoxHeight = m_boxHeight;

    // Unsigned integer arithmetic, 64 bits wide so huge sources cannot wrap.
    const uint64_t sw = m_sourceWidth, sh = m_sourceHeight, bw = m_boxWidth, bh = m_boxHeight;
    if (sw == 0 || sh == 0 || bw == 0 || bh == 0) {
        m_thumbnail = vex::IntRect(0, 0, 0, 0);
    } else {
        uint64_t width = sw, height = sh, freeWidth = 0;
        // A source larger than the box on either axis is fitted inside it, keeping its
        // proportions. Source 4000 x 1000 in box 200 x 150 gives 200 x 50 at (0, 50). Source 1000
        // x 4000 gives 37 x 150 at (81, 0). A smaller source keeps its own size and is centred.
        if (sw > bw || sh > bh) {
            const uint64_t fitHeight = bw * sh / sw;
            if (fitHeight > bh) {
                height = bh;
                width = sw * bh / sh;
                freeWidth = bw - width;
            } else {
                width = bw;
                height = fitHeight;
            }
        } else {
            freeWidth = bw - sw;
        }
        m_thumbnail = vex::IntRect(int(freeWidth >> 1), int((bh - height) / 2), int(width), int(height));
    }
    // RebuildOverview runs only when the thumbnail was recomputed.
    RebuildOverview(m_thumbnail);
    m_geometryDirty = false;
}

void ImageNavigatorBase::UpdateGeometry(bool force)
{
    StopRender();
    UpdateThumbnail();
    if (IsReady()) {
        ClampCentre(m_centreX, m_centreY);
        // The frame is the visible part of the output, in box coordinates.
        DrawOverviewFrame(ToIntRect(GetVisibleRect(kSpaceBox)));
        DrawQuickPreview(GetVisibleRect(kSpaceSource), ToIntRect(GetVisibleRect(kSpaceView)), force);
        OnViewChanged();
        // A change is marked only when the geometry is ready.
        MarkChangedUnchecked();
    } else {
        // When not ready, every hook still runs, with empty rectangles.
        DrawOverviewFrame(vex::IntRect(0, 0, 0, 0));
        DrawQuickPreview(vex::FloatRect(0, 0, 0, 0), vex::IntRect(0, 0, 0, 0), force);
        OnViewChanged();
    }
}

// ---- Setters

void ImageNavigatorBase::StoreSourceSize(uint32_t width, uint32_t height)
{
    // Stores the values only; no geometry update or redraw follows.
    m_sourceWidth = width;
    m_sourceHeight = height;
}

void ImageNavigatorBase::StoreOutputSize(uint32_t width, uint32_t height)
{
    m_outputWidth = width;
    m_outputHeight = height;
}

void ImageNavigatorBase::SetSourceSize(uint32_t width, uint32_t height)
{
    StopRender();
    StoreSourceSize(width, height);
    UpdateGeometry(false);
}

void ImageNavigatorBase::SetOutputSize(uint32_t width, uint32_t height)
{
    StopRender();
    // The quick preview is forced only when the output size really changed.
    const bool changed = width != m_outputWidth || height != m_outputHeight;
    StoreOutputSize(width, height);
    UpdateGeometry(changed);
}

void ImageNavigatorBase::SetViewSize(uint32_t width, uint32_t height)
{
    StopRender();
    m_viewWidth = width;
    m_viewHeight = height;
    // A zero-sized view is stored, but the geometry is left as it was.
    if (width != 0 && height != 0)
        UpdateGeometry(true);
}

void ImageNavigatorBase::SetOverviewSize(uint32_t width, uint32_t height)
{
    StopRender();
    m_boxWidth = width;
    m_boxHeight = height;
    UpdateGeometry(false);
}

void ImageNavigatorBase::SetZoom(double zoom)
{
    StopRender();
    // Written so that a NaN ends at the smallest zoom instead of passing through.
    m_zoom = zoom > kMinZoom ? std::min(zoom, kMaxZoom) : kMinZoom;
    UpdateGeometry(true);
}

void ImageNavigatorBase::SetCentre(double x, double y)
{
    ClampCentre(x, y);
    // An axis moves only when its clamped value differs from the current one; -1 keeps it.
    const bool moveX = x != -1.0 && x != m_centreX;
    const bool moveY = y != -1.0 && y != m_centreY;
    if (!moveX && !moveY)
        return;
    StopRender();
    if (x != -1.0)
        m_centreX = x;
    if (y != -1.0)
        m_centreY = y;
    UpdateGeometry(true);
}

void ImageNavigatorBase::ResetView()
{
    StopRender();
    const bool zoomChanged = m_zoom != 1.0;
    const double oldX = m_centreX, oldY = m_centreY;
    // The zoom is written directly, so SetCentre clamps the centre against zoom 1.
    m_zoom = 1.0;
    SetCentre(0.5, 0.5);
    // SetCentre redraws only when the centre moves; a new zoom alone must
    // be drawn as well.
    if (zoomChanged && m_centreX == oldX && m_centreY == oldY)
        UpdateGeometry(true);
}

vex::DoublePoint ImageNavigatorBase::ScrollToShow(const vex::DoublePoint& point, int space)
{
    if (!IsReady())
        return {0.0, 0.0};
    const vex::DoublePoint p = ConvertPoint(point, space, kSpaceRelative);
    const vex::FloatRect visible = GetVisibleRect(kSpaceRelative);
    // How far p lies outside [low, high] on one axis; 0 inside.
    const auto outside = [](double v, double low, double high) {
        if (v < low)
            return v - low;
        if (v > high)
            return v - high;
        return 0.0;
    };
    // The margins shrink the visible range, so a point within a margin of an edge still scrolls.
    // Visible 0.3 to 0.7 with margin 0.05 and p.x 0.68 gives dx = 0.03.
    const double dx = outside(p.x, visible.x + m_edgeMarginX, visible.x + visible.width - m_edgeMarginX);
    const double dy = outside(p.y, visible.y + m_edgeMarginY, visible.y + visible.height - m_edgeMarginY);
    if (dx == 0.0 && dy == 0.0)
        return {0.0, 0.0};
    const double oldX = m_centreX, oldY = m_centreY;
    // An axis that needs no move passes -1 and keeps its centre.
    SetCentre(dx != 0.0 ? m_centreX + dx : -1.0, dy != 0.0 ? m_centreY + dy : -1.0);
    // The shift is returned in view pixels after clamping, so it can be smaller than asked: 0.03
    // at output 1000 and zoom 2 is 60 pixels.
    return {(m_centreX - oldX) * m_outputWidth * m_zoom, (m_centreY - oldY) * m_outputHeight * m_zoom};
}

// ---- Empty defaults

void ImageNavigatorBase::ShowRenderedRows(int /*n*/) {}
// Every hook here does nothing; subclasses override the ones they need.
void ImageNavigatorBase::RebuildOverview(const vex::IntRect& /*thumbnail*/) {}
void ImageNavigatorBase::DrawOverviewFrame(const vex::IntRect& /*frame*/) {}
void ImageNavigatorBase::DrawQuickPreview(const vex::FloatRect& /*source*/, const vex::IntRect& /*view*/,
                                          bool /*full*/)
{}
void ImageNavigatorBase::OnViewChanged() {}
void ImageNavigatorBase::StartRender(const vex::FloatRect& /*source*/, const vex::FloatRect& /*output*/,
                                     const vex::IntRect& /*view*/)
{}
void ImageNavigatorBase::StopRender() {}

void ImageNavigatorBase::DeleteRenderThread(std::unique_ptr<vex::VexThread> thread)
{
    // The thread object is destroyed here; subclasses can override this to end it another way.
    thread.reset();
}
