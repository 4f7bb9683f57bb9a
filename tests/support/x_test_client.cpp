#include "x_test_client.h"

#include <cstdlib>
#include <cstring>

namespace test_support {

x_client::x_client(const std::string& display) : c(xcb_connect(display.c_str(), nullptr)) {
    if (!ok()) return;
    const xcb_setup_t* setup = xcb_get_setup(c);
    min_keycode = setup->min_keycode;
    xcb_get_keyboard_mapping_reply_t* km = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, uint8_t(setup->max_keycode - setup->min_keycode + 1)),
        nullptr);
    if (!km) return;
    per_code = km->keysyms_per_keycode;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(km);
    keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(km));
    std::free(km);
}

x_client::~x_client() {
    xcb_disconnect(c);
}

bool x_client::ok() const {
    return c && !xcb_connection_has_error(c);
}

std::vector<xcb_window_t> x_client::windows(int width, int height) {
    std::vector<xcb_window_t> found;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree) return found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        if (g && a && g->width == width && g->height == height && a->map_state == XCB_MAP_STATE_VIEWABLE)
            found.push_back(children[i]);
        std::free(g);
        std::free(a);
    }
    std::free(tree);
    return found;
}

xcb_window_t x_client::find_window(int width, int height) {
    const std::vector<xcb_window_t> found = windows(width, height);
    return found.empty() ? 0 : found.back();
}

std::vector<uint32_t> x_client::grab(xcb_window_t w, int width, int height) {
    std::vector<uint32_t> pixels;
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr);
    if (!reply) return pixels;
    if (size_t(xcb_get_image_data_length(reply)) == size_t(width) * size_t(height) * 4) {
        pixels.resize(size_t(width) * size_t(height));
        std::memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * 4);
        for (uint32_t& p : pixels) p &= 0xFFFFFFu;
    }
    std::free(reply);
    return pixels;
}

uint32_t x_client::pixel(xcb_window_t w, int x, int y) {
    uint32_t p = 0;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
    if (image && xcb_get_image_data_length(image) >= 4) std::memcpy(&p, xcb_get_image_data(image), 4);
    std::free(image);
    return p & 0xFFFFFFu;
}

void x_client::click(xcb_window_t w, double x, double y) {
    for (uint8_t type : {uint8_t(XCB_BUTTON_PRESS), uint8_t(XCB_BUTTON_RELEASE)}) {
        xcb_button_press_event_t e{};
        e.response_type = type;
        e.detail = 1;
        e.event = w;
        e.same_screen = 1;
        e.event_x = int16_t(x);
        e.event_y = int16_t(y);
        e.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
        xcb_send_event(c, 0, w, type == XCB_BUTTON_PRESS ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE,
                       reinterpret_cast<const char*>(&e));
    }
    sync();
}

void x_client::key(xcb_window_t w, uint32_t keysym, bool shift) {
    xcb_key_press_event_t e{};
    e.response_type = XCB_KEY_PRESS;
    e.detail = keycode(keysym);
    e.event = w;
    e.same_screen = 1;
    e.state = shift ? XCB_MOD_MASK_SHIFT : 0;
    xcb_send_event(c, 0, w, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&e));
    sync();
}

void x_client::type(xcb_window_t w, const std::string& text) {
    for (char ch : text) {
        const bool upper = ch >= 'A' && ch <= 'Z';
        key(w, uint32_t(upper ? ch - 'A' + 'a' : ch), upper);
    }
}

void x_client::sync() {
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

uint8_t x_client::keycode(uint32_t keysym) const {
    for (size_t i = 0; per_code > 0 && i < keysyms.size(); i += size_t(per_code))
        if (keysyms[i] == keysym) return uint8_t(min_keycode + int(i) / per_code);
    return 0;
}

}  // namespace test_support
