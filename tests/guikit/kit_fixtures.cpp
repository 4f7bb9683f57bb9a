/*
 * Fixtures shared by the GUI kit tests. makeBundle draws small PNGs with cairo into a new
 * temporary bundle folder, hands that folder to the kit through setBundlePath, and a static object
 * deletes the folders when the process that made them exits. pixelAt reads one pixel through
 * premultiplied access and undoes the premultiplication. RecordingListener turns each control
 * callback into a string. OffscreenFrame opens a frame with no window, and press, move, release
 * and key wrap the frame's event entry points so tests can pass plain numbers.
 */
#include "kit_fixtures.h"

#include "plain_support.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>
#include <unistd.h>

namespace kit_test {

using namespace VSTGUI;

namespace {
// A rectangle in pixels with an opaque colour in the range 0 to 255; fills are painted in list
// order, so later fills cover earlier ones.
struct Fill {
    double x, y, w, h;
    int r, g, b;
};

void writePNG(const std::string& path, int w, int h, const std::vector<Fill>& fills) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    for (const Fill& f : fills) {
        cairo_set_source_rgb(cr, f.r / 255.0, f.g / 255.0, f.b / 255.0);
        cairo_rectangle(cr, f.x, f.y, f.w, f.h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
}
}  // namespace

namespace {
// The bundles' folders, removed when the process that made them ends (a
// forked child that exits leaves them to its parent).
struct made_folders {
    ~made_folders() {
        // A forked child that exits has a different pid, so it leaves the folders to its parent.
        if (getpid() != owner) return;
        for (const std::filesystem::path& p : paths) {
            std::error_code ignored;
            std::filesystem::remove_all(p, ignored);
        }
    }
    // Set when the static is built, that is, on the first makeBundle call.
    pid_t owner = getpid();
    std::vector<std::filesystem::path> paths;
};
}  // namespace

std::string makeBundle() {
    namespace fs = std::filesystem;
    // The counter makes each call's folder unique within the process, and the pid keeps folders
    // from separate processes apart.
    static int counter = 0;
    static made_folders folders;
    const fs::path root =
        fs::temp_directory_path() / ("guikit-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    folders.paths.push_back(root);
    const fs::path bundle = root / "HuvolaFx.plugin";
    const fs::path res = bundle / "Contents" / "Resources";
    fs::create_directories(res);
    writePNG(res / "button.png", 20, 20, {{0, 0, 20, 10, 80, 80, 80}, {0, 10, 20, 10, 160, 160, 160}});
    writePNG(res / "handle.png", 10, 16, {{0, 0, 10, 16, 255, 255, 255}});
    writePNG(res / "checkbox.png", 12, 24, {{0, 0, 12, 12, 255, 0, 0}, {0, 12, 12, 12, 0, 255, 0}});
    writePNG(res / "switch.png", 30, 30,
             {{0, 0, 30, 10, 0, 0, 50}, {0, 10, 30, 10, 0, 0, 100}, {0, 20, 30, 10, 0, 0, 150}});
    // Grey 64 covers the whole image, grey 128 covers the middle 3 x 3, then the four corner fills
    // paint over the grey.
    writePNG(res / "panel.png", 9, 9,
             {{0, 0, 9, 9, 64, 64, 64},
              {3, 3, 3, 3, 128, 128, 128},
              {0, 0, 3, 3, 255, 0, 0},
              {6, 0, 3, 3, 0, 255, 0},
              {0, 6, 3, 3, 0, 0, 255},
              {6, 6, 3, 3, 255, 255, 0}});
    writePNG(
        res / "icon.png", 16, 16,
        {{0, 0, 8, 8, 200, 0, 0}, {8, 0, 8, 8, 255, 100, 100}, {0, 8, 8, 8, 0, 200, 0}, {8, 8, 8, 8, 100, 255, 100}});
    setBundlePath(bundle.string());
    return bundle.string();
}

CColor pixelAt(CBitmap* bitmap, int x, int y) {
    // Premultiplied access reads one pixel without converting the whole bitmap.
    auto access = owned(CBitmapPixelAccess::create(bitmap, true));
    CColor c(0, 0, 0, 0);
    // A failed access or a position outside the bitmap returns transparent black.
    if (!access || !access->setPosition(uint32_t(x), uint32_t(y))) return c;
    access->getColor(c);
    // Zero alpha returns early so the division below never divides by zero.
    if (c.alpha == 0) return CColor(0, 0, 0, 0);
    // Rounds to the nearest value and caps at 255; for example, alpha 128 with stored red 64 gives
    // (16320 + 64) / 128 = 128.
    auto undo = [&](uint8_t v) { return uint8_t(std::min(255, (v * 255 + c.alpha / 2) / c.alpha)); };
    return CColor(undo(c.red), undo(c.green), undo(c.blue), c.alpha);
}

std::string outputFolder() {
    return plain_support::output_folder();
}

namespace {
// Produces the formats listed on events, for example "value 7 0.5".
std::string describe(const char* what, CControl* c, bool withValue = false) {
    std::ostringstream s;
    s << what << ' ' << c->getTag();
    if (withValue) s << ' ' << c->getValue();
    return s.str();
}
}  // namespace

void RecordingListener::valueChanged(CControl* c) {
    events.push_back(describe("value", c, true));
}
void RecordingListener::controlBeginEdit(CControl* c) {
    events.push_back(describe("begin", c));
}
void RecordingListener::controlEndEdit(CControl* c) {
    events.push_back(describe("end", c));
}
void RecordingListener::controlTagWillChange(CControl* c) {
    events.push_back(describe("tag-", c));
}
void RecordingListener::controlTagDidChange(CControl* c) {
    events.push_back(describe("tag+", c));
}

// Opening with a null parent gives a frame with no window; a failed open is reported but the test
// goes on.
OffscreenFrame::OffscreenFrame(const CRect& size) : frame(new CFrame(size, nullptr)) {
    EXPECT_TRUE(frame->open(nullptr));
}

OffscreenFrame::~OffscreenFrame() {
    // close() drops the reference the frame was made with.
    frame->close();
}

// The CPoint is a local because the frame's handlers take the point by non-const reference.
CMouseEventResult press(CFrame* f, double x, double y, int32_t buttons) {
    CPoint p(x, y);
    return f->onMouseDown(p, buttons);
}
CMouseEventResult move(CFrame* f, double x, double y, int32_t buttons) {
    CPoint p(x, y);
    return f->onMouseMoved(p, buttons);
}
CMouseEventResult release(CFrame* f, double x, double y, int32_t buttons) {
    CPoint p(x, y);
    return f->onMouseUp(p, buttons);
}
// Only character, virt and modifier are set on the key code.
int32_t key(CFrame* f, int32_t character, uint8_t virt, uint8_t modifier) {
    VstKeyCode k;
    k.character = character;
    k.virt = virt;
    k.modifier = modifier;
    return f->onKeyDown(k);
}

}  // namespace kit_test
