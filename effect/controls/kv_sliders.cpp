/*
 * The editor's slider family, built on the kit's horizontal slider: CSimpleSlider adds a black
 * track, an optional centre mark, a right-click reset, an opt-in wheel and a Command drag that
 * moves a twin slider by the same delta. The colour sliders hold one colour as RGB (0 to 255) and
 * as HCL (hue in radians, chroma and luminance in percent). On each change a slider recomputes HCL
 * from RGB, puts in its own component and the components its siblings saved, converts back to RGB
 * and only then notifies listeners. Press and release record the own component in savedValue, and
 * setTag clears it.
 */
#include "controls/kv_sliders.h"

#include "color_conversions.h"
#include "kv_source/kv1_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kv1 {

using namespace VSTGUI;

namespace {

constexpr double two_pi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// Left button with the kit's control modifier (Command on macOS).
bool commandDrag(const CButtonState& buttons) {
    return buttons.isLeftButton() && (buttons.state & kControl) != 0;
}

// Limits a fixed-point value in thousandths to 0..100000, which is 0 to 100 percent.
int64_t clamp100000(int64_t v) {
    return std::min<int64_t>(100000, std::max<int64_t>(0, v));
}

// Radians to thousandths of a degree, truncated: pi gives 180000 and two_pi gives 360000.
int64_t thousandthsOfDegree(double hue) {
    return int64_t(hue * 180000 / pi);
}

// Each channel is capped at 255. With ceiling, 254.2 gives 255; without it, the conversion
// truncates and gives 254.
CColor columnByte(const rgb_double& rgb, bool ceiling) {
    const auto byte = [ceiling](double v) {
        v = std::min(255.0, v);
        return uint8_t(ceiling ? std::ceil(v) : v);
    };
    return CColor(byte(rgb.r), byte(rgb.g), byte(rgb.b), 255);
}

}  // namespace

// ---------------------------------------------------------------- CSimpleSlider

CSimpleSlider::CSimpleSlider(const CRect& size, IControlListener* listener, int32 tag, int32 iMinPos, int32 iMaxPos,
                             CBitmap* handle, CBitmap* background, const CPoint& offset, int32 style)
    : CHorizontalSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style) {}

CSimpleSlider::~CSimpleSlider() = default;

// The track is inset 8 px at each side and 5 px at top and bottom, so a 200 x 20 view gets a 184 x
// 10 track.
CRect CSimpleSlider::trackRect() const {
    const CRect& r = getViewSize();
    return CRect(r.left + 8, r.top + 5, r.right - 8, r.bottom - 5);
}

void CSimpleSlider::drawBlackTrack(CDrawContext* context, const CRect& track) {
    context->setDrawMode(kAliasing);
    context->setFillColor(CColor(0, 0, 0, 255));
    context->drawRect(track, kDrawFilled);
}

// The centre mark is drawn first, so the track and the kit's handle paint over its middle. It runs
// from 2 px above the view to 2 px below it.
void CSimpleSlider::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    if (drawCentreMark) {
        context->setFrameColor(CColor(85, 85, 85, 255));
        context->setLineStyle(kLineSolid);
        context->setLineWidth(2.0);
        const CCoord x = r.left + (r.right - r.left) * 0.5;
        context->drawLine(CPoint(x, r.top - 2.0), CPoint(x, r.bottom + 2.0));
    }
    drawBlackTrack(context, trackRect());
    drawKitSlider(context);
}

// The kit handles the press first. A Command press opens an edit on the twin, and onMouseUp closes
// it. The right-click reset is wrapped in its own begin and end edit, so the listener sees a
// complete edit.
CMouseEventResult CSimpleSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    const CMouseEventResult result = CHorizontalSlider::onMouseDown(where, buttons);
    if (commandDrag(buttons) && twinSlider) {
        twinSlider->beginEdit();
    } else if (resetOnRightClick && buttons.isRightButton()) {
        beginEdit();
        setValue(getDefaultValue());
        valueChanged();
        endEdit();
    }
    return result;
}

// The delta is measured across the kit's move of this slider. If this slider goes from 0.40 to
// 0.45, the twin goes from 0.70 to 0.75.
CMouseEventResult CSimpleSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    const float before = getValue();
    const CMouseEventResult result = CHorizontalSlider::onMouseMoved(where, buttons);
    if (commandDrag(buttons) && twinSlider) {
        const float delta = getValue() - before;
        twinSlider->setValue(twinSlider->getValue() + delta);
        twinSlider->valueChanged();
    }
    return result;
}

CMouseEventResult CSimpleSlider::onMouseUp(CPoint& where, const CButtonState& buttons) {
    // This slider's edit is closed only if one is open. The twin's edit is closed only when the
    // release itself carries Command. The event is reported as handled in every case.
    if (isEditing()) {
        clearMouseEditingState();
        endEdit();
    }
    if (commandDrag(buttons) && twinSlider && twinSlider->isEditing()) twinSlider->endEdit();
    return kMouseEventHandled;
}

bool CSimpleSlider::onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                            const CButtonState& buttons) {
    // The wheel is off by default, and the event is then left unhandled.
    if (!wheelEnabled) return false;
    return CHorizontalSlider::onWheel(where, axis, distance, buttons);
}

CCCLSlider::~CCCLSlider() = default;
CSkintoneSlider::~CSkintoneSlider() = default;

// ---------------------------------------------------------------- colour sliders

CColorComponentSlider::CColorComponentSlider(Component c, const CRect& size, IControlListener* listener, int32 tag,
                                             int32 iMinPos, int32 iMaxPos, CBitmap* handle, CBitmap* background,
                                             const CPoint& offset, int32 style)
    : CSimpleSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style), component(c) {}

CColorComponentSlider::~CColorComponentSlider() = default;

// The switch covers every enumerator; the final return is reached only for a value outside them.
double CColorComponentSlider::ownComponent() const {
    switch (component) {
        case Component::hue:
            return hue;
        case Component::chroma:
            return chroma;
        case Component::luma:
            return luma;
    }
    return 0;
}

// Only the upper bound is applied; values below 0 pass through as they are.
void CColorComponentSlider::storeRgb(double r, double g, double b) {
    red = std::min(255.0, r);
    green = std::min(255.0, g);
    blue = std::min(255.0, b);
}

void CColorComponentSlider::reconvert() {
    rgb_to_hcl_double(hue, chroma, luma, red, green, blue);
}

// Each column is a 2 px line along the top edge of the track. The loop runs over the truncated
// width, but columnColor gets the full width, so the gradient spans the whole track.
void CColorComponentSlider::draw(CDrawContext* context) {
    context->setDrawMode(kAliasing);
    context->setLineStyle(kLineSolid);
    context->setLineWidth(1.0);
    const CRect track = trackRect();
    drawBlackTrack(context, track);
    const int n = int(track.getWidth());
    for (int x = 0; x < n; ++x) {
        context->setFrameColor(columnColor(x, track.getWidth()));
        context->drawLine(CPoint(track.left + x, track.top), CPoint(track.left + x, track.top + 2.0));
    }
    drawKitSlider(context);
}

CMouseEventResult CColorComponentSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // A right click copies the twin's value as a complete edit. savedValue then takes the own
    // component before the kit sees the press.
    if (buttons.isRightButton() && twinSlider) {
        beginEdit();
        setValue(twinSlider->getValue());
        valueChanged();
        endEdit();
    }
    savedValue = ownComponent();
    return CSimpleSlider::onMouseDown(where, buttons);
}

CMouseEventResult CColorComponentSlider::onMouseUp(CPoint& where, const CButtonState& buttons) {
    // Saving again on release lets the siblings start from the value this drag ended on.
    savedValue = ownComponent();
    return CSimpleSlider::onMouseUp(where, buttons);
}

void CColorComponentSlider::setTag(int32 t) {
    // A new tag points at another colour parameter, so the old saved component is dropped.
    savedValue = -1.0;
    CSimpleSlider::setTag(t);
}

CHueSlider::~CHueSlider() = default;
CChromaSlider::~CChromaSlider() = default;
CLumaSlider::~CLumaSlider() = default;

void CHueSlider::setTag(int32 t) {
    savedValue = -1.0;
    hue = 0;
    CSimpleSlider::setTag(t);
}

void CHueSlider::valueChanged() {
    // Chroma and luminance are taken from before the round trip through RGB, so only the hue comes
    // from the slider. For example, a value of 0.25 gives a hue of pi/2.
    const double keptChroma = chroma, keptLuma = luma;
    reconvert();
    hue = getValue() * two_pi;
    chroma = keptChroma;
    luma = keptLuma;
    const rgb_double rgb = hcl_to_rgb_double(hue, chroma, luma);
    storeRgb(rgb.r, rgb.g, rgb.b);
    notifyListeners();
    if (chroma == 0 || luma == 0 || luma == 100) {
        // Grey, black or white: the hue changes nothing the editor shows, so
        // it refreshes every control from the parameters.
        if (auto* view = dynamic_cast<cview_v1*>(getListener())) view->update_controls(false);
    }
}

void CChromaSlider::valueChanged() {
    // Hue and luminance come from the siblings' saved values when these are set, so dragging
    // chroma does not let them drift through the RGB conversion.
    reconvert();
    // A sibling value below 0 means none: the converted value stays.
    if (firstSibling && firstSibling->savedValue >= 0) hue = firstSibling->savedValue;
    chroma = getValue() * 100;
    if (secondSibling && secondSibling->savedValue >= 0) luma = secondSibling->savedValue;
    // For example, luminance 80 with chroma 60 gives L 80000 and C 60000. Then 2 * 30000 + 60000 =
    // 120000 exceeds 100000, so L becomes 100000 - 30000 = 70000, which sits exactly on the cone's
    // edge.
    double L = std::min(100000.0, std::max(0.0, luma * 1000));
    const double C = std::min(100000.0, std::max(0.0, chroma * 1000));
    if (2 * std::trunc(std::abs(L - 50000)) + C > 100000) {
        // Outside the double cone: the luminance moves toward the middle
        // instead of the chroma shrinking.
        L = L <= 50000 ? C / 2 : 100000 - C / 2;
    }
    const rgb_double rgb = hcl_to_rgb_double(hue, C / 1000, L / 1000);
    storeRgb(rgb.r, rgb.g, rgb.b);
    // HCL is recomputed after the RGB is capped, so the components agree with the colour that was
    // stored.
    reconvert();
    notifyListeners();
}

void CLumaSlider::valueChanged() {
    reconvert();
    if (firstSibling && firstSibling->savedValue >= 0) hue = firstSibling->savedValue;
    if (secondSibling && secondSibling->savedValue >= 0) chroma = secondSibling->savedValue;
    // Unlike chroma, luminance is not limited by the cone here; the chroma stays as the sibling or
    // the conversion left it.
    luma = getValue() * 100;
    const rgb_double rgb = hcl_to_rgb_double(hue, chroma, luma);
    storeRgb(rgb.r, rgb.g, rgb.b);
    reconvert();
    notifyListeners();
}

CColor CHueSlider::columnColor(int x, double width) const {
    // Column x covers x / width of a full turn at chroma 100 and luminance 50. For example, x 50
    // of width 200 gives pi/2, which is 90000 thousandths.
    const int64_t h = int64_t(x * two_pi / width * 180000 / pi);
    return columnByte(hcl_to_rgb_fixed(h, 100000, 50000), true);
}

CColor CChromaSlider::columnColor(int x, double width) const {
    // The first sibling of a chroma slider is its hue slider.
    const double h = firstSibling ? static_cast<CColorComponentSlider*>(firstSibling)->getValue() * two_pi : hue;
    const int64_t c = clamp100000(int64_t(x * 100 / width * 1000));
    return columnByte(hcl_to_rgb_fixed(thousandthsOfDegree(h), c, 50000), false);
}

CColor CLumaSlider::columnColor(int x, double width) const {
    const int64_t l = clamp100000(int64_t(x * 100 / width * 1000));
    int64_t c = clamp100000(int64_t(chroma * 1000));
    // The chroma is cut to fit the double cone at each luminance. At l 90000, c can be at most
    // 20000.
    c = std::min<int64_t>(c, 100000 - 2 * std::abs(l - 50000));
    return columnByte(hcl_to_rgb_fixed(thousandthsOfDegree(hue), c, l), false);
}

}  // namespace kv1
