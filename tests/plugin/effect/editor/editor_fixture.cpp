#include "editor_fixture.h"

#include "controls/controls_fixtures.h"
#include "kit_fixtures.h"
#include "macos_run_loop.h"
#include "macos_window.h"

namespace mac = platform::macos;

namespace editor_test {

using namespace VSTGUI;

editor::editor(int sw, int sh, uint32_t language, bool open_now)
{
    controls_test::useBuiltBundle();
    mac::set_screens({mac::rect{0, 0, double(sw), double(sh)}});
    mac::set_instant_sleep(true);
    component = std::make_shared<kv1::huvola>();
    host = std::make_shared<kv1_test::recording_host>(std::weak_ptr<kv1::icomponent_v1>(component));
    host->language = language;
    component->initialize(host);
    ui = std::dynamic_pointer_cast<kv1::huvola_ui>(component->create_view());
    const kv1::rect r = ui->get_rect();
    window = kv1::window_factory::get_instance("").create_window(r, "Huvola", nullptr);
    if (open_now)
        open();
}

bool editor::open() { return ui->open(window); }

editor::~editor()
{
    ui->close();
    component->terminate();
    mac::set_instant_sleep(false);
}

std::shared_ptr<kv1::cparameter_color_v1> editor::colour(const char* side, int p) const
{
    return param<kv1::cparameter_color_v1>(std::string(side) + " Color " + std::to_string(p));
}

void editor::set_colour(const char* side, int p, float r, float g, float b, bool from_host) const
{
    colour(side, p)->set_value({1, r, g, b}, from_host);
}

void editor::use_point(int p, float r, float g, float b) const
{
    set_colour("Target", p, r, g, b, false);
    set_colour("Source", p, r, g, b, false);
}

bool editor::in_use(int p) const { return !colour("Source", p)->get_is_default() || !colour("Target", p)->get_is_default(); }

CPoint editor::centre(CView* v) const { return v->translateToFrame().getCenter(); }

void editor::click_at(const CPoint& p, int32_t buttons) const
{
    kit_test::press(frame(), p.x, p.y, buttons);
    kit_test::release(frame(), p.x, p.y, buttons);
}

void editor::click(CView* v, int32_t buttons) const { click_at(centre(v), buttons); }

void editor::drag(CView* v, double from_x, double to_x) const
{
    const CRect r = v->translateToFrame();
    const double y = r.getCenter().y;
    kit_test::press(frame(), r.left + from_x, y);
    kit_test::move(frame(), r.left + (from_x + to_x) / 2, y);
    kit_test::move(frame(), r.left + to_x, y);
    kit_test::release(frame(), r.left + to_x, y);
}

void editor::type_into(CTextEdit* field, const std::string& text) const
{
    click(field);
    // Select everything the field holds, then type over it.
    for (int i = 0; i < 16; ++i)
        kit_test::key(frame(), 0, VKEY_BACK);
    for (char ch : text)
        kit_test::key(frame(), ch);
    kit_test::key(frame(), 0, VKEY_RETURN);
}

int32_t editor::key(int32_t character, uint8_t modifier) const
{
    return kit_test::key(frame(), character, 0, modifier);
}

void editor::select(int p) const
{
    kv1::CBiCone* cone = ui->cone;
    cone->beginEdit();
    cone->selectedPoint = p;
    cone->valueChanged();
    cone->endEdit();
}

bool write_screen(const editor& e, const std::string& name)
{
    e.frame()->invalidateDirtyViews();
    return writeViewPNG(e.frame(), controls_test::screensFolder() + "/" + name + ".png");
}

}  // namespace editor_test
