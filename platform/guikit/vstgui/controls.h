// Controls of the GUI kit: a value in a range, a listener told of edits, and
// the concrete sliders, buttons, switches, labels, text fields and menus.
//
// Fixed behaviour of the controls:
// - setValue clamps into [min, max]; valueChanged() tells the listener, then
//   every sub-listener in registration order.
// - beginEdit/endEdit count nested edits; the listener hears
//   controlBeginEdit when the count leaves 0 and controlEndEdit when it
//   returns to 0. A control is editing while the count is above 0.
// - A left click with exactly CControl::kDefaultValueModifier held resets a
//   slider to its default value (checkDefaultValue).
// - A Touch-mode slider puts its handle's centre under a left press and
//   follows the drag; a press without the left button is not handled.
// - Text buttons: a kick button is at its maximum while pressed inside and
//   tells the listener twice on release (maximum, then minimum); an on/off
//   button shows the opposite of its value at the press while the pointer is
//   inside and tells once on release. Leaving the rectangle before the
//   release restores the value at the press and tells nothing.
// - A check box toggles on a left click; its bitmap holds two images stacked
//   vertically, off above on.
// - A switch of n positions picks its position from n equal zones along its
//   width; its value is position / (n - 1).
// - A text field edits when it takes the focus (a left click, or Tab from
//   the field before it), with all of its text selected; Return or the loss
//   of the focus commits (beginEdit, valueChanged, endEdit), Escape restores
//   the text from before the edit. While it edits, a click places the caret,
//   Shift+click extends the selection, a double click selects a word and a
//   triple click or Ctrl+A everything; the arrow keys, Home and End move the
//   caret (Up as Home, Down as End), with Shift they extend the selection.
//   Typing, Backspace and Delete replace the selection.
// - An option menu opens the drawn menu on a left click; choosing an entry
//   makes it current (the value is its index, separators counted) and calls
//   valueChanged.
#pragma once

#include "vstgui/view.h"

#include <functional>

namespace VSTGUI {

class CControl;

class IControlListener {
public:
    virtual ~IControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual int32_t controlModifierClicked(CControl* control, CButtonState button) { return 0; }
    virtual void controlBeginEdit(CControl* control) {}
    virtual void controlEndEdit(CControl* control) {}
    virtual void controlTagWillChange(CControl* control) {}
    virtual void controlTagDidChange(CControl* control) {}
};

class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& other);

    // The modifier that, alone with a left click, resets to the default.
    static int32_t kDefaultValueModifier;

    virtual void setValue(float value);
    float getValue() const { return value; }
    virtual void setValueNormalized(float normalized);
    float getValueNormalized() const;
    virtual void setMin(float v) {
        minValue = v;
        bounceValue();
    }
    float getMin() const { return minValue; }
    virtual void setMax(float v) {
        maxValue = v;
        bounceValue();
    }
    float getMax() const { return maxValue; }
    float getRange() const { return maxValue - minValue; }
    void setOldValue(float v) { oldValue = v; }
    float getOldValue() const { return oldValue; }
    virtual void setDefaultValue(float v) { defaultValue = v; }
    float getDefaultValue() const { return defaultValue; }
    void setWheelInc(float v) { wheelInc = v; }
    float getWheelInc() const { return wheelInc; }
    // Brings the value into [min, max]; true when it changed.
    bool bounceValue();
    // Sets the default value when the buttons are a left click with exactly
    // kDefaultValueModifier; true when it did.
    virtual bool checkDefaultValue(CButtonState button);

    virtual void setTag(int32_t tag);
    int32_t getTag() const { return tag; }
    virtual void setListener(IControlListener* l) { listener = l; }
    IControlListener* getListener() const { return listener; }
    void registerControlListener(IControlListener* l);
    void unregisterControlListener(IControlListener* l);

    virtual void valueChanged();
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editCount > 0; }
    int32_t getEditCount() const { return editCount; }

    void setDirty(bool state = true) override { CView::setDirty(state); }
    CView* newCopy() const override { return new CControl(*this); }

protected:
    IControlListener* listener = nullptr;
    std::vector<IControlListener*> subListeners;
    int32_t tag = 0;
    float value = 0.f, oldValue = 1.f, defaultValue = 0.5f;
    float minValue = 0.f, maxValue = 1.f, wheelInc = 0.1f;
    int32_t editCount = 0;
};

// ---------------------------------------------------------------- sliders

class CSliderBase : public CControl {
public:
    using CControl::CControl;
};

class CSlider : public CSliderBase {
public:
    enum Style : int32_t {
        kHorizontal = 1 << 0,
        kVertical = 1 << 1,
        kLeft = 1 << 2,
        kRight = 1 << 3,
        kTop = 1 << 4,
        kBottom = 1 << 5,
    };
    enum Mode : int32_t { kTouchMode = 0, kRelativeTouchMode, kFreeClickMode };

    // The handle moves between the positions iMinPos and iMaxPos (coordinates
    // of its left or top edge in the slider's parent's space).
    CSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos, int32_t iMaxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0),
            int32_t style = kLeft | kHorizontal);
    CSlider(const CSlider& other);

    void setSliderMode(Mode m) { mode = m; }
    Mode getSliderMode() const { return mode; }
    void setHandle(CBitmap* bitmap);
    CBitmap* getHandle() const { return handle; }
    int32_t getStyle() const { return style; }
    // Range of the handle's left edge, relative to the slider's left.
    CCoord getHandleMinPos() const { return minPos; }
    CCoord getHandleRange() const { return rangeHandle; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const CMouseWheelAxis& axis, const float& distance,
                 const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    CView* newCopy() const override { return new CSlider(*this); }

protected:
    // Ends a drag started by onMouseDown without the release's own steps.
    void clearMouseEditingState() { dragging = false; }
    bool isDragging() const { return dragging; }
    float valueAt(const CPoint& where) const;

    SharedPointer<CBitmap> handle;
    CPoint offset;
    int32_t style;
    Mode mode = kTouchMode;
    CCoord minPos = 0, rangeHandle = 0, handleWidth = 0, handleHeight = 0;
    CCoord dragDelta = 0;
    float startValue = 0.f;
    CPoint startPoint;
    bool dragging = false;
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos, int32_t iMaxPos,
                      CBitmap* handle, CBitmap* background, const CPoint& offset = CPoint(0, 0), int32_t style = kLeft)
        : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset,
                  (style & ~kVertical) | kHorizontal) {}
    CView* newCopy() const override { return new CHorizontalSlider(*this); }
};

// ---------------------------------------------------------------- buttons

class CParamDisplay;

class CTextButton : public CControl {
public:
    enum Style : int32_t { kKickStyle = 0, kOnOffStyle };

    CTextButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                const std::string& title = "", Style style = kKickStyle);
    CTextButton(const CTextButton& other);

    void setTitle(const std::string& t) {
        title = t;
        invalid();
    }
    const std::string& getTitle() const { return title; }
    Style getStyle() const { return buttonStyle; }
    void setStyle(Style s) { buttonStyle = s; }
    virtual void setIcon(CBitmap* bitmap);
    CBitmap* getIcon() const { return icon; }
    void setFont(CFontDesc* f) { font = f; }
    void setTextColor(const CColor& c) { textColor = c; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    int32_t onKeyDown(VstKeyCode& key) override;
    CView* newCopy() const override { return new CTextButton(*this); }

protected:
    std::string title;
    Style buttonStyle;
    SharedPointer<CBitmap> icon;
    SharedPointer<CFontDesc> font;
    CColor textColor = kBlackCColor;
    float fEntryState = 0.f;
};

class CCheckBox : public CControl {
public:
    CCheckBox(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1, const std::string& title = "",
              CBitmap* bitmap = nullptr, int32_t style = 0);
    CCheckBox(const CCheckBox& other);

    void setTitle(const std::string& t) {
        title = t;
        invalid();
    }
    const std::string& getTitle() const { return title; }
    void setFont(CFontDesc* f) { font = f; }
    void setFontColor(const CColor& c) { fontColor = c; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    CView* newCopy() const override { return new CCheckBox(*this); }

protected:
    std::string title;
    SharedPointer<CFontDesc> font;
    CColor fontColor{198, 213, 210, 255};
    float entryValue = 0.f;
};

class CHorizontalSwitch : public CControl {
public:
    // subPixmaps images of heightOfOneImage each, stacked in the background
    // bitmap; iMaxPositions positions.
    CHorizontalSwitch(const CRect& size, IControlListener* listener, int32_t tag, int32_t subPixmaps,
                      CCoord heightOfOneImage, int32_t iMaxPositions, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0));
    CHorizontalSwitch(const CHorizontalSwitch& other) = default;

    int32_t getNumPositions() const { return positions; }
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    CView* newCopy() const override { return new CHorizontalSwitch(*this); }

private:
    float valueAt(const CPoint& where) const;
    int32_t subPixmaps;
    CCoord heightOfOneImage;
    int32_t positions;
    CPoint offset;
    float entryValue = 0.f;
};

// ---------------------------------------------------------------- text

class CParamDisplay : public CControl {
public:
    enum Style : int32_t {
        kShadowText = 1 << 2,
        kNoTextStyle = 1 << 11,
        kNoDrawStyle = 1 << 12,
        kNoFrame = 1 << 17,
    };

    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);
    CParamDisplay(const CParamDisplay& other);

    void setFont(CFontDesc* f);
    CFontDesc* getFont() const { return font; }
    void setFontColor(const CColor& c);
    const CColor& getFontColor() const { return fontColor; }
    void setBackColor(const CColor& c);
    const CColor& getBackColor() const { return backColor; }
    void setFrameColor(const CColor& c);
    const CColor& getFrameColor() const { return frameColor; }
    void setHoriAlign(CHoriTxtAlign a);
    CHoriTxtAlign getHoriAlign() const { return horiAlign; }
    void setTextInset(const CPoint& p);
    const CPoint& getTextInset() const { return textInset; }
    void setAntialias(bool state) { antialias = state; }
    bool getAntialias() const { return antialias; }
    void setStyle(int32_t s);
    int32_t getStyle() const { return style; }
    // Call after changing colours or style directly, so the view redraws.
    virtual void drawStyleChanged() { setDirty(true); }

    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CParamDisplay(*this); }

protected:
    void drawBack(CDrawContext* context);
    void drawPlatformText(CDrawContext* context, const std::string& text);

    SharedPointer<CFontDesc> font;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    CPoint textInset;
    bool antialias = true;
    int32_t style;
};

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, const std::string& text = "", CBitmap* background = nullptr, int32_t style = 0);
    virtual void setText(const std::string& t);
    const std::string& getText() const { return text; }
    void draw(CDrawContext* context) override;
    CView* newCopy() const override { return new CTextLabel(*this); }

protected:
    std::string text;
};

class CTextEdit : public CTextLabel {
public:
    CTextEdit(const CRect& size, IControlListener* listener, int32_t tag, const std::string& text = "",
              CBitmap* background = nullptr, int32_t style = 0);

    void setText(const std::string& t) override;
    // The text while it is being edited, else the committed one.
    const std::string& getEditedText() const { return editing ? editText : text; }
    bool isBeingEdited() const { return editing; }
    // The selection while editing: byte offsets into the edited text, always
    // on character boundaries. The caret is at the moving end; the anchor
    // stays where Shift started. Start and end are the two in order.
    size_t getSelectionStart() const { return std::min(anchor, caret); }
    size_t getSelectionEnd() const { return std::max(anchor, caret); }
    size_t getCaret() const { return caret; }
    void selectAll();

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;
    void takeFocus() override;
    void looseFocus() override;
    bool wantsTabFocus() const override { return wantsFocus(); }
    CView* newCopy() const override { return new CTextEdit(*this); }

private:
    void commit();
    // Replaces the selection with s and puts the caret after it.
    void replaceSelection(const std::string& s);
    void moveCaret(size_t to, bool extend);
    // The character boundary nearest to x (view coordinates) while editing.
    size_t offsetAt(CCoord x) const;
    // Where the edited text starts on x, and the area it is drawn in.
    CRect textArea() const;
    CCoord textLeft() const;
    // Scrolls the text sideways so that the caret stays inside the field.
    void keepCaretVisible();
    bool editing = false;
    // The frame's press count when the focus came: the press that gave the
    // focus leaves everything selected.
    uint64_t focusPress = 0;
    void selectWordAt(size_t offset);
    std::string editText;
    size_t anchor = 0, caret = 0;
    CCoord scrollX = 0;
};

// ---------------------------------------------------------------- menus

class CMenuItem : public CBaseObject {
public:
    enum Flags : int32_t {
        kNoFlags = 0,
        kDisabled = 1 << 0,
        kTitle = 1 << 1,
        kChecked = 1 << 2,
        kSeparator = 1 << 3,
    };
    explicit CMenuItem(const std::string& title, int32_t flags = kNoFlags) : title(title), flags(flags) {}
    const std::string& getTitle() const { return title; }
    void setTitle(const std::string& t) { title = t; }
    int32_t getFlags() const { return flags; }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    bool isEnabled() const { return (flags & kDisabled) == 0; }
    bool isTitle() const { return (flags & kTitle) != 0; }
    bool isChecked() const { return (flags & kChecked) != 0; }
    void setEnabled(bool e) { flags = e ? (flags & ~kDisabled) : (flags | kDisabled); }
    void setChecked(bool c) { flags = c ? (flags | kChecked) : (flags & ~kChecked); }

private:
    std::string title;
    int32_t flags;
};

// Appearance of the drawn option menu.
struct GenericOptionMenuTheme {
    SharedPointer<CFontDesc> font{kNormalFont};
    CColor backgroundColor{30, 30, 30, 255};
    CColor textColor{200, 200, 200, 255};
    CColor selectedTextColor{255, 255, 255, 255};
    CColor selectedBackgroundColor{80, 80, 80, 255};
    CColor disabledTextColor{120, 120, 120, 255};
    CColor titleTextColor{120, 120, 120, 255};
    CColor separatorColor{120, 120, 120, 255};
    CPoint inset{4, 4};
    uint32_t menuAnimationTime = 0;
};

class COptionMenu : public CParamDisplay {
public:
    COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, int32_t style = 0);
    COptionMenu(const COptionMenu& other);
    ~COptionMenu() override;

    // Appends (index -1) or inserts an entry; returns it.
    CMenuItem* addEntry(const std::string& title, int32_t index = -1, int32_t flags = CMenuItem::kNoFlags);
    CMenuItem* addSeparator(int32_t index = -1);
    bool removeEntry(int32_t index);
    bool removeAllEntry();
    // Entry by index with separators counted; null outside.
    CMenuItem* getEntry(int32_t index) const;
    CMenuItem* getCurrent() const { return getEntry(getCurrentIndex(true)); }
    int32_t getNbEntries() const { return int32_t(items.size()); }
    // Index of the current entry, with or without the separators before it.
    int32_t getCurrentIndex(bool countSeparator = false) const;
    bool setCurrent(int32_t index, bool countSeparator = true);
    int32_t getLastResult() const { return lastResult; }

    // Opens the drawn menu over the frame; false without an open frame.
    bool popup();
    bool isPopupOpen() const { return popupOpen; }
    // The choice of an entry (separators counted), as the drawn menu makes it.
    void selectEntry(int32_t index);
    void popupClosed() {
        popupOpen = false;
        invalid();
    }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CView* newCopy() const override { return new COptionMenu(*this); }

private:
    void updateRange();
    std::vector<SharedPointer<CMenuItem>> items;
    SharedPointer<CBitmap> bgWhenClick;
    int32_t lastResult = -1;
    bool popupOpen = false;
};

// The drawn menu of an option menu: a view over the whole frame that lists
// the entries below the menu and takes every press until it closes.
class GenericOptionMenu : public CView {
public:
    GenericOptionMenu(CFrame* frame, COptionMenu* menu, const GenericOptionMenuTheme& theme);
    ~GenericOptionMenu() override;
    // Rectangle of entry i (separators counted), in frame coordinates.
    CRect getEntryRect(int32_t index) const;
    void close();

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    int32_t onKeyDown(VstKeyCode& key) override;

private:
    int32_t entryAt(const CPoint& where) const;
    SharedPointer<COptionMenu> menu;
    GenericOptionMenuTheme theme;
    CRect listRect;
    CCoord rowHeight = 18;
    int32_t hovered = -1;
    bool closed = false;
};

}  // namespace VSTGUI
