/*
 * Implements a popup menu control and the list view it opens. COptionMenu keeps its entries as
 * owned CMenuItem objects and stores the current entry's position in its float value, with
 * maxValue kept at count − 1 by updateRange after each change. popup installs a GenericOptionMenu
 * as the frame's modal view. That view covers the frame, lays the list out next to the control and
 * tracks hover from the mouse and arrow keys. On a choice it closes itself first and then calls
 * selectEntry, which runs beginEdit, setValue, valueChanged and endEdit in that order.
 */
#include "vstgui/controls.h"

#include <algorithm>

namespace VSTGUI {

// ---------------------------------------------------------------- COptionMenu

COptionMenu::COptionMenu(const CRect& size, IControlListener* l, int32_t t, CBitmap* bg, CBitmap* bgClick, int32_t st)
    : CParamDisplay(size, bg, st), bgWhenClick(bgClick) {
    listener = l;
    tag = t;
    // An empty menu has the range 0..0 with value 0.
    minValue = 0;
    maxValue = 0;
    value = 0;
}

COptionMenu::COptionMenu(const COptionMenu& o)
    : CParamDisplay(o), items(o.items), bgWhenClick(o.bgWhenClick), lastResult(o.lastResult) {}

COptionMenu::~COptionMenu() = default;

void COptionMenu::updateRange() {
    // Three entries give maxValue 2; bounceValue then brings value back into the new range.
    maxValue = items.empty() ? 0.f : float(items.size() - 1);
    bounceValue();
}

CMenuItem* COptionMenu::addEntry(const std::string& title, int32_t index, int32_t flags) {
    // A "-" title always becomes a separator, even when the flags lack kSeparator.
    if (title == "-") flags |= CMenuItem::kSeparator;
    auto item = owned(new CMenuItem(title, flags));
    // A negative or too-large index appends; otherwise the entry goes before that position. value
    // keeps its number, so it may then name another entry.
    if (index < 0 || index >= int32_t(items.size()))
        items.push_back(item);
    else
        items.insert(items.begin() + index, item);
    updateRange();
    return item.get();
}

CMenuItem* COptionMenu::addSeparator(int32_t index) {
    return addEntry("-", index, CMenuItem::kSeparator);
}

bool COptionMenu::removeEntry(int32_t index) {
    // An out-of-range index changes nothing and returns false.
    if (index < 0 || index >= int32_t(items.size())) return false;
    items.erase(items.begin() + index);
    updateRange();
    return true;
}

bool COptionMenu::removeAllEntry() {
    items.clear();
    value = 0;
    updateRange();
    setDirty(true);
    return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const {
    return index >= 0 && index < int32_t(items.size()) ? items[size_t(index)].get() : nullptr;
}

int32_t COptionMenu::getCurrentIndex(bool countSeparator) const {
    const int32_t current = int32_t(value);
    if (countSeparator) return current;
    int32_t index = 0;
    // Counts the non-separator entries before the current one: for [A, -, B, C] with value 3, the
    // result is 2.
    for (int32_t i = 0; i < current && i < int32_t(items.size()); ++i)
        if (!items[size_t(i)]->isSeparator()) ++index;
    return index;
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator) {
    int32_t target = index;
    if (!countSeparator) {
        // Maps a position among non-separators to an item position: for [A, -, B], index 1 gives
        // target 2. No match leaves -1, and the call fails.
        target = -1;
        for (int32_t i = 0, n = 0; i < int32_t(items.size()); ++i) {
            if (items[size_t(i)]->isSeparator()) continue;
            if (n++ == index) {
                target = i;
                break;
            }
        }
    }
    if (target < 0 || target >= int32_t(items.size())) return false;
    // Unlike selectEntry, this makes no beginEdit or valueChanged call.
    setValue(float(target));
    setDirty(true);
    return true;
}

bool COptionMenu::popup() {
    // Needs an open frame and at least one entry.
    if (!frame || !frame->isOpen() || items.empty()) return false;
    static const GenericOptionMenuTheme defaultTheme;
    const GenericOptionMenuTheme* theme = frame->getGenericOptionMenuTheme();
    auto* menuView = new GenericOptionMenu(frame, this, theme ? *theme : defaultTheme);
    // While popupOpen is set, draw uses bgWhenClick.
    popupOpen = true;
    frame->setModalView(menuView);
    setDirty(true);
    return true;
}

void COptionMenu::selectEntry(int32_t index) {
    CMenuItem* item = getEntry(index);
    // Out-of-range entries, separators, disabled entries and titles are ignored, with no listener
    // call.
    if (!item || item->isSeparator() || !item->isEnabled() || item->isTitle()) return;
    // Holds a reference so the menu survives if the listener releases it during valueChanged.
    SharedPointer<CView> keep(this);
    lastResult = index;
    beginEdit();
    setValue(float(index));
    setDirty(true);
    valueChanged();
    endEdit();
}

void COptionMenu::draw(CDrawContext* context) {
    CBitmap* bg = popupOpen && bgWhenClick ? bgWhenClick.get() : background.get();
    if (bg)
        bg->draw(context, size, CPoint(0, 0), 1.f);
    else
        drawBack(context);
    // A separator as the current entry draws no text.
    if (CMenuItem* item = getCurrent(); item && !item->isSeparator()) drawPlatformText(context, item->getTitle());
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // Only the left button opens the list.
    if (!buttons.isLeftButton()) return kMouseEventNotHandled;
    popup();
    // Later moves and ups are not requested, because the modal list handles further input.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// ---------------------------------------------------------------- GenericOptionMenu

namespace {
// Height of a separator row, against rowHeight for titled rows.
const CCoord kSeparatorHeight = 7;
}

GenericOptionMenu::GenericOptionMenu(CFrame* f, COptionMenu* m, const GenericOptionMenuTheme& t)
    : CView(CRect(0, 0, f->getWidth(), f->getHeight())), menu(m), theme(t) {
    const CCoord fontSize = theme.font ? theme.font->getSize() : 12;
    // Font size 12 gives rows 20 high.
    rowHeight = std::ceil(fontSize + 8);
    // Measures the titles with the theme's font.
    auto measure = createMeasuringContext();
    measure->setFont(theme.font ? theme.font.get() : kNormalFont);
    CCoord width = 0, height = 0;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        CMenuItem* item = menu->getEntry(i);
        height += item->isSeparator() ? kSeparatorHeight : rowHeight;
        if (!item->isSeparator()) width = std::max(width, measure->getStringWidth(item->getTitle()));
    }
    const CRect anchor = menu->translateToFrame();
    // The list is at least as wide as the control; otherwise it is the widest title plus both
    // insets plus 12, e.g. 80 + 2·4 + 12 = 100.
    width = std::max(anchor.getWidth(), width + 2 * theme.inset.x + 12);
    height += 2 * theme.inset.y;
    // By default the list opens just below the control, aligned to its left edge.
    listRect = CRect(anchor.left, anchor.bottom, anchor.left + width, anchor.bottom + height);
    // Kept inside the frame: above the menu when there is no room below.
    if (listRect.bottom > getHeight() && anchor.top - height >= 0) listRect.moveTo(anchor.left, anchor.top - height);
    // Right is clamped before left and bottom before top, so when the list is larger than the
    // frame, its left and top edges stay inside.
    if (listRect.right > getWidth()) listRect.offset(getWidth() - listRect.right, 0);
    if (listRect.left < 0) listRect.offset(-listRect.left, 0);
    if (listRect.bottom > getHeight()) listRect.offset(0, getHeight() - listRect.bottom);
    if (listRect.top < 0) listRect.offset(0, -listRect.top);
}

GenericOptionMenu::~GenericOptionMenu() = default;

// Adds up row heights down to the index; an index out of range gives an empty rect.
CRect GenericOptionMenu::getEntryRect(int32_t index) const {
    CCoord y = listRect.top + theme.inset.y;
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        const CCoord h = menu->getEntry(i)->isSeparator() ? kSeparatorHeight : rowHeight;
        if (i == index) return CRect(listRect.left, y, listRect.right, y + h);
        y += h;
    }
    return CRect();
}

int32_t GenericOptionMenu::entryAt(const CPoint& where) const {
    for (int32_t i = 0; i < menu->getNbEntries(); ++i)
        if (getEntryRect(i).pointInside(where)) return i;
    return -1;
}

void GenericOptionMenu::close() {
    // The closed flag makes a second call do nothing, since both mouse and key paths close.
    if (closed) return;
    closed = true;
    // Both references keep this view and the menu alive while clearing the modal view may release
    // this view.
    SharedPointer<CView> self(this);
    SharedPointer<COptionMenu> m = menu;
    // The modal view is cleared only if it is still this view.
    if (CFrame* f = getFrame(); f && f->getModalView() == this) f->setModalView(nullptr);
    m->popupClosed();
}

void GenericOptionMenu::draw(CDrawContext* context) {
    context->saveGlobalState();
    context->setDrawMode(kAliasing);
    context->setFillColor(theme.backgroundColor);
    context->setFrameColor(theme.separatorColor);
    context->drawRect(listRect, kDrawFilledAndStroked);
    context->setFont(theme.font ? theme.font.get() : kNormalFont);
    // Counting separators makes current comparable with the item positions i.
    const int32_t current = menu->getCurrentIndex(true);
    for (int32_t i = 0; i < menu->getNbEntries(); ++i) {
        CMenuItem* item = menu->getEntry(i);
        const CRect r = getEntryRect(i);
        if (item->isSeparator()) {
            const CCoord y = r.top + std::floor(r.getHeight() / 2);
            context->setFrameColor(theme.separatorColor);
            context->drawLine(CPoint(r.left + theme.inset.x, y), CPoint(r.right - theme.inset.x, y));
            continue;
        }
        CColor text = theme.textColor;
        if (!item->isEnabled()) text = theme.disabledTextColor;
        if (item->isTitle()) text = theme.titleTextColor;
        // Hover is highlighted only on enabled, non-title entries.
        if (i == hovered && item->isEnabled() && !item->isTitle()) {
            CRect h = r;
            h.inset(1, 0);
            context->setFillColor(theme.selectedBackgroundColor);
            context->drawRect(h, kDrawFilled);
            text = theme.selectedTextColor;
        }
        // Checked entries get the same mark as the current one.
        if (i == current || item->isChecked()) {
            // The current entry carries a small mark before its title.
            const CCoord cy = r.top + r.getHeight() / 2;
            context->setFillColor(text);
            context->drawRect(CRect(r.left + theme.inset.x, cy - 2, r.left + theme.inset.x + 4, cy + 2), kDrawFilled);
        }
        context->setFontColor(text);
        CRect tr = r;
        // The 10-point gap leaves room for the 4-wide mark before the title.
        tr.left += theme.inset.x + 10;
        tr.right -= theme.inset.x;
        context->drawString(item->getTitle(), tr, kLeftText, true);
    }
    context->restoreGlobalState();
    setDirty(false);
}

CMouseEventResult GenericOptionMenu::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // Outside the list the index is -1.
    const int32_t index = listRect.pointInside(where) ? entryAt(where) : -1;
    if (index >= 0) {
        CMenuItem* item = menu->getEntry(index);
        // A press on a separator, a title or a disabled entry keeps the menu.
        if (item->isSeparator() || item->isTitle() || !item->isEnabled())
            return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    } else if (listRect.pointInside(where)) {
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    // Holds the menu, because close may release this view and its reference to the menu.
    SharedPointer<COptionMenu> m = menu;
    close();
    // A press outside the list, or a non-left press on an entry, closes without selecting.
    if (index >= 0 && buttons.isLeftButton()) m->selectEntry(index);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

CMouseEventResult GenericOptionMenu::onMouseMoved(CPoint& where, const CButtonState&) {
    const int32_t index = listRect.pointInside(where) ? entryAt(where) : -1;
    if (index != hovered) {
        hovered = index;
        // Repaints only when the hovered row changes.
        invalidRect(listRect);
        setDirty(true);
    }
    return kMouseEventHandled;
}

CMouseEventResult GenericOptionMenu::onMouseUp(CPoint&, const CButtonState&) {
    // Releases are consumed with no action.
    return kMouseEventHandled;
}

int32_t GenericOptionMenu::onKeyDown(VstKeyCode& key) {
    const int32_t n = menu->getNbEntries();
    auto selectable = [&](int32_t i) {
        CMenuItem* item = menu->getEntry(i);
        return item && !item->isSeparator() && !item->isTitle() && item->isEnabled();
    };
    if (key.virt == VKEY_ESCAPE) {
        close();
        return 1;
    }
    if (key.virt == VKEY_DOWN || key.virt == VKEY_UP) {
        const int32_t step = key.virt == VKEY_DOWN ? 1 : -1;
        // With nothing hovered, Down starts at the first entry and Up at the last: with n = 4, Up
        // tries 3 first. Unselectable entries are skipped, and hover stays as it was if none is
        // found.
        int32_t i = hovered < 0 ? (step > 0 ? -1 : n) : hovered;
        for (i += step; i >= 0 && i < n; i += step)
            if (selectable(i)) {
                hovered = i;
                invalidRect(listRect);
                break;
            }
        return 1;
    }
    // Return or Enter selects only while a row is hovered.
    if ((key.virt == VKEY_RETURN || key.virt == VKEY_ENTER) && hovered >= 0) {
        SharedPointer<COptionMenu> m = menu;
        const int32_t index = hovered;
        close();
        m->selectEntry(index);
        return 1;
    }
    // Every key returns 1, including those ignored here.
    return 1;
}

}  // namespace VSTGUI
