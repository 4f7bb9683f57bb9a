/*
 * Draws the cone points on a fixed double-cone picture and lets a left click pick one. Each colour
 * goes through rgb_to_hcl_double and project onto the picture. draw shows the selected point's
 * source, radius circle and cross-sections, then one marker per point in use at its target, and
 * stores each marker's centre. onMouseDown hit-tests those stored centres, so it sees the markers
 * of the last draw, and select reports a new selection and asks for a redraw.
 */
#include "controls/bi_cone.h"

#include "color_conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv1 {

using namespace VSTGUI;

namespace {

// The drawing's fixed geometry, from the control's top-left corner.
constexpr double axisX = 220, equatorY = 172, halfWidth = 215, halfHeight = 41, halfAxis = 165;

const CColor grey(127, 127, 127, 255);
const CColor lightGrey(192, 192, 192, 255);
const CColor white(255, 255, 255, 255);
const CColor black(0, 0, 0, 255);
const CColor magenta(255, 0, 255, 255);
const CColor red(255, 0, 0, 255);

void drawFootCross(CDrawContext* context, const CPoint& foot) {
    context->drawLine(CPoint(foot.x - 8, foot.y - 5), CPoint(foot.x + 8, foot.y + 5));
    context->drawLine(CPoint(foot.x + 8, foot.y - 5), CPoint(foot.x - 8, foot.y + 5));
}

// A channel of 0..255 as a byte, truncated; anything else is held to the range.
uint8_t channelByte(double v) {
    // NaN fails v > 0 and gives 0.
    return v > 0 ? (v < 255 ? uint8_t(v) : uint8_t(255)) : uint8_t(0);
}

CRect box(const CPoint& centre, double half) {
    return CRect(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
}

}  // namespace

CBiCone::CBiCone(const CRect& size, IControlListener* listener, int32 tag, CBitmap* background)
    : CControl(size, listener, tag, background) {}

CBiCone::~CBiCone() = default;

void CBiCone::project(double r, double g, double b, const CPoint& origin, CPoint& point, CPoint& foot) {
    double h = 0, c = 0, l = 0;
    rgb_to_hcl_double(h, c, l, r, g, b);
    // Hue turns around the equator ellipse and chroma scales the distance from the axis; luminance
    // 50 sits on the foot, 100 and 0 lie 165 pixels above and below it. Pure red gives hue 2 pi,
    // chroma 100 and luminance 50, so x = 220 and footY = y = 131 from the origin.
    const double x = origin.x + axisX + std::sin(h) * halfWidth * c * 0.01;
    const double footY = origin.y + equatorY - std::cos(h) * halfHeight * c * 0.01;
    const double y = footY + ((l * 1000) / 50 - 1000) * (-halfAxis) / 1000;
    point = CPoint(x, y);
    foot = CPoint(x, footY);
}

double CBiCone::radiusCirclePixels(double n) {
    // The fill's squared extent for n = (radius - 1) / 255, over 335: n = 1 gives 262144 / 335,
    // about 782.5 pixels; n = 0 gives about 0.012.
    const double d = n * 510 + 2;
    return d * d / 335;
}

void CBiCone::drawCrossSection(CDrawContext* context, double r, double g, double b, const CPoint& centre) {
    double h = 0, c = 0, l = 0;
    rgb_to_hcl_double(h, c, l, r, g, b);
    // Only luminance counts: the width peaks at 50, falls to 0 at 0 and 100, and the ellipse is
    // always drawn at the equator centre. Luminance 75 gives m = 50000, w = 107.5 and hh = 20.5.
    const int64_t lc = std::min<int64_t>(100000, std::max<int64_t>(0, int64_t(l * 1000)));
    const int64_t m = 100000 - 2 * std::abs(lc - 50000);
    const double w = halfWidth * m * 0.001 / 100;
    const double hh = halfHeight * w / halfWidth;
    context->drawEllipse(CRect(centre.x - w, centre.y - hh, centre.x + w, centre.y + hh), kDrawStroked);
}

void CBiCone::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    CBitmap* bg = (!getMouseEnabled() && getDisabledBackground()) ? getDisabledBackground() : getBackground();
    if (bg) bg->draw(context, r, CPoint(0, 0), 1.f);
    context->setDrawMode(kAntiAliasing | kNonIntegralMode);
    context->setLineWidth(1.0);
    const CPoint origin = r.getTopLeft();
    const CPoint c0(origin.x + axisX, origin.y + equatorY);
    const int32 sel = selectedPoint;
    const bool selectedShown = sel >= 0 && sel < pointCount && inUse[sel];
    if (selectedShown) {
        CPoint s, sFoot, t, tFoot;
        project(sourceRed[sel], sourceGreen[sel], sourceBlue[sel], origin, s, sFoot);
        project(targetRed[sel], targetGreen[sel], targetBlue[sel], origin, t, tFoot);
        const CRect sourceBox = box(s, 6);
        context->setFrameColor(grey);
        context->drawEllipse(box(s, radiusCirclePixels(selectedRadius)), kDrawStroked);
        drawCrossSection(context, sourceRed[sel], sourceGreen[sel], sourceBlue[sel], c0);
        context->setFrameColor(black);
        drawCrossSection(context, targetRed[sel], targetGreen[sel], targetBlue[sel], c0);
        context->setFrameColor(grey);
        context->drawLine(s, sFoot);
        context->drawLine(sFoot, c0);
        drawFootCross(context, sFoot);
        context->setLineWidth(1.5);
        context->setFrameColor(lightGrey);
        context->drawLine(s, t);
        context->setLineWidth(1.0);
        context->setFrameColor(white);
        context->drawLine(t, tFoot);
        context->drawLine(tFoot, c0);
        drawFootCross(context, tFoot);
        // The source box's outer frame shows whether the point is enabled.
        context->setFrameColor(enabled[sel] ? white : black);
        context->drawRect(sourceBox, kDrawStroked);
        context->setFrameColor(grey);
        CRect inner = sourceBox;
        context->drawRect(inner.inset(1, 1), kDrawStroked);
    }
    // The selected point last, so that it lies on top.
    int order[pointCount];
    int n = 0;
    // With no point selected (-1), every index goes in, in order; otherwise the selected index is
    // left out here and added at the end.
    for (int i = 0; i < pointCount; ++i)
        if (i != sel) order[n++] = i;
    if (sel >= 0 && sel < pointCount) order[n++] = sel;
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        if (!inUse[i]) continue;
        CPoint t, tFoot;
        project(targetRed[i], targetGreen[i], targetBlue[i], origin, t, tFoot);
        // Recorded only for points in use, which are the only ones onMouseDown tests.
        markerCentre[i] = t;
        // The disc is filled with the source colour but placed at the target.
        context->setFillColor(
            CColor(channelByte(sourceRed[i]), channelByte(sourceGreen[i]), channelByte(sourceBlue[i]), 255));
        context->setLineWidth(1.0);
        context->setFrameColor(black);
        const CRect disc = box(t, 6);
        context->drawEllipse(disc, kDrawFilledAndStroked);
        CRect ring = disc;
        ring.inset(1, 1);
        if (i == sel && !masked[i]) {
            context->setFrameColor(white);
            context->drawEllipse(ring, kDrawStroked);
        }
        if (masked[i]) {
            context->setFrameColor(magenta);
            context->drawEllipse(ring, kDrawStroked);
        }
        if (!enabled[i]) {
            context->setFrameColor(red);
            context->setLineWidth(2.0);
            const CPoint c(t.x - 0.5, t.y + 0.5);
            context->drawLine(CPoint(c.x - 6, c.y - 6), CPoint(c.x + 6, c.y + 6));
            context->drawLine(CPoint(c.x - 6, c.y + 6), CPoint(c.x + 6, c.y - 6));
        }
    }
    setDirty(false);
}

void CBiCone::select(int32 point) {
    // The edit brackets let the listener take the change as one edit; setDirty asks for a redraw.
    beginEdit();
    selectedPoint = point;
    valueChanged();
    endEdit();
    setDirty(true);
}

CMouseEventResult CBiCone::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotImplemented;
    for (int i = 0; i < pointCount; ++i) {
        if (!inUse[i]) continue;
        const CPoint& m = markerCentre[i];
        // The same 12-pixel square as the marker, half open. The lowest index whose square holds
        // the click wins, and clicking the selected marker again changes nothing.
        if (m.x - 6 <= where.x && where.x < m.x + 6 && m.y - 6 <= where.y && where.y < m.y + 6) {
            if (i != selectedPoint) select(i);
            return kMouseEventHandled;
        }
    }
    // A left click off every marker clears the selection; any left click counts as handled.
    if (selectedPoint != -1) select(-1);
    return kMouseEventHandled;
}

}  // namespace kv1
