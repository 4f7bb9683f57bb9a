/*
 * Implements the kit's value controls: a base control that keeps a float value clamped to
 * [minValue, maxValue] and notifies one main listener plus any registered sub-listeners, and on
 * top of it a slider, a text button, a check box, a multi-position horizontal switch and read-only
 * text displays. The mouse handlers share one pattern: mouse down records the entry value and
 * calls beginEdit, moves set the value, mouse up reports it and calls endEdit, and cancel puts the
 * entry value back before endEdit. beginEdit and endEdit are counted, so nested edits reach
 * listeners only at the outermost pair. Every draw method paints through the draw context and
 * clears the dirty flag at its end.
 */
#include "vstgui/controls.h"

#include <cairo.h>

#include <algorithm>

namespace VSTGUI {

// Modifier state that, held with the left button, makes checkDefaultValue reset a control to its
// default; it is static, so changing it affects every control.
int32_t CControl::kDefaultValueModifier = kControl;

// ---------------------------------------------------------------- CControl

CControl::CControl(const CRect& size, IControlListener* l, int32_t t, CBitmap* bg) : CView(size), listener(l), tag(t) {
    if (bg) setBackground(bg);
    // Controls take keyboard focus by default; CParamDisplay turns this off for its read-only
    // displays.
    setWantsFocus(true);
}

// Copies listeners, tag, range and value state; the edit counter is not in the list, so it is not
// copied from the source.
CControl::CControl(const CControl& o)
    : CView(o),
      listener(o.listener),
      subListeners(o.subListeners),
      tag(o.tag),
      value(o.value),
      oldValue(o.oldValue),
      defaultValue(o.defaultValue),
      minValue(o.minValue),
      maxValue(o.maxValue),
      wheelInc(o.wheelInc) {}

// Clamps first, so with range 0..1 a call with 1.5 stores 1. An unchanged value skips the redraw.
// Listeners are not told here; callers follow with valueChanged when the change comes from the
// user.
void CControl::setValue(float v) {
    v = std::max(minValue, std::min(maxValue, v));
    if (v == value) return;
    value = v;
    setDirty(true);
}

// Maps 0..1 linearly onto the range after clamping: with min 20 and max 100, n = 0.25 gives 20 +
// 0.25 * 80 = 40.
void CControl::setValueNormalized(float n) {
    n = std::max(0.f, std::min(1.f, n));
    setValue(minValue + n * (maxValue - minValue));
}

// Inverse of setValueNormalized; an empty range (min equal to max) returns 0 instead of dividing
// by zero.
float CControl::getValueNormalized() const {
    const float range = maxValue - minValue;
    return range == 0.f ? 0.f : (value - minValue) / range;
}

// Pulls a value left outside a changed range back inside it and returns whether it moved; like
// setValue it marks the view dirty but notifies no listener.
bool CControl::bounceValue() {
    const float v = std::max(minValue, std::min(maxValue, value));
    if (v == value) return false;
    value = v;
    setDirty(true);
    return true;
}

bool CControl::checkDefaultValue(CButtonState button) {
    // Only a left click with exactly kDefaultValueModifier held, and no other modifier, qualifies.
    if (!button.isLeftButton() || button.getModifierState() != kDefaultValueModifier) return false;
    // The reset is a complete edit of its own so listeners see begin, change and end; valueChanged
    // is sent even if the value already equalled the default.
    beginEdit();
    setValue(getDefaultValue());
    valueChanged();
    endEdit();
    return true;
}

void CControl::setTag(int32_t t) {
    // Listeners hear before and after the change, so they can move anything they keep under the
    // old tag. Sub-listeners are walked over a copy of the vector, so one may register or
    // unregister during the callback without breaking the loop.
    if (listener) listener->controlTagWillChange(this);
    for (IControlListener* l : std::vector<IControlListener*>(subListeners)) l->controlTagWillChange(this);
    tag = t;
    if (listener) listener->controlTagDidChange(this);
    for (IControlListener* l : std::vector<IControlListener*>(subListeners)) l->controlTagDidChange(this);
}

void CControl::registerControlListener(IControlListener* l) {
    // Null and duplicate listeners are ignored, so each sub-listener hears every event at most
    // once.
    if (l && std::find(subListeners.begin(), subListeners.end(), l) == subListeners.end()) subListeners.push_back(l);
}

void CControl::unregisterControlListener(IControlListener* l) {
    // Removes every occurrence; an unknown listener leaves the list as it was.
    subListeners.erase(std::remove(subListeners.begin(), subListeners.end(), l), subListeners.end());
}

void CControl::valueChanged() {
    // Main listener first, then sub-listeners in registration order, again over a copy of the
    // vector.
    if (listener) listener->valueChanged(this);
    for (IControlListener* l : std::vector<IControlListener*>(subListeners)) l->valueChanged(this);
}

void CControl::beginEdit() {
    // Nesting counter: only the call that takes the count from 0 to 1 notifies, so a wheel step
    // during a drag sends no second begin.
    if (++editCount != 1) return;
    if (listener) listener->controlBeginEdit(this);
    for (IControlListener* l : std::vector<IControlListener*>(subListeners)) l->controlBeginEdit(this);
}

void CControl::endEdit() {
    // An unmatched endEdit must not drive the count below zero.
    if (editCount == 0 || --editCount != 0) return;
    // Only the call that brings the count back to 0 notifies, pairing with the first beginEdit.
    if (listener) listener->controlEndEdit(this);
    for (IControlListener* l : std::vector<IControlListener*>(subListeners)) l->controlEndEdit(this);
}

// ---------------------------------------------------------------- CSlider

CSlider::CSlider(const CRect& size, IControlListener* l, int32_t t, int32_t iMinPos, int32_t iMaxPos, CBitmap* h,
                 CBitmap* bg, const CPoint& off, int32_t st)
    : CSliderBase(size, l, t, bg), offset(off), style(st) {
    // kVertical clear means horizontal. minPos turns the absolute handle start into an offset from
    // the view's edge and rangeHandle is the handle's travel in pixels: with size.left 10, iMinPos
    // 15 and iMaxPos 115, minPos is 5 and rangeHandle 100.
    const bool horizontal = (style & kVertical) == 0;
    minPos = horizontal ? iMinPos - size.left : iMinPos - size.top;
    rangeHandle = CCoord(iMaxPos - iMinPos);
    setHandle(h);
}

CSlider::CSlider(const CSlider& o) = default;

// Caches the handle's size, 0 for a null bitmap, because valueAt and draw center the handle with
// it.
void CSlider::setHandle(CBitmap* bitmap) {
    handle = bitmap;
    handleWidth = bitmap ? bitmap->getWidth() : 0;
    handleHeight = bitmap ? bitmap->getHeight() : 0;
    setDirty(true);
}

// Turns a pointer position into a value: it subtracts the view origin, minPos and half the handle
// so the pointer holds the handle's center, divides by the travel and clamps to 0..1. With
// size.left 0, minPos 5, handleWidth 10 and rangeHandle 100, x = 60 gives pos 50 and n 0.5. A zero
// travel gives 0 rather than a division by zero.
float CSlider::valueAt(const CPoint& where) const {
    const bool horizontal = (style & kVertical) == 0;
    const CCoord pos =
        horizontal ? where.x - size.left - minPos - handleWidth / 2 : where.y - size.top - minPos - handleHeight / 2;
    float n = rangeHandle > 0 ? float(pos / rangeHandle) : 0.f;
    n = std::max(0.f, std::min(1.f, n));
    // kRight or kBottom flips the direction so the maximum sits at the start edge; draw applies
    // the same flip, so hit testing and drawing agree.
    if (style & (kRight | kBottom)) n = 1.f - n;
    return minValue + n * (maxValue - minValue);
}

void CSlider::draw(CDrawContext* context) {
    // The disabled background is used only when mouse input is off and such a bitmap is set.
    CBitmap* bg = (!getMouseEnabled() && disabledBackground) ? disabledBackground.get() : background.get();
    if (bg) bg->draw(context, size, offset, 1.f);
    if (handle) {
        float n = getValueNormalized();
        if (style & (kRight | kBottom)) n = 1.f - n;
        CRect r;
        if ((style & kVertical) == 0) {
            // The handle starts at minPos plus the value's share of the travel and is centered
            // across the other axis.
            const CCoord x = size.left + minPos + n * rangeHandle;
            const CCoord y = size.top + (getHeight() - handleHeight) / 2;
            r = CRect(x, y, x + handleWidth, y + handleHeight);
        } else {
            const CCoord y = size.top + minPos + n * rangeHandle;
            const CCoord x = size.left + (getWidth() - handleWidth) / 2;
            r = CRect(x, y, x + handleWidth, y + handleHeight);
        }
        handle->draw(context, r, CPoint(0, 0), 1.f);
    }
    setDirty(false);
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    // A default-value reset is a complete edit on its own, so no moves or release are needed
    // afterwards.
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    dragging = true;
    startValue = value;
    startPoint = where;
    // Outside relative mode a click jumps the value to the pointer at once.
    if (mode != kRelativeTouchMode) {
        const float v = valueAt(where);
        if (v != value) {
            setValue(v);
            valueChanged();
        }
    }
    // startValue is taken again after the jump, so relative moves measure from it and a later
    // cancel returns to the jumped-to value, not the one before the click.
    startValue = value;
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    // Moves without a drag are not handled; during a drag, a move without the left button is
    // consumed and changes nothing.
    if (!dragging || !buttons.isLeftButton()) return dragging ? kMouseEventHandled : kMouseEventNotHandled;
    float v;
    if (mode == kRelativeTouchMode) {
        // Relative mode adds the pointer's travel since mouse down, as a share of rangeHandle, to
        // startValue: with range 0..1 and rangeHandle 200, a 50-pixel move adds 0.25.
        const CCoord d = (style & kVertical) ? where.y - startPoint.y : where.x - startPoint.x;
        float dn = rangeHandle > 0 ? float(d / rangeHandle) : 0.f;
        if (style & (kRight | kBottom)) dn = -dn;
        v = startValue + dn * (maxValue - minValue);
    } else {
        v = valueAt(where);
    }
    // Clamping here lets the comparison below skip notifications while the pointer is dragged past
    // either end.
    v = std::max(minValue, std::min(maxValue, v));
    if (v != value) {
        setValue(v);
        valueChanged();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (dragging) {
        dragging = false;
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseCancel() {
    if (dragging) {
        dragging = false;
        // Cancel puts the drag's start value back and reports it only if it differs, then closes
        // the edit.
        if (value != startValue) {
            setValue(startValue);
            valueChanged();
        }
        endEdit();
    }
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const CMouseWheelAxis&, const float& distance, const CButtonState&) {
    if (!getMouseEnabled() || distance == 0.f) return false;
    // Each wheel unit moves wheelInc of the whole range: with wheelInc 0.1, range 0..10 and
    // distance 1 the value rises by 1. The step is its own edit; during a drag the counter keeps
    // it from reaching listeners as a new gesture.
    const float v = std::max(minValue, std::min(maxValue, value + distance * wheelInc * (maxValue - minValue)));
    if (v != value) {
        beginEdit();
        setValue(v);
        valueChanged();
        endEdit();
    }
    // Returns true even when clamped at an end, so the wheel event is consumed.
    return true;
}

// The slider takes no key input: every code gets -1.
int32_t CSlider::onKeyDown(VstKeyCode&) {
    return -1;
}

// ---------------------------------------------------------------- CTextButton

CTextButton::CTextButton(const CRect& size, IControlListener* l, int32_t t, const std::string& ti, Style st)
    : CControl(size, l, t), title(ti), buttonStyle(st), font(kNormalFont) {}

CTextButton::CTextButton(const CTextButton& o) = default;

void CTextButton::setIcon(CBitmap* bitmap) {
    icon = bitmap;
    setDirty(true);
}

void CTextButton::draw(CDrawContext* context) {
    // Pressed look when the value is above 0.5.
    const bool down = value > 0.5f;
    CBitmap* bg = (!getMouseEnabled() && disabledBackground) ? disabledBackground.get() : background.get();
    if (bg) {
        bg->draw(context, size, CPoint(0, 0), 1.f);
    } else {
        // Without a background bitmap a rounded rectangle is filled and outlined; the state is
        // saved around it so its anti-aliased draw mode does not reach later drawing.
        context->saveGlobalState();
        context->setDrawMode(kAntiAliasing | kNonIntegralMode);
        auto path = owned(context->createGraphicsPath());
        CRect r = size;
        r.inset(0.5, 0.5);
        path->addRoundRect(r, 3);
        context->setFillColor(down ? CColor(110, 110, 110, 255) : CColor(70, 70, 70, 255));
        context->setFrameColor(CColor(20, 20, 20, 255));
        context->drawGraphicsPath(path, CDrawContext::kPathFilled);
        context->drawGraphicsPath(path, CDrawContext::kPathStroked);
        context->restoreGlobalState();
    }
    CRect textRect = size;
    if (icon) {
        const CCoord iw = icon->getWidth(), ih = icon->getHeight();
        // With no title the icon is centered; otherwise it sits 4 pixels from the left and the
        // text area begins 2 pixels past it.
        const CCoord x = title.empty() ? size.left + (getWidth() - iw) / 2 : size.left + 4;
        const CCoord y = size.top + (getHeight() - ih) / 2;
        icon->draw(context, CRect(x, y, x + iw, y + ih), CPoint(0, 0), 1.f);
        textRect.left = x + iw + 2;
    }
    if (!title.empty()) {
        context->setFont(font);
        context->setFontColor(textColor);
        context->drawString(title, textRect, kCenterText, true);
    }
    setDirty(false);
}

CMouseEventResult CTextButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    // fEntryState is the value at press time; running the move logic at once shows the pressed
    // state before any movement.
    fEntryState = value;
    beginEdit();
    return CTextButton::onMouseMoved(where, buttons);
}

CMouseEventResult CTextButton::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!isEditing()) return kMouseEventNotHandled;
    const bool inside = hitTest(where, buttons);
    float v;
    // Kick style shows max while the pointer is inside and min outside. Toggle style shows,
    // inside, the opposite of the entry state judged against the range midpoint, and outside the
    // entry state: with range 0..1 and entry 1, inside gives 0.
    if (buttonStyle == kKickStyle)
        v = inside ? maxValue : minValue;
    else
        v = inside ? (fEntryState > (minValue + maxValue) / 2 ? minValue : maxValue) : fEntryState;
    if (v != value) {
        setValue(v);
        // The change is only drawn during the press; listeners hear nothing until release.
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (isEditing()) {
        // Listeners hear only a changed value. A kick button reports its pressed value, then falls
        // back to min and reports again, so one click gives a press and a release.
        if (value != fEntryState) {
            valueChanged();
            if (buttonStyle == kKickStyle) {
                setValue(minValue);
                valueChanged();
            }
            invalid();
        }
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CTextButton::onMouseCancel() {
    if (isEditing()) {
        // Restores without notifying, as listeners were never told of the change during the press.
        setValue(fEntryState);
        invalid();
        endEdit();
    }
    return kMouseEventHandled;
}

int32_t CTextButton::onKeyDown(VstKeyCode&) {
    return -1;
}

// ---------------------------------------------------------------- CCheckBox

CCheckBox::CCheckBox(const CRect& size, IControlListener* l, int32_t t, const std::string& ti, CBitmap* bitmap, int32_t)
    : CControl(size, l, t, bitmap), title(ti), font(kNormalFont) {}

CCheckBox::CCheckBox(const CCheckBox& o) = default;

void CCheckBox::draw(CDrawContext* context) {
    // On means above the range midpoint.
    const bool on = value > (minValue + maxValue) / 2;
    CCoord boxRight;
    // A background bitmap holds two frames stacked vertically, the off frame above the on frame;
    // the source offset of half its height selects the on frame.
    if (background && background->getHeight() > 0) {
        const CCoord bw = background->getWidth(), bh = background->getHeight() / 2;
        const CCoord y = size.top + (getHeight() - bh) / 2;
        background->draw(context, CRect(size.left, y, size.left + bw, y + bh), CPoint(0, on ? bh : 0), 1.f);
        boxRight = size.left + bw;
    } else {
        // Without a bitmap a square box, at most 14 pixels and centered vertically, is drawn, with
        // an inset mark in the font color when on.
        const CCoord side = std::min<CCoord>(getHeight(), 14);
        const CCoord y = size.top + (getHeight() - side) / 2;
        const CRect box(size.left, y, size.left + side, y + side);
        context->setDrawMode(kAliasing);
        context->setFillColor(CColor(38, 38, 38, 255));
        context->setFrameColor(CColor(99, 99, 99, 255));
        context->drawRect(box, kDrawFilledAndStroked);
        if (on) {
            CRect mark = box;
            mark.inset(3, 3);
            context->setFillColor(fontColor);
            context->drawRect(mark, kDrawFilled);
        }
        boxRight = box.right;
    }
    if (!title.empty()) {
        context->setFont(font);
        context->setFontColor(fontColor);
        // The title starts 4 pixels right of the box and is left aligned in the rest of the view.
        context->drawString(title, CRect(boxRight + 4, size.top, size.right, size.bottom), kLeftText, true);
    }
    setDirty(false);
}

CMouseEventResult CCheckBox::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    // entryValue is the state at press time, used by moves, release and cancel.
    entryValue = value;
    beginEdit();
    return CCheckBox::onMouseMoved(where, buttons);
}

CMouseEventResult CCheckBox::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!isEditing()) return kMouseEventNotHandled;
    const bool entryOn = entryValue > (minValue + maxValue) / 2;
    // Inside the view shows the opposite of the entry state and outside shows the entry state, so
    // dragging off before release undoes the click.
    setValue(hitTest(where, buttons) ? (entryOn ? minValue : maxValue) : entryValue);
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (isEditing()) {
        // Listeners hear only when the state at release differs from the entry state.
        if (value != entryValue) valueChanged();
        endEdit();
    }
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseCancel() {
    if (isEditing()) {
        // Restores without notifying, since no change was reported during the press.
        setValue(entryValue);
        endEdit();
    }
    return kMouseEventHandled;
}

// ---------------------------------------------------------------- CHorizontalSwitch

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, IControlListener* l, int32_t t, int32_t sub, CCoord h,
                                     int32_t maxPositions, CBitmap* bg, const CPoint& off)
    : CControl(size, l, t, bg),
      subPixmaps(std::max(1, sub)),
      heightOfOneImage(h),
      positions(std::max(1, maxPositions)),
      offset(off) {}

// Splits the width into equal zones, one per position, and spreads the zone index evenly over the
// range: width 100 and 4 positions give 25-pixel zones, so x 60 from the left is zone 2 and the
// value is min + 2/3 of the range. Points outside clamp to the first or last zone; fewer than two
// positions always give minValue.
float CHorizontalSwitch::valueAt(const CPoint& where) const {
    if (positions < 2) return minValue;
    int32_t zone = int32_t(std::floor((where.x - size.left) / (getWidth() / positions)));
    zone = std::max(0, std::min(positions - 1, zone));
    return minValue + float(zone) / float(positions - 1) * (maxValue - minValue);
}

void CHorizontalSwitch::draw(CDrawContext* context) {
    if (background) {
        // The image is the normalized value rounded to the nearest position, each one stepping the
        // source down by heightOfOneImage; the index is capped at subPixmaps - 1 when there are
        // more positions than images.
        const int32_t pos = positions < 2 ? 0 : int32_t(std::lround(getValueNormalized() * (positions - 1)));
        const int32_t image = std::min(subPixmaps - 1, pos);
        background->draw(context, size, CPoint(offset.x, offset.y + image * heightOfOneImage), 1.f);
    }
    setDirty(false);
}

CMouseEventResult CHorizontalSwitch::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    // entryValue lets cancel undo a drag across zones.
    entryValue = value;
    beginEdit();
    return CHorizontalSwitch::onMouseMoved(where, buttons);
}

CMouseEventResult CHorizontalSwitch::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!isEditing()) return kMouseEventNotHandled;
    // Unlike the button and check box, the switch reports each zone change at once.
    const float v = valueAt(where);
    if (v != value) {
        setValue(v);
        valueChanged();
    }
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseUp(CPoint&, const CButtonState&) {
    // Values were already reported during moves, so release only closes the edit.
    if (isEditing()) endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CHorizontalSwitch::onMouseCancel() {
    if (isEditing()) {
        if (value != entryValue) {
            setValue(entryValue);
            valueChanged();
        }
        endEdit();
    }
    return kMouseEventHandled;
}

// ---------------------------------------------------------------- text

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* bg, int32_t st)
    : CControl(size, nullptr, -1, bg), font(kNormalFont), style(st) {
    // Displays have no listener, tag -1 and take no focus.
    setWantsFocus(false);
}

CParamDisplay::CParamDisplay(const CParamDisplay& o) = default;

void CParamDisplay::setFont(CFontDesc* f) {
    // Every setter returns early on an unchanged value, so redundant calls cause no redraw.
    if (f == font.get()) return;
    font = f;
    setDirty(true);
}
void CParamDisplay::setFontColor(const CColor& c) {
    if (c == fontColor) return;
    fontColor = c;
    setDirty(true);
}
void CParamDisplay::setBackColor(const CColor& c) {
    if (c == backColor) return;
    backColor = c;
    setDirty(true);
}
void CParamDisplay::setFrameColor(const CColor& c) {
    if (c == frameColor) return;
    frameColor = c;
    setDirty(true);
}
void CParamDisplay::setHoriAlign(CHoriTxtAlign a) {
    if (a == horiAlign) return;
    horiAlign = a;
    setDirty(true);
}
void CParamDisplay::setTextInset(const CPoint& p) {
    if (p == textInset) return;
    textInset = p;
    setDirty(true);
}
void CParamDisplay::setStyle(int32_t s) {
    if (s == style) return;
    style = s;
    setDirty(true);
}

void CParamDisplay::drawBack(CDrawContext* context) {
    // A background bitmap replaces fill and frame entirely, even with kNoDrawStyle set.
    if (background) {
        background->draw(context, size, CPoint(0, 0), 1.f);
        return;
    }
    if (style & kNoDrawStyle) return;
    context->saveGlobalState();
    context->setDrawMode(kAliasing);
    // Fully transparent back and frame colors are skipped rather than drawn.
    if (backColor.alpha > 0) {
        context->setFillColor(backColor);
        context->drawRect(size, kDrawFilled);
    }
    if (!(style & kNoFrame) && frameColor.alpha > 0) {
        context->setFrameColor(frameColor);
        context->setLineWidth(1);
        context->drawRect(size, kDrawStroked);
    }
    context->restoreGlobalState();
}

void CParamDisplay::drawPlatformText(CDrawContext* context, const std::string& text) {
    // Empty text or kNoTextStyle draws nothing. Text is inset by textInset on each side, and the
    // state is restored so font and color do not reach later drawing.
    if (text.empty() || (style & kNoTextStyle)) return;
    CRect r = size;
    r.inset(textInset.x, textInset.y);
    context->saveGlobalState();
    context->setFont(font);
    context->setFontColor(fontColor);
    context->drawString(text, r, horiAlign, antialias);
    context->restoreGlobalState();
}

// Draws only the background; CTextLabel adds its text through drawPlatformText.
void CParamDisplay::draw(CDrawContext* context) {
    drawBack(context);
    setDirty(false);
}

CTextLabel::CTextLabel(const CRect& size, const std::string& t, CBitmap* bg, int32_t st)
    : CParamDisplay(size, bg, st), text(t) {}

void CTextLabel::setText(const std::string& t) {
    // An unchanged text causes no redraw.
    if (t == text) return;
    text = t;
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context) {
    drawBack(context);
    drawPlatformText(context, text);
    setDirty(false);
}

}  // namespace VSTGUI
