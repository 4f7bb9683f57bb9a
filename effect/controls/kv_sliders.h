#pragma once
// The editor's horizontal sliders. CSimpleSlider draws a black track, an
// optional centre mark, resets on a right click when asked, ignores the wheel
// unless asked, and drags its twin along while Command is held. The colour
// sliders edit one of hue, chroma or luminance of a colour kept both as RGB
// and as HCL, and draw their track as the gradient of that component.

#include "vstgui/controls.h"

namespace kv1 {

class CSimpleSlider : public VSTGUI::CHorizontalSlider {
public:
    CSimpleSlider(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
                  VSTGUI::int32 iMinPos, VSTGUI::int32 iMaxPos, VSTGUI::CBitmap* handle, VSTGUI::CBitmap* background,
                  const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0),
                  VSTGUI::int32 style = VSTGUI::CSlider::kLeft | VSTGUI::CSlider::kHorizontal);
    CSimpleSlider(const CSimpleSlider& other) = default;
    ~CSimpleSlider() override;

    VSTGUI::CView* newCopy() const override { return new CSimpleSlider(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    bool onWheel(const VSTGUI::CPoint& where, const VSTGUI::CMouseWheelAxis& axis, const float& distance,
                 const VSTGUI::CButtonState& buttons) override;

    CSimpleSlider* twinSlider = nullptr;
    bool drawCentreMark = false;
    bool resetOnRightClick = false;
    bool wheelEnabled = false;

protected:
    // The kit's track rectangle of every slider of the family.
    VSTGUI::CRect trackRect() const;
    void drawBlackTrack(VSTGUI::CDrawContext* context, const VSTGUI::CRect& track);
    // The kit's slider drawing (background and handle).
    void drawKitSlider(VSTGUI::CDrawContext* context) { CHorizontalSlider::draw(context); }
};

class CCCLSlider : public CSimpleSlider {
public:
    using CSimpleSlider::CSimpleSlider;
    CCCLSlider(const CCCLSlider& other) = default;
    ~CCCLSlider() override;
    VSTGUI::CView* newCopy() const override { return new CCCLSlider(*this); }
};

class CSkintoneSlider : public CSimpleSlider {
public:
    using CSimpleSlider::CSimpleSlider;
    CSkintoneSlider(const CSkintoneSlider& other) = default;
    ~CSkintoneSlider() override;
    VSTGUI::CView* newCopy() const override { return new CSkintoneSlider(*this); }
};

struct HCLHelper {
    double red = 0, green = 0, blue = 0;
    double hue = 0, chroma = 0, luma = 0;
};

struct HCLSaver {
    // The slider's own component at the last press or release; below 0: none.
    double savedValue = -1.0;
    HCLSaver* firstSibling = nullptr;
    HCLSaver* secondSibling = nullptr;
};

// What the three colour sliders share; `component` picks hue, chroma or
// luminance as the slider's own.
class CColorComponentSlider : public CSimpleSlider, public HCLHelper, public HCLSaver {
public:
    enum class Component { hue, chroma, luma };

    CColorComponentSlider(const CColorComponentSlider& other) = default;
    ~CColorComponentSlider() override;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    void setTag(VSTGUI::int32 tag) override;

    // The own component: hue in radians, chroma or luminance in percent.
    double ownComponent() const;
    // Colour of gradient column x of a track of that width.
    virtual VSTGUI::CColor columnColor(int x, double width) const = 0;

protected:
    CColorComponentSlider(Component component, const VSTGUI::CRect& size, VSTGUI::IControlListener* listener,
                          VSTGUI::int32 tag, VSTGUI::int32 iMinPos, VSTGUI::int32 iMaxPos, VSTGUI::CBitmap* handle,
                          VSTGUI::CBitmap* background, const VSTGUI::CPoint& offset, VSTGUI::int32 style);
    // Stores a converted colour, each channel limited to 255.
    void storeRgb(double r, double g, double b);
    void reconvert();
    // The kit's notification: the listener, then every sub-listener.
    void notifyListeners() { CSimpleSlider::valueChanged(); }

    Component component;
};

#define KV1_COLOR_SLIDER_CONSTRUCTOR(Name, Kind)                                                                    \
    Name(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag, VSTGUI::int32 iMinPos,   \
         VSTGUI::int32 iMaxPos, VSTGUI::CBitmap* handle, VSTGUI::CBitmap* background,                               \
         const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0),                                                       \
         VSTGUI::int32 style = VSTGUI::CSlider::kLeft | VSTGUI::CSlider::kHorizontal)                               \
        : CColorComponentSlider(Component::Kind, size, listener, tag, iMinPos, iMaxPos, handle, background, offset, \
                                style) {}

class CHueSlider : public CColorComponentSlider {
public:
    KV1_COLOR_SLIDER_CONSTRUCTOR(CHueSlider, hue)
    CHueSlider(const CHueSlider& other) = default;
    ~CHueSlider() override;
    VSTGUI::CView* newCopy() const override { return new CHueSlider(*this); }
    void valueChanged() override;
    void setTag(VSTGUI::int32 tag) override;
    VSTGUI::CColor columnColor(int x, double width) const override;
};

class CChromaSlider : public CColorComponentSlider {
public:
    KV1_COLOR_SLIDER_CONSTRUCTOR(CChromaSlider, chroma)
    CChromaSlider(const CChromaSlider& other) = default;
    ~CChromaSlider() override;
    VSTGUI::CView* newCopy() const override { return new CChromaSlider(*this); }
    void valueChanged() override;
    VSTGUI::CColor columnColor(int x, double width) const override;
};

class CLumaSlider : public CColorComponentSlider {
public:
    KV1_COLOR_SLIDER_CONSTRUCTOR(CLumaSlider, luma)
    CLumaSlider(const CLumaSlider& other) = default;
    ~CLumaSlider() override;
    VSTGUI::CView* newCopy() const override { return new CLumaSlider(*this); }
    void valueChanged() override;
    VSTGUI::CColor columnColor(int x, double width) const override;
};

#undef KV1_COLOR_SLIDER_CONSTRUCTOR

}  // namespace kv1
