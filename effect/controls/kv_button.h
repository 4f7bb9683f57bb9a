#pragma once
// The editor's icon buttons: a text button that draws no text, only a
// background of two rows (normal above, pressed below) and a centred icon of
// two by two cells (columns normal and hovered, rows off and on).

#include "vstgui/controls.h"

namespace kv1 {

class CKVButton : public VSTGUI::CTextButton {
public:
    CKVButton(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
              VSTGUI::CTextButton::Style style, const char* backgroundFile);
    CKVButton(const CKVButton& other) = default;
    ~CKVButton() override;

    VSTGUI::CView* newCopy() const override { return new CKVButton(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseCancel() override;
    VSTGUI::CMouseEventResult onMouseEntered(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseExited(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void setValue(float v) override;

    bool isPressed() const { return pressed; }
    bool isHovered() const { return hovered; }
    bool isOn() const { return on; }

private:
    // The end of a press, released or cancelled.
    VSTGUI::CMouseEventResult finishPress();
    bool pressed = false;
    bool hovered = false;
    bool on = false;
};

}  // namespace kv1
