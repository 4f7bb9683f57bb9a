/*
 * Shared helpers for the control tests: they point the view library at the built bundle, build
 * paths to its resources and to a screenshot folder, read single pixels from rendered views, and
 * lay views out on a dark sheet that is saved as a PNG.
 */
#include "controls_fixtures.h"

#include <filesystem>

#ifndef HUVOLA_PLUGIN_BUNDLE_DIR
#error "the tests need the bundle folder of the build tree"
#endif

namespace controls_test {

using namespace VSTGUI;

void useBuiltBundle() {
    setBundlePath(HUVOLA_PLUGIN_BUNDLE_DIR);
}

std::string builtResources() {
    return std::string(HUVOLA_PLUGIN_BUNDLE_DIR) + "/Contents/Resources";
}

std::string screensFolder() {
    const std::string folder = kit_test::outputFolder() + "/plugin-screens";
    std::filesystem::create_directories(folder);
    return folder;
}

// Only the view is rendered, so the point's coordinates are shifted by the view's top-left corner
// into the bitmap.
CColor viewPixel(CView* view, double x, double y) {
    auto bitmap = renderView(view);
    const CRect& r = view->getViewSize();
    return kit_test::pixelAt(bitmap, int(x - r.left), int(y - r.top));
}

Sheet::Sheet(double width, double height) : box(new CViewContainer(CRect(0, 0, width, height))) {
    box->setBackgroundColor(CColor(30, 30, 30, 255));
}

Sheet::~Sheet() {
    box->forget();
}

// Each view moves to the cursor, with its mouse area following; the cursor then advances by the
// width plus 8, and the row remembers its tallest view for newRow.
void Sheet::add(CView* view) {
    CRect r = view->getViewSize();
    r.moveTo(x, y);
    view->setViewSize(r);
    view->setMouseableArea(r);
    box->addView(view);
    x += r.getWidth() + 8;
    rowHeight = std::max(rowHeight, r.getHeight());
}

void Sheet::newRow() {
    x = 8;
    y += rowHeight + 8;
    rowHeight = 0;
}

bool Sheet::write(const std::string& name) {
    return writeViewPNG(box, screensFolder() + "/" + name + ".png");
}

}  // namespace controls_test
