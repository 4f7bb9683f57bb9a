// The drawn alert and save panel on an X server of the test's own: a second
// client of the server finds their windows and answers them with key
// presses and clicks, as a person would; queued answers still come first.
#include "macos_dialog_views.h"
#include "macos_dialogs.h"
#include "macos_run_loop.h"
#include "macos_window.h"
#include "plain_support.h"
#include "x_test_client.h"
#include "xvfb_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace pm = platform::macos;
namespace pd = platform::macos::detail;

namespace {

// A second client of the server, with the windows a person acted on: one
// that the server has not yet taken down after its dialog ended is not a
// new one.
struct x_client : test_support::x_client {
    using test_support::x_client::x_client;
    // True once no window of the size shows: the server takes a window down
    // when it gets to the other client's request, within a bounded number
    // of the run loop's short waits.
    bool none_of(int width, int height) {
        for (int turn = 0; turn < 400; ++turn) {
            if (windows(width, height).empty()) return true;
            pm::run_loop_turn(0.005);
        }
        return false;
    }
    void click(xcb_window_t w, const pm::rect& r) {
        test_support::x_client::click(w, r.x + r.width / 2, r.y + r.height / 2);
    }
    std::vector<xcb_window_t> acted;
};

// One step of a person at the screen: once a new window of the size shows
// (or, for a step `again`, the window of the size once the previous step's
// window has gone), the step acts on it.
struct step {
    int width, height;
    std::function<void(x_client&, xcb_window_t)> act;
    bool again = false;
};

// Acts the steps from inside the dialogs' loops (the run loop's hook). A
// script that is not done after many turns closes the key window, so that
// a broken dialog fails the test instead of waiting for a person.
class person {
public:
    person(x_client& x, std::vector<step> steps) : x(x), steps(std::move(steps)) {
        pm::set_run_loop_hook([this] { turn(); });
    }
    ~person() { pm::set_run_loop_hook({}); }
    bool done() const { return next == steps.size(); }

private:
    void turn() {
        if (++turns > 3000 && !gave_up) {
            gave_up = true;
            ADD_FAILURE() << "step " << next << " found no window";
        }
        if (gave_up) {
            pm::event close;
            close.kind = pm::event_kind::close_request;
            pm::window_post_event(pm::key_window(), close);
            return;
        }
        if (done()) return;
        const step& s = steps[next];
        if (s.again && next > 0 && !x.windows(steps[next - 1].width, steps[next - 1].height).empty()) return;
        for (xcb_window_t w : x.windows(s.width, s.height))
            if (s.again ? std::find(mine.begin(), mine.end(), w) != mine.end()
                        : std::find(acted().begin(), acted().end(), w) == acted().end()) {
                acted().push_back(w);
                mine.push_back(w);
                ++next;
                s.act(x, w);
                return;
            }
    }
    std::vector<xcb_window_t>& acted() { return x.acted; }
    x_client& x;
    std::vector<step> steps;
    std::vector<xcb_window_t> mine;
    size_t next = 0;
    int turns = 0;
    bool gave_up = false;
};

struct server_fixture : ::testing::Test {
    void SetUp() override {
        if (server.name().empty()) GTEST_SKIP() << "no Xvfb could be started";
        display = std::make_unique<plain_support::scoped_env>("DISPLAY", server.name().c_str());
        x = std::make_unique<x_client>(server.name());
        ASSERT_TRUE(x->ok());
        ASSERT_TRUE(pm::display_connected());
        pm::reset_dialogs();
    }
    void TearDown() override {
        pm::reset_dialogs();
        x.reset();
        display.reset();
    }
    test_support::xvfb server{"1280x800x24"};
    std::unique_ptr<plain_support::scoped_env> display;
    std::unique_ptr<x_client> x;
};

const pm::alert_request delete_question{"Huvola", "Are you sure you want to delete the selected preset (Warm look)?",
                                        "Cancel"};

}  // namespace

TEST_F(server_fixture, TheAlertIsAWindowThatReturnEscapeAndClicksAnswer) {
    const pd::alert_view layout = pd::make_alert(delete_question);
    const int w = layout.width(), h = layout.height();
    struct Case {
        const char* what;
        std::function<void(x_client&, xcb_window_t)> act;
        bool answer;
    };
    const std::vector<Case> cases = {
        {"Return", [](x_client& x, xcb_window_t win) { x.key(win, 0xff0d); }, true},
        {"Escape", [](x_client& x, xcb_window_t win) { x.key(win, 0xff1b); }, false},
        {"a click on Cancel", [&](x_client& x, xcb_window_t win) { x.click(win, layout.button_rect(0)); }, false},
        {"a click on OK", [&](x_client& x, xcb_window_t win) { x.click(win, layout.button_rect(1)); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint32_t ok_colour = 0;
        person someone(*x, {{w, h, [&](x_client& xc, xcb_window_t win) {
                                 // The window shows the drawn alert: its default button is blue.
                                 const pm::rect ok = layout.button_rect(1);
                                 for (int i = 0; i < 200 && (ok_colour & 0xFF) < 100; ++i) {
                                     pm::run_loop_turn(0);
                                     ok_colour = xc.pixel(win, int(ok.x + 6), int(ok.y + ok.height / 2));
                                 }
                                 c.act(xc, win);
                             }}});
        EXPECT_EQ(pm::run_alert(delete_question), c.answer);
        EXPECT_TRUE(someone.done());
        EXPECT_GT(int(ok_colour & 0xFF), int(ok_colour >> 16) + 30) << std::hex << ok_colour;
    }
    EXPECT_EQ(pm::shown_alerts().size(), cases.size());
    EXPECT_TRUE(x->none_of(w, h)) << "the alert's window is gone";
    EXPECT_EQ(pm::modal_session_count(), 0);
}

TEST_F(server_fixture, WhileTheAlertIsUpOtherWindowsTakeNoInput) {
    pm::window_ref editor = pm::window_create(pm::rect{0, 0, 300, 200}, pm::style_titled | pm::style_closable,
                                              pm::backing_buffered, false, 0);
    pm::window_set_released_when_closed(editor, false);
    int presses = 0;
    pm::window_set_event_sink(editor, [&](const pm::event& e) { presses += e.kind == pm::event_kind::mouse_down; });
    pm::window_make_key_and_order_front(editor);
    const pd::alert_view layout = pd::make_alert(delete_question);
    person someone(*x, {{layout.width(), layout.height(), [&](x_client& xc, xcb_window_t win) {
                             for (xcb_window_t other : xc.windows(300, 200)) xc.click(other, pm::rect{10, 10, 1, 1});
                             pm::window_post_event(editor, pm::event{pm::event_kind::mouse_down});
                             pm::run_loop_turn(0);
                             xc.key(win, 0xff1b);
                         }}});
    EXPECT_FALSE(pm::run_alert(delete_question));
    EXPECT_TRUE(someone.done());
    EXPECT_EQ(presses, 0);
    // Keys typed over the window below belong to the alert: without a window
    // manager that is where the X server sends them.
    {
        person over_editor(*x, {{layout.width(), layout.height(), [&](x_client& xc, xcb_window_t) {
                                     for (xcb_window_t other : xc.windows(300, 200)) xc.key(other, 0xff0d);
                                 }}});
        EXPECT_TRUE(pm::run_alert(delete_question));
        EXPECT_TRUE(over_editor.done());
    }
    EXPECT_EQ(pm::key_window(), editor) << "the window below takes the keys back";
    // Once the alert has gone, the window takes input again.
    pm::window_post_event(editor, pm::event{pm::event_kind::mouse_down});
    pm::deliver_pending_events();
    EXPECT_EQ(presses, 1);
    pm::window_close(editor);
    pm::window_release(editor);
}

TEST_F(server_fixture, TheSavePanelIsAWindowToTypeANameInAndItAsksBeforeReplacing) {
    plain_support::temp_dir folder;
    plain_support::write_file(folder.file("warm.cube"), "x");
    const pm::save_panel_request request{
        "Export LUT", {{"Cube LUT", "cube"}, {"3DL LUT", "3dl"}}, "cube", nullptr, folder.path(), ""};
    const pd::save_panel_view layout(request, folder.path(), false);
    const int w = layout.width(), h = layout.height();
    {
        person someone(*x, {{w, h, [&](x_client& xc, xcb_window_t win) {
                                 xc.type(win, "Blue Cup");
                                 xc.key(win, 0xff0d);
                             }}});
        EXPECT_EQ(pm::run_save_panel(request), folder.file("Blue Cup.cube"));
        EXPECT_TRUE(someone.done());
    }
    // An existing name: the panel asks; Return keeps the file and the panel
    // stays; at the second Save, Replace replaces it.
    const pd::alert_view question = pd::make_replace_question(folder.file("warm.cube"), false);
    auto press_save = [&](x_client& xc, xcb_window_t win) { xc.click(win, layout.save_button()); };
    person someone(*x,
                   {{w, h,
                     [&](x_client& xc, xcb_window_t win) {
                         xc.click(win, layout.row_rect(0));  // warm.cube
                         press_save(xc, win);
                     }},
                    {question.width(), question.height(), [](x_client& xc, xcb_window_t win) { xc.key(win, 0xff0d); }},
                    {w, h, press_save, true},
                    {question.width(), question.height(),
                     [&](x_client& xc, xcb_window_t win) { xc.click(win, question.button_rect(0)); }}});
    EXPECT_EQ(pm::run_save_panel(request), folder.file("warm.cube"));
    EXPECT_TRUE(someone.done());
    EXPECT_TRUE(x->none_of(w, h));
    EXPECT_EQ(pm::shown_save_panels().size(), 2u);
    EXPECT_TRUE(pm::shown_alerts().empty()) << "the panel's own question is not one of the plug-in's alerts";
}

TEST_F(server_fixture, QueuedAnswersComeFirstAndShowNoWindow) {
    const size_t windows_before = pm::windows().size();
    pm::push_alert_answer(true);
    pm::push_save_panel_answer(std::string("/tmp/look"));
    pm::set_run_loop_hook([] { ADD_FAILURE() << "no loop runs for a queued answer"; });
    EXPECT_TRUE(pm::run_alert(delete_question));
    EXPECT_EQ(pm::run_save_panel({"Export LUT", {{"Cube LUT", "cube"}}, "cube", nullptr, "", ""}),
              std::string("/tmp/look.cube"));
    pm::set_run_loop_hook({});
    EXPECT_EQ(pm::windows().size(), windows_before);
}
