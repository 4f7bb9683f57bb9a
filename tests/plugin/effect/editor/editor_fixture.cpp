/*
 * Builds and drives a live effect editor for the tests. The constructor sets the simulated screen
 * that the editor's size is derived from, makes sleeps instant and creates the component with a
 * recording host. It then initializes the component, creates its view and a window of the view's
 * size, and opens the window unless told not to. The destructor closes the view, terminates the
 * component and restores normal sleep. Colours are looked up by the name "<side> Color <p>", and
 * input helpers turn views into frame coordinates and feed press, move, release and key events
 * into the frame.
 */
#include "editor_fixture.h"

#include "controls/controls_fixtures.h"
#include "kit_fixtures.h"
#include "macos_run_loop.h"
#include "macos_window.h"

#include <cmath>

namespace mac = platform::macos;

namespace editor_test {

using namespace VSTGUI;

editor::editor(int sw, int sh, uint32_t language, bool open_now) {
    controls_test::useBuiltBundle();
    mac::set_screens({mac::rect{0, 0, double(sw), double(sh)}});
    mac::set_instant_sleep(true);
    component = std::make_shared<kv1::huvola>();
    // The host holds the component only through a weak pointer, so the host does not keep the
    // component alive.
    host = std::make_shared<kv1_test::recording_host>(std::weak_ptr<kv1::icomponent_v1>(component));
    host->language = language;
    component->initialize(host);
    ui = std::dynamic_pointer_cast<kv1::huvola_ui>(component->create_view());
    const kv1::rect r = ui->get_rect();
    window = kv1::window_factory::get_instance("").create_window(r, "Huvola", nullptr);
    if (open_now) open();
}

bool editor::open() {
    return ui->open(window);
}

editor::~editor() {
    // The view is closed before the component is terminated.
    ui->close();
    component->terminate();
    mac::set_instant_sleep(false);
}

std::shared_ptr<kv1::cparameter_color_v1> editor::colour(const char* side, int p) const {
    return param<kv1::cparameter_color_v1>(std::string(side) + " Color " + std::to_string(p));
}

void editor::set_colour(const char* side, int p, float r, float g, float b, bool from_host) const {
    colour(side, p)->set_value({1, r, g, b}, from_host);
}

void editor::use_point(int p, float r, float g, float b) const {
    set_colour("Target", p, r, g, b, false);
    set_colour("Source", p, r, g, b, false);
}

// A point is in use when either of its colours is off its default, so use_point must set both.
bool editor::in_use(int p) const {
    return !colour("Source", p)->get_is_default() || !colour("Target", p)->get_is_default();
}

CPoint editor::centre(CView* v) const {
    return v->translateToFrame().getCenter();
}

void editor::click_at(const CPoint& p, int32_t buttons) const {
    kit_test::press(frame(), p.x, p.y, buttons);
    kit_test::release(frame(), p.x, p.y, buttons);
}

void editor::click(CView* v, int32_t buttons) const {
    click_at(centre(v), buttons);
}

void editor::drag(CView* v, double from_x, double to_x) const {
    const CRect r = v->translateToFrame();
    const double y = r.getCenter().y;
    kit_test::press(frame(), r.left + from_x, y);
    // A move to the midpoint comes before the move to the end, so the drag reaches the control in
    // two steps.
    kit_test::move(frame(), r.left + (from_x + to_x) / 2, y);
    kit_test::move(frame(), r.left + to_x, y);
    kit_test::release(frame(), r.left + to_x, y);
}

void editor::type_into(CTextEdit* field, const std::string& text) const {
    click(field);
    // Select everything the field holds, then type over it.
    for (int i = 0; i < 16; ++i) kit_test::key(frame(), 0, VKEY_BACK);
    for (char ch : text) kit_test::key(frame(), ch);
    kit_test::key(frame(), 0, VKEY_RETURN);
}

int32_t editor::key(int32_t character, uint8_t modifier) const {
    return kit_test::key(frame(), character, 0, modifier);
}

void editor::select(int p) const {
    kv1::CBiCone* cone = ui->cone;
    // The selection is made between beginEdit and endEdit, with valueChanged in between, as a
    // click in the cone would make it, so the editor reacts as it does to the user.
    cone->beginEdit();
    cone->selectedPoint = p;
    cone->valueChanged();
    cone->endEdit();
}

void fill_test_image(kv1::image& picture, std::vector<uint8_t>& pixels, int w, int h) {
    pixels.assign(size_t(w) * h * 4, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &pixels[(size_t(y) * w + x) * 4];
            // t runs 0..1 across the image, and v runs from 0.25 at the top towards 1 at the
            // bottom. Bytes 1 to 3 are cosines of t offset by about a third of a turn each, which
            // gives a hue ramp scaled by v, while byte 0 stays at 255.
            const double t = double(x) / w, v = 0.25 + 0.75 * double(y) / h;
            p[0] = 255;
            p[1] = uint8_t(255 * v * (0.5 + 0.5 * std::cos(6.283 * t)));
            p[2] = uint8_t(255 * v * (0.5 + 0.5 * std::cos(6.283 * (t - 0.33))));
            p[3] = uint8_t(255 * v * (0.5 + 0.5 * std::cos(6.283 * (t - 0.67))));
        }
    picture.data = pixels.data();
    picture.width = uint64_t(w);
    picture.height = uint64_t(h);
    picture.row_bytes = uint64_t(w) * 4;
    picture.format = 0;
    picture.row_order = 0;
    // picture only points into pixels, so the vector must outlive the picture and must not be
    // resized while the picture is in use.
    picture.owns_data = false;
}

CControl* tool_button(const editor& e, uint32_t action) {
    // Returns the first CKVButton among the point panel's direct children whose tag equals action,
    // or nullptr if there is none.
    for (uint32_t i = 0; i < e.ui->point_panel->getNbViews(); ++i)
        if (auto* c = dynamic_cast<kv1::CKVButton*>(e.ui->point_panel->getView(i));
            c && uint32_t(c->getTag()) == action)
            return c;
    return nullptr;
}

bool write_screen(const editor& e, const std::string& name) {
    // Dirty views are redrawn first, so that the PNG shows the current state.
    e.frame()->invalidateDirtyViews();
    return writeViewPNG(e.frame(), controls_test::screensFolder() + "/" + name + ".png");
}

}  // namespace editor_test
