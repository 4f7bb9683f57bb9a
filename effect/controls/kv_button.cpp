/*
 * Gives the icon button its behaviour on top of the text button. A press records the entry value,
 * opens an edit and lets the base class's move handling set the value. Release reports a changed
 * value, while cancel restores the entry value, and both then go through finishPress. Hover and
 * value changes only set flags and mark the view dirty; draw picks the background row and the icon
 * cell from those flags.
 */
#include "controls/kv_button.h"

#include <cmath>

namespace kv1 {

using namespace VSTGUI;

CKVButton::CKVButton(const CRect& size, IControlListener* listener, int32 tag, CTextButton::Style style,
                     const char* backgroundFile)
    : CTextButton(size, listener, tag, "", style) {
    if (backgroundFile) {
        auto bitmap = owned(new CBitmap(CResourceDescription(backgroundFile)));
        setBackground(bitmap);
    }
}

CKVButton::~CKVButton() = default;

void CKVButton::draw(CDrawContext* context) {
    bounceValue();
    CBitmap* bg = (!getMouseEnabled() && getDisabledBackground()) ? getDisabledBackground() : getBackground();
    // The pressed row is the lower half of the background, so the source offset is half its height
    // while pressed.
    if (bg) bg->draw(context, getViewSize(), CPoint(0, pressed ? bg->getHeight() * 0.5 : 0), 1.f);
    if (CBitmap* ic = getIcon()) {
        const CCoord iw = ic->getWidth(), ih = ic->getHeight();
        const CPoint c = getViewSize().getCenter();
        // The icon is drawn at half size, one cell of its two by two sheet, centred and rounded to
        // whole pixels. For example, a 40×40 icon centred at (50,30) lands at (40,20)-(60,40).
        const CRect dest(std::floor(c.x - iw * 0.25 + 0.5), std::floor(c.y - ih * 0.25 + 0.5),
                         std::floor(c.x - iw * 0.25 + iw * 0.5 + 0.5), std::floor(c.y - ih * 0.25 + ih * 0.5 + 0.5));
        ic->draw(context, dest, CPoint(hovered ? iw * 0.5 : 0, on ? ih * 0.5 : 0), 1.f);
    }
    setDirty(false);
}

CMouseEventResult CKVButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    fEntryState = getValue();
    beginEdit();
    // The base class's move handler derives the value from the position; a handled result is what
    // marks the press.
    const CMouseEventResult result = CTextButton::onMouseMoved(where, buttons);
    if (result == kMouseEventHandled) {
        pressed = true;
        setDirty(true);
    }
    return result;
}

CMouseEventResult CKVButton::onMouseUp(CPoint& where, const CButtonState& buttons) {
    if (isEditing()) {
        if (getValue() != fEntryState) {
            valueChanged();
            if (getStyle() == kKickStyle) {
                // A kick button reports its new value and then drops back to the minimum, so
                // listeners see two changes.
                value = getMin();
                valueChanged();
            }
            if (isDirty()) invalid();
        }
        endEdit();
    }
    return finishPress();
}

CMouseEventResult CKVButton::finishPress() {
    pressed = false;
    // on is read from the value, with 0.5 as the threshold, so it always matches the value.
    on = getValue() > 0.5f;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CKVButton::onMouseCancel() {
    if (isEditing()) {
        value = fEntryState;
        if (isDirty()) invalid();
        endEdit();
    }
    return finishPress();
}

CMouseEventResult CKVButton::onMouseEntered(CPoint&, const CButtonState&) {
    hovered = true;
    setDirty(true);
    return kMouseEventHandled;
}

CMouseEventResult CKVButton::onMouseExited(CPoint&, const CButtonState&) {
    hovered = false;
    setDirty(true);
    return kMouseEventHandled;
}

void CKVButton::setValue(float v) {
    if (v == getValue()) return;
    value = v;
    on = v > 0.5f;
    setDirty(true);
}

}  // namespace kv1
