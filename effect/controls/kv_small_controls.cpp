/*
 * Drawing and caching for the editor's small helpers. The colour panel and the blocker fill their
 * view rectangle. The text field skips redraws when the text is the same. The nine-part bitmap
 * must have prepareSize called for a size before draw can blit the cached image at that size;
 * otherwise draw only strokes the rectangle.
 */
#include "controls/kv_small_controls.h"

namespace kv1 {

using namespace VSTGUI;

CBlocker::~CBlocker() = default;

void CBlocker::draw(CDrawContext* context) {
    // Dark grey at alpha 127, about half opaque, so the controls below show through dimmed.
    context->setFillColor(CColor(47, 47, 47, 127));
    context->drawRect(getViewSize(), kDrawFilled);
}

CKVColorPanel::~CKVColorPanel() = default;

void CKVColorPanel::draw(CDrawContext* context) {
    context->setFillColor(panelColor);
    context->setFrameColor(CColor(0, 0, 0, 255));
    context->setLineWidth(1.0);
    context->setDrawMode(kAliasing);
    context->drawRect(getViewSize(), kDrawFilledAndStroked);
    // The panel clears its own dirty flag once it has drawn.
    setDirty(false);
}

CKVTextEdit::CKVTextEdit(const CRect& rect, IControlListener* listener, int32 tag)
    : CTextEdit(rect, listener, tag, "", nullptr, 0) {
    setAntialias(true);
    const CColor fieldBackground(38, 38, 38, 255);
    // The background is changed, and the style change reported, only when it differs from what the
    // kit already set.
    if (getBackColor() != fieldBackground) {
        setBackColor(fieldBackground);
        drawStyleChanged();
    }
    setFrameColor(CColor(99, 99, 99, 255));
    setFont(kNormalFont);
    setFontColor(CColor(198, 213, 210, 255));
    setHoriAlign(kLeftText);
    setTextInset(CPoint(2, 2));
}

CKVTextEdit::~CKVTextEdit() = default;

void CKVTextEdit::setText(const std::string& text) {
    const std::string current = getText();
    // Equal text returns early, with no redraw; comparing the sizes first skips the full
    // comparison in most cases of change.
    if (current.size() == text.size() && current == text) return;
    CTextEdit::setText(text);
    setDirty(true);
}

CKVBitmap::CKVBitmap(const CResourceDescription& description, double scale) : CBitmap(description) {
    // The scale is applied only when the description loaded at least one bitmap that has a
    // platform bitmap.
    if (getNumBitmaps() > 0 && getPlatformBitmap()) getPlatformBitmap()->setScaleFactor(scale);
}

CKVBitmap::~CKVBitmap() = default;

// The base bitmap is empty at 0 x 0; every image drawn comes from the cache.
CCachedNinePartTiledBitmap::CCachedNinePartTiledBitmap(CNinePartTiledBitmap* src) : CBitmap(0.0, 0.0), source(src) {}

CCachedNinePartTiledBitmap::~CCachedNinePartTiledBitmap() = default;

void CCachedNinePartTiledBitmap::prepareSize(CFrame* frame, CCoord width, CCoord height) {
    const auto key = std::make_pair(double(width), double(height));
    // Sizes are keyed by their exact width and height. A size under 1 px, a missing frame, or a
    // failed offscreen returns without caching, so a later call tries again.
    if (cache.count(key)) return;
    if (!frame || !(width >= 1.0) || !(height >= 1.0)) return;
    IPlatformFrame* platform = frame->getPlatformFrame();
    if (!platform) return;
    SharedPointer<COffscreenContext> offscreen = platform->createOffscreenContext(width, height, 1.0);
    if (!offscreen) return;
    offscreen->beginDraw();
    if (source) source->draw(offscreen, CRect(0, 0, width, height), CPoint(0, 0), 1.f);
    offscreen->endDraw();
    // A size is cached only when the offscreen yields a bitmap.
    if (CBitmap* bitmap = offscreen->getBitmap()) cache[key] = bitmap;
}

void CCachedNinePartTiledBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) {
    if (!context) return;
    // The lookup uses the exact size of rect, so a size prepared as 100 x 20 does not serve 100.5
    // x 20.
    auto found = cache.find(std::make_pair(double(rect.getWidth()), double(rect.getHeight())));
    if (found != cache.end()) {
        found->second->draw(context, rect, offset, alpha);
        return;
    }
    // An unprepared size gets only a stroked outline in the context's current frame colour, with
    // the state saved and restored around it.
    context->saveGlobalState();
    context->setDrawMode(kAntiAliasing);
    context->drawRect(rect, kDrawStroked);
    context->restoreGlobalState();
}

}  // namespace kv1
