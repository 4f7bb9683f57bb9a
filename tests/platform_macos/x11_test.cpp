// With a display, a window is also an X11 window: it shows the backing image
// and its input reaches the same event sink. The test starts a virtual X
// server of its own (Xvfb), which tells through a pipe when it is ready.
#include "macos_run_loop.h"
#include "macos_window.h"
#include "own_process.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace pm = platform::macos;

namespace {

// An Xvfb on a free display number, ended with the object.
class virtual_server {
public:
    virtual_server() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "800x600x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = 0;
            ::close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts clients; the
        // pipe closes without a number when it fails. A server that says
        // nothing for 30 s is given up (the test then skips).
        std::string number;
        char ch;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 30000) == 1 && ::read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        ::close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~virtual_server() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& display() const { return display_; }

private:
    pid_t pid_ = 0;
    std::string display_;
};

}  // namespace

TEST(MacosDisplay, WindowShowsItsImageAndTakesInputOnAnXServer) {
    // The display connection and the screens are found once per process, at
    // the first window or screen asked for: none of another case may come first.
    if (test_process::ran_in_own_process()) return;
    virtual_server server;
    if (server.display().empty()) GTEST_SKIP() << "no Xvfb to run an X server";
    plain_support::scoped_env display("DISPLAY", server.display().c_str());

    // The default screen is the server's.
    ASSERT_EQ(pm::screens().size(), 1u);
    EXPECT_EQ(pm::screens()[0], (pm::rect{0, 0, 800, 600}));

    pm::window_ref w = pm::window_create(pm::rect{10, 20, 64, 32}, pm::style_titled | pm::style_closable,
                                         pm::backing_buffered, false, 0);
    pm::window_set_released_when_closed(w, false);
    std::vector<pm::event> seen;
    pm::window_set_event_sink(w, [&](const pm::event& e) { seen.push_back(e); });
    pm::window_make_key_and_order_front(w);
    pm::backing_image img = pm::window_backing_image(w);
    for (int i = 0; i < img.width * img.height; ++i) img.pixels[i] = 0xFF2080C0u;
    pm::window_flush(w, pm::rect{0, 0, 64, 32});

    // A second client reads the window back and presses a button in it.
    xcb_connection_t* c = xcb_connect(server.display().c_str(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_window_t xid = 0;
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
        ASSERT_NE(tree, nullptr);
        const int n = xcb_query_tree_children_length(tree);
        ASSERT_EQ(n, 1);
        xid = xcb_query_tree_children(tree)[0];
        std::free(tree);
    }
    // The library's requests travel on its own connection; ask until the
    // server has carried them out (a bounded number of turns).
    uint32_t pixel = 0;
    for (int i = 0; i < 400 && (pixel & 0xFFFFFFu) != 0x2080C0u; ++i) {
        pm::run_loop_turn();
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xid, 5, 5, 1, 1, ~0u), nullptr);
        if (image && xcb_get_image_data_length(image) >= 4) std::memcpy(&pixel, xcb_get_image_data(image), 4);
        std::free(image);
    }
    EXPECT_EQ(pixel & 0xFFFFFFu, 0x2080C0u);

    xcb_button_press_event_t press{};
    press.response_type = XCB_BUTTON_PRESS;
    press.detail = 1;
    press.event = xid;
    press.event_x = 7;
    press.event_y = 9;
    press.state = XCB_MOD_MASK_SHIFT;
    xcb_send_event(c, 0, xid, XCB_EVENT_MASK_BUTTON_PRESS, reinterpret_cast<const char*>(&press));
    xcb_flush(c);
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    std::free(sync);
    for (int i = 0; i < 200 && seen.empty(); ++i) pm::run_loop_turn();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].kind, pm::event_kind::mouse_down);
    EXPECT_EQ(seen[0].buttons, unsigned(pm::button_left));
    EXPECT_EQ(seen[0].modifiers, unsigned(pm::modifier_shift));
    EXPECT_EQ(seen[0].x, 7);
    EXPECT_EQ(seen[0].y, 9);

    pm::window_close(w);
    pm::window_release(w);
    xcb_disconnect(c);
}
