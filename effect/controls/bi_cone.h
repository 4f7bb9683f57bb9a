#pragma once
// The double cone of the editor: the cone image with the six points' markers
// and, for the selected point, its radius, cross-sections, guide lines and
// the move from source to target. A click selects a point (or deselects);
// the control never edits colours.

#include "vstgui/controls.h"

namespace kv1 {

class CBiCone : public VSTGUI::CControl {
public:
    static constexpr int pointCount = 6;

    CBiCone(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag,
            VSTGUI::CBitmap* background);
    CBiCone(const CBiCone& other) = default;
    ~CBiCone() override;

    VSTGUI::CView* newCopy() const override { return new CBiCone(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;

    // Projection of a colour (0..255) relative to the control's top-left
    // corner origin: the point itself and its foot on the equator plane.
    static void project(double r, double g, double b, const VSTGUI::CPoint& origin, VSTGUI::CPoint& point,
                        VSTGUI::CPoint& foot);
    // Radius in pixels of the influence circle for a normalised radius.
    static double radiusCirclePixels(double selectedRadius);

    VSTGUI::int32 selectedPoint = -1;
    double selectedRadius = 0;
    VSTGUI::CPoint markerCentre[pointCount];
    bool inUse[pointCount] = {};
    bool enabled[pointCount] = {};
    bool masked[pointCount] = {};
    bool autoRadius[pointCount] = {};
    double sourceRed[pointCount] = {}, sourceGreen[pointCount] = {}, sourceBlue[pointCount] = {};
    double targetRed[pointCount] = {}, targetGreen[pointCount] = {}, targetBlue[pointCount] = {};

private:
    void drawCrossSection(VSTGUI::CDrawContext* context, double r, double g, double b, const VSTGUI::CPoint& centre);
    void select(VSTGUI::int32 point);
};

}  // namespace kv1
