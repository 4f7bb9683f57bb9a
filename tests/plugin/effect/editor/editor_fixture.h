#pragma once
// An open editor of a live effect component, in a window of the window
// services' stand-in, with the plug-in's bitmaps from the build tree's bundle.

#include "editor/huvola_ui.h"
#include "huvola.h"
#include "kv1_test_support.h"
#include "kv_source/kv1_parameter.h"
#include "kv_source/kv1_window.h"
#include "toolbar/kv_plugin_toolbar.h"

#include <memory>
#include <string>
#include <vector>

namespace editor_test {

struct editor {
    // Screen of sw x sh points: the editor takes the size the view base
    // gives for it (1280 x 720 gives 1152 x 528, 1920 x 1080 gives 1728 x 923).
    explicit editor(int sw = 1280, int sh = 720, uint32_t language = 0, bool open_now = true);
    ~editor();

    bool open();
    VSTGUI::CFrame* frame() const { return ui->frame; }

    template <class T>
    std::shared_ptr<T> param(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(component->get_parameter(name));
    }
    std::shared_ptr<kv1::cparameter_color_v1> colour(const char* side, int p) const;
    void set_colour(const char* side, int p, float r, float g, float b, bool from_host) const;
    // A point in use: source and target set from the host.
    void use_point(int p, float r, float g, float b) const;
    bool in_use(int p) const;

    // Events at the centre of a view (or at an offset from its top left),
    // in frame coordinates.
    VSTGUI::CPoint centre(VSTGUI::CView* v) const;
    void click(VSTGUI::CView* v, int32_t buttons = VSTGUI::kLButton) const;
    void click_at(const VSTGUI::CPoint& p, int32_t buttons = VSTGUI::kLButton) const;
    void drag(VSTGUI::CView* v, double from_x, double to_x) const;
    void type_into(VSTGUI::CTextEdit* field, const std::string& text) const;
    int32_t key(int32_t character, uint8_t modifier) const;
    // Makes the cone select point p as a click in it would.
    void select(int p) const;

    std::shared_ptr<kv1::huvola> component;
    std::shared_ptr<kv1_test::recording_host> host;
    std::shared_ptr<kv1::window> window;
    std::shared_ptr<kv1::huvola_ui> ui;
};

// A test image the preview shows, in format 0, owned by `pixels`: a hue ramp
// left to right, dark to light top to bottom.
void fill_test_image(kv1::image& picture, std::vector<uint8_t>& pixels, int w, int h);

// The point panel's button of the action tag.
VSTGUI::CControl* tool_button(const editor& e, uint32_t action);

// <tests build folder>/plugin-screens/<name>.png of the editor's frame.
bool write_screen(const editor& e, const std::string& name);

}  // namespace editor_test
