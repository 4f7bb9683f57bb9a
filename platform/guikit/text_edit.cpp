// The kit's text field. It behaves as a desktop's single-line field does:
// all of the text is selected when it becomes the field being edited, so
// that typing replaces it; clicks, double and triple clicks, the arrow keys,
// Home and End place the caret or select, and a text wider than the field
// scrolls sideways to keep the caret in view. Return, Tab or a click
// elsewhere ends the edit, the field no longer the focus view; the listener
// hears of it (beginEdit, valueChanged, endEdit) only when the text changed.
//
// Offsets are bytes of the UTF-8 text and always lie on character
// boundaries: every step moves over a whole character.
#include "vstgui/controls.h"

#include "utf8_text.h"

#include <cmath>

namespace VSTGUI {

namespace {

using platform::text::next_boundary;
using platform::text::previous_boundary;

}  // namespace

CTextEdit::CTextEdit(const CRect& size, IControlListener* l, int32_t t, const std::string& txt, CBitmap* bg, int32_t st)
    : CTextLabel(size, txt, bg, st) {
    listener = l;
    tag = t;
    setWantsFocus(true);
}

void CTextEdit::setText(const std::string& t) {
    if (editing) {
        editText = t;
        anchor = 0;
        caret = editText.size();
        scrollX = 0;
    }
    CTextLabel::setText(t);
}

void CTextEdit::selectAll() {
    if (!editing) return;
    anchor = 0;
    caret = editText.size();
    keepCaretVisible();
    setDirty(true);
}

CRect CTextEdit::textArea() const {
    CRect r = size;
    r.inset(textInset.x, textInset.y);
    return r;
}

CCoord CTextEdit::textLeft() const {
    const CRect r = textArea();
    auto measure = createMeasuringContext();
    measure->setFont(font);
    const CCoord width = measure->getStringWidth(editText);
    // A text that fits sits where the label puts it (rounded as the drawing
    // rounds); a longer one starts at the left and scrolls.
    if (width > r.getWidth()) return std::round(r.left) - scrollX;
    CCoord x = r.left;
    if (horiAlign == kCenterText) x = r.left + (r.getWidth() - width) / 2;
    if (horiAlign == kRightText) x = r.right - width;
    return std::round(x);
}

void CTextEdit::keepCaretVisible() {
    const CRect r = textArea();
    auto measure = createMeasuringContext();
    measure->setFont(font);
    const CCoord width = measure->getStringWidth(editText);
    const CCoord room = std::max<CCoord>(1, r.getWidth() - 2);
    if (width <= r.getWidth()) {
        scrollX = 0;
        return;
    }
    const CCoord at = measure->getStringWidth(editText.substr(0, caret));
    if (at < scrollX) scrollX = at;
    if (at > scrollX + room) scrollX = at - room;
    scrollX = std::round(std::max<CCoord>(0, std::min(scrollX, width - room)));
}

size_t CTextEdit::offsetAt(CCoord x) const {
    auto measure = createMeasuringContext();
    measure->setFont(font);
    const CCoord left = textLeft();
    size_t best = 0;
    CCoord bestDistance = std::abs(x - left);
    for (size_t i = next_boundary(editText, 0); i <= editText.size() && i > 0; i = next_boundary(editText, i)) {
        const CCoord d = std::abs(x - (left + measure->getStringWidth(editText.substr(0, i))));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
        if (i == editText.size()) break;
    }
    return best;
}

void CTextEdit::moveCaret(size_t to, bool extend) {
    caret = std::min(to, editText.size());
    if (!extend) anchor = caret;
    keepCaretVisible();
    setDirty(true);
}

void CTextEdit::selectWordAt(size_t offset) {
    if (editText.empty()) return;
    const platform::text::range word = platform::text::word_at(editText, offset);
    anchor = word.start;
    caret = word.end;
    keepCaretVisible();
    setDirty(true);
}

void CTextEdit::replaceSelection(const std::string& s) {
    const size_t from = getSelectionStart(), to = getSelectionEnd();
    editText.replace(from, to - from, s);
    anchor = caret = from + s.size();
    keepCaretVisible();
    setDirty(true);
}

void CTextEdit::draw(CDrawContext* context) {
    drawBack(context);
    if (!editing) {
        drawPlatformText(context, text);
        setDirty(false);
        return;
    }
    const CRect r = textArea();
    const CCoord left = textLeft();
    context->saveGlobalState();
    context->setClipRect(r);
    context->setFont(font);
    const CCoord width = context->getStringWidth(editText);
    const CCoord from = left + context->getStringWidth(editText.substr(0, getSelectionStart()));
    if (anchor != caret) {
        const CCoord to = left + context->getStringWidth(editText.substr(0, getSelectionEnd()));
        const CCoord inset = r.getHeight() > 8 ? 2 : 0;
        context->setDrawMode(kAliasing);
        context->setFillColor(CColor(58, 94, 138, 255));
        context->drawRect(CRect(std::floor(from), r.top + inset, std::ceil(to) + 1, r.bottom - inset), kDrawFilled);
    }
    const CRect line(left, r.top, std::max(r.right, left + width + 1), r.bottom);
    if (!editText.empty()) {
        context->setFontColor(fontColor);
        context->drawString(editText, line, kLeftText, antialias);
    }
    if (anchor != caret) {
        // The selected characters again, light on the highlight: a field's
        // dim text would hardly show on it.
        const CCoord to = left + context->getStringWidth(editText.substr(0, getSelectionEnd()));
        context->saveGlobalState();
        context->setClipRect(CRect(std::floor(from), r.top, std::ceil(to) + 1, r.bottom));
        context->setFontColor(CColor(240, 240, 240, 255));
        context->drawString(editText, line, kLeftText, antialias);
        context->restoreGlobalState();
    }
    if (anchor == caret) {
        const CCoord x = std::round(from) + 1;
        context->setFrameColor(fontColor);
        context->setDrawMode(kAliasing);
        context->drawLine(CPoint(x, r.top + 2), CPoint(x, r.bottom - 2));
    }
    context->restoreGlobalState();
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    const bool wasEditing = editing;
    if (frame && frame->getFocusView() != this) frame->setFocusView(this);
    if (!editing) takeFocus();
    // The press that starts the edit leaves everything selected.
    const bool startsEdit = !wasEditing || (frame && focusPress == frame->getPressCount());
    if (!editing || startsEdit) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (buttons.isTripleClick())
        selectAll();
    else if (buttons.isDoubleClick())
        selectWordAt(offsetAt(where.x));
    else
        moveCaret(offsetAt(where.x), (buttons.getModifierState() & kShift) != 0);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::takeFocus() {
    if (editing) return;
    editing = true;
    editText = text;
    focusPress = frame ? frame->getPressCount() : 0;
    scrollX = 0;
    selectAll();
}

void CTextEdit::looseFocus() {
    if (editing) commit();
}

void CTextEdit::commit() {
    editing = false;
    SharedPointer<CView> keep(this);
    setDirty(true);
    // Leaving a field without changing its text is no edit: a field that
    // shows a rounded value would otherwise write the rounding back.
    if (editText == text) return;
    CTextLabel::setText(editText);
    beginEdit();
    valueChanged();
    endEdit();
}

int32_t CTextEdit::onKeyDown(VstKeyCode& key) {
    if (!editing) return -1;
    const bool shift = (key.modifier & MODIFIER_SHIFT) != 0;
    switch (key.virt) {
        case VKEY_RETURN:
        case VKEY_ENTER: {
            // The field gives up the focus before it reports its value, as
            // Tab and a click elsewhere do: a listener that leaves the field
            // being edited alone then brings it and its neighbours in step.
            SharedPointer<CView> keep(this);
            if (frame && frame->getFocusView() == this)
                frame->setFocusView(nullptr);
            else
                commit();
            return 1;
        }
        case VKEY_ESCAPE:
            editing = false;
            editText.clear();
            setDirty(true);
            if (frame && frame->getFocusView() == this) frame->setFocusView(nullptr);
            return 1;
        case VKEY_BACK:
            if (anchor == caret) anchor = previous_boundary(editText, caret);
            replaceSelection("");
            return 1;
        case VKEY_DELETE:
            if (anchor == caret) anchor = next_boundary(editText, caret);
            replaceSelection("");
            return 1;
        case VKEY_LEFT:
            // Without Shift a selection collapses to its start.
            moveCaret(anchor != caret && !shift ? getSelectionStart() : previous_boundary(editText, caret), shift);
            return 1;
        case VKEY_RIGHT:
            moveCaret(anchor != caret && !shift ? getSelectionEnd() : next_boundary(editText, caret), shift);
            return 1;
        case VKEY_UP:
        case VKEY_HOME:
            moveCaret(0, shift);
            return 1;
        case VKEY_DOWN:
        case VKEY_END:
            moveCaret(editText.size(), shift);
            return 1;
        default:
            break;
    }
    if (key.modifier & MODIFIER_CONTROL) {
        if (key.character == 'a' && !(key.modifier & MODIFIER_ALTERNATE)) {
            selectAll();
            return 1;
        }
        return -1;
    }
    if (key.virt == VKEY_NONE && key.character >= 32 && key.character != 127) {
        uint32_t c = key.typed ? uint32_t(key.typed) : uint32_t(key.character);
        if (!key.typed && shift && c >= 'a' && c <= 'z') c = c - 'a' + 'A';
        std::string typed;
        platform::text::append_code_point(typed, c);
        replaceSelection(typed);
        return 1;
    }
    return -1;
}

}  // namespace VSTGUI
