#pragma once
// The editor's preview: keeps its own compact copy of each rendered frame,
// turns it into an 8-bit bitmap at the next idle call and draws that bitmap
// fitted and centred. Row work runs on the parallel loop.

#include "controls/kv_scroll_view.h"
#include "kv_source/kv1_interfaces.h"
#include "kv_source/kv1_types.h"

#include <memory>

namespace kv1 {

namespace preview_detail {

// Bytes per pixel of a preview format, 0 for an unknown one.
uint64_t bytesPerPixel(uint32_t format);
// The checks of set_image: a known format, pixels, both sides above 0, a
// byte size that fits 64 bits and rows at least as long as the pixels.
bool acceptable(const image& picture);
// Makes `copy` a compact copy of the picture (rows without gaps, the same
// size, format and row order). A buffer of the right size is reused: every
// byte of it is written.
void copyImage(const image& picture, image& copy);
// Converts the copy into the locked pixels of a bitmap, upright, alpha 255.
void convertImage(const image& copy, uint8_t* pixels, uint32_t bytesPerRow, VSTGUI::PixelFormat layout);
// f = min(width / image width, height / image height).
double fitFactor(const VSTGUI::CRect& rect, double imageWidth, double imageHeight);
void releaseImage(image& picture);

}  // namespace preview_detail

template <class T>
class CKVImagePreview : public VSTGUI::CView, public CKVScrollViewContentView {
public:
    CKVImagePreview(const VSTGUI::CRect& size, std::weak_ptr<icomponent_v1> component)
        : CView(size), component(std::move(component)) {}
    CKVImagePreview(const CKVImagePreview& other) : CView(other), CKVScrollViewContentView(other) {
        monitor_conversion = other.monitor_conversion;
        component = other.component;
        if (other.image.format <= 3) {
            preview_detail::copyImage(other.image, image);
            needs_update = true;
        }
    }
    ~CKVImagePreview() override {
        component.reset();
        preview_detail::releaseImage(image);
    }

    VSTGUI::CView* newCopy() const override { return new CKVImagePreview(*this); }

    void draw(VSTGUI::CDrawContext* context) override {
        setDirty(false);
        VSTGUI::CBitmap* bitmap = getBackground();
        if (!bitmap) return;
        const VSTGUI::CPoint c = getViewSize().getCenter();
        const VSTGUI::CCoord w = bitmap->getWidth(), h = bitmap->getHeight();
        const VSTGUI::CRect dest(c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h);
        bitmap->draw(context, dest, VSTGUI::CPoint(0, 0), 1.f);
    }

    void setViewSize(const VSTGUI::CRect& rect, bool invalid = true) override {
        if (VSTGUI::CBitmap* bitmap = getBackground()) rescale(bitmap, rect);
        CView::setViewSize(rect, invalid);
    }

    VSTGUI::CRect getContentRect() override {
        if (image.format > 3) return VSTGUI::CRect();
        return VSTGUI::CRect(0, 0, double(image.width), double(image.height));
    }

    virtual void set_image(const kv1::image& picture) {
        if (!preview_detail::acceptable(picture)) return;
        preview_detail::copyImage(picture, image);
        VSTGUI::CView* parent = getParentView();
        if (auto* scroll = dynamic_cast<CKVScrollView*>(parent ? parent->getParentView() : nullptr)) {
            if (scroll->zoom <= 0) {
                scroll->zoom =
                    0.91 * preview_detail::fitFactor(getViewSize(), double(image.width), double(image.height));
                scroll->applyZoom();
            }
        }
        needs_update = true;
    }

    virtual void idle() {
        if (!needs_update) return;
        needs_update = false;
        std::shared_ptr<icomponent_v1> locked = component.lock();
        if (!locked || image.format > 3 || !isAttached() || !isVisible()) return;
        if (monitor_conversion) {
            std::shared_ptr<ihost_v1> host = locked->get_host();
            if (host && host->has_working_color_profile()) host->convert_to_monitor_color_profile(image);
        }
        // The shown bitmap takes the next frame of its size in place when the
        // view alone holds it (no copy of the view shares it): a new bitmap of
        // a frame's size costs more than its conversion.
        VSTGUI::SharedPointer<VSTGUI::CBitmap> bitmap = getBackground();
        VSTGUI::IPlatformBitmap* shown = bitmap ? bitmap->getPlatformBitmap() : nullptr;
        const bool reuse = shown && bitmap->getNbReference() == 2 && shown->getNbReference() == 1 &&
                           shown->getSize() == VSTGUI::CPoint(double(image.width), double(image.height));
        if (!reuse) {
            bitmap = VSTGUI::owned(new VSTGUI::CBitmap(double(image.width), double(image.height)));
            // Redraws (the eyedropper's magnifier follows the mouse) copy the
            // filtered frame instead of filtering it again.
            bitmap->getPlatformBitmap()->setKeepsScaledCopy(true);
        }
        if (auto* access = VSTGUI::CBitmapPixelAccess::create(bitmap, true)) {
            preview_detail::convertImage(image, access->getAddress(), access->getBytesPerRow(),
                                         access->getPixelFormat());
            access->forget();
        }
        rescale(bitmap, getViewSize());
        setBackground(bitmap);
        setDirty(true);
    }

    void setContentFlag(bool on) override {
        if (on == monitor_conversion) return;
        monitor_conversion = on;
        setDirty(true);
    }

    bool monitor_conversion = true;
    bool needs_update = false;
    kv1::image image;
    std::weak_ptr<icomponent_v1> component;

private:
    static void rescale(VSTGUI::CBitmap* bitmap, const VSTGUI::CRect& rect) {
        VSTGUI::IPlatformBitmap* platform = bitmap->getPlatformBitmap();
        if (!platform) return;
        const VSTGUI::CPoint pixels = platform->getSize();
        const double f = preview_detail::fitFactor(rect, pixels.x, pixels.y);
        if (f > 0) platform->setScaleFactor(1.0 / f);
    }
};

}  // namespace kv1
