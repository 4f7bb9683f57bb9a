#pragma once
// Small helpers of the editor: an overlay that dims and blocks the controls
// beneath, a colour swatch, a value field that redraws only on a real change,
// a bundle bitmap at a given pixel scale, and a nine-part bitmap that renders
// each size once and then draws the cached image.

#include "vstgui/controls.h"

#include <map>
#include <utility>

namespace kv1 {

class CBlocker : public VSTGUI::CView {
public:
    using VSTGUI::CView::CView;
    CBlocker(const CBlocker& other) = default;
    ~CBlocker() override;
    VSTGUI::CView* newCopy() const override { return new CBlocker(*this); }
    void draw(VSTGUI::CDrawContext* context) override;
};

class CKVColorPanel : public VSTGUI::CControl {
public:
    CKVColorPanel(const VSTGUI::CRect& size, VSTGUI::IControlListener* listener, VSTGUI::int32 tag)
        : CControl(size, listener, tag) {}
    CKVColorPanel(const CKVColorPanel& other) = default;
    ~CKVColorPanel() override;
    VSTGUI::CView* newCopy() const override { return new CKVColorPanel(*this); }
    void draw(VSTGUI::CDrawContext* context) override;

    VSTGUI::CColor panelColor{255, 255, 255, 255};
};

class CKVTextEdit : public VSTGUI::CTextEdit {
public:
    // The editor's value field: field colours, the kit's normal font, text
    // colour, left aligned with an inset of (2, 2).
    CKVTextEdit(const VSTGUI::CRect& rect, VSTGUI::IControlListener* listener, VSTGUI::int32 tag);
    CKVTextEdit(const CKVTextEdit& other) = default;
    ~CKVTextEdit() override;
    VSTGUI::CView* newCopy() const override { return new CKVTextEdit(*this); }
    void setText(const std::string& text) override;
};

class CKVBitmap : public VSTGUI::CBitmap {
public:
    CKVBitmap(const VSTGUI::CResourceDescription& description, double scale);
    ~CKVBitmap() override;
};

class CCachedNinePartTiledBitmap : public VSTGUI::CBitmap {
public:
    // Takes one reference on source.
    explicit CCachedNinePartTiledBitmap(VSTGUI::CNinePartTiledBitmap* source);
    ~CCachedNinePartTiledBitmap() override;

    void prepareSize(VSTGUI::CFrame* frame, VSTGUI::CCoord width, VSTGUI::CCoord height);
    void draw(VSTGUI::CDrawContext* context, const VSTGUI::CRect& rect,
              const VSTGUI::CPoint& offset = VSTGUI::CPoint(0, 0), float alpha = 1.f) override;

    size_t cachedSizes() const { return cache.size(); }

private:
    std::map<std::pair<double, double>, VSTGUI::SharedPointer<VSTGUI::CBitmap>> cache;
    VSTGUI::SharedPointer<VSTGUI::CNinePartTiledBitmap> source;
};

}  // namespace kv1
