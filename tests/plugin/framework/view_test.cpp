// View base and windows on the stand-in's screens.

#include "kv1_test_support.h"
#include "kv_source/kv1_utils.h"
#include "kv_source/kv1_window.h"
#include "macos_run_loop.h"
#include "macos_window.h"

#include <gtest/gtest.h>

namespace {

namespace mac = platform::macos;
using kv1_test::fixture_component;

// Tests here change the global screens, sleeping and run-loop hook. The fixture saves the screen
// list and turns on instant sleep before each test, and restores all three afterwards, so no
// layout leaks into later tests.
class Kv1View : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = mac::screens();
        mac::set_instant_sleep(true);
    }
    void TearDown() override {
        mac::set_screens(saved_);
        mac::set_instant_sleep(false);
        mac::set_run_loop_hook({});
    }
    std::vector<mac::rect> saved_;
};

TEST_F(Kv1View, RectForScreens) {
    struct row {
        double w, h;
        int32_t width, height;
    };
    // The view width is 90% of the screen width rounded down, but never below 1024. From a width
    // of 1280 the height keeps 684 per 1280; below that it is 528. A 1423-wide screen gives
    // 1280.7, so 1280 with height 684, while 1422 gives 1279.8, so 1279 with height 528, pinning
    // the boundary.
    const row rows[] = {
        {1280, 800, 1152, 528}, {1440, 900, 1296, 692}, {1920, 1080, 1728, 923},
        {1024, 768, 1024, 528}, {1423, 800, 1280, 684}, {1422, 800, 1279, 528},
    };
    for (const auto& r : rows) {
        mac::set_screens({mac::rect{0, 0, r.w, r.h}});
        fixture_component f;
        const kv1::rect got = f.view->get_rect();
        EXPECT_EQ(got.width, r.width) << r.w << "x" << r.h;
        EXPECT_EQ(got.height, r.height) << r.w << "x" << r.h;
    }
}

TEST_F(Kv1View, ScreenChoice) {
    // Two screens side by side; the host window decides which one counts.
    mac::set_screens({mac::rect{0, 0, 1280, 800}, mac::rect{1280, 0, 1920, 1080}});
    auto make_parent = [](double x, double width) {
        const auto w = mac::window_create(mac::rect{x, 100, width, 300}, 3, mac::backing_buffered, false, 0);
        return w;
    };
    struct row {
        const char* what;
        double x, width;
        bool parent;
        int32_t expected_width;
        int screen;
    };
    // A parent at x 1180 that is 400 wide spans 1180 to 1580, which is 100 units on the first
    // screen and 300 on the second, so the second wins and the width is 90% of 1920 = 1728. At x
    // 1080 the split is 200 against 200 and the earlier screen is kept. With no parent, or no
    // overlap, the first screen is used.
    const row rows[] = {
        {"no parent", 0, 0, false, 1152, 0},
        {"mostly on the second", 1180, 400, true, 1728, 1},
        {"mostly on the first", 1000, 400, true, 1152, 0},
        {"tie keeps the earlier", 1080, 400, true, 1152, 0},
        {"outside every screen", 5000, 400, true, 1152, 0},
    };
    for (const auto& r : rows) {
        fixture_component f;
        mac::window_ref parent = r.parent ? make_parent(r.x, r.width) : nullptr;
        f.host->host_window = parent;
        EXPECT_EQ(f.view->get_rect().width, r.expected_width) << r.what;
        EXPECT_EQ(kv1::choose_screen(parent).index, r.screen) << r.what;
        // A created window opens on the same screen the view chose, and it is attached to the
        // parent when one is given.
        auto w = kv1::window_factory::get_instance("").create_window(kv1::rect{1296, 692}, "Huvola", parent);
        EXPECT_EQ(mac::window_screen(static_cast<mac::window_ref>(w->ns_window)), r.screen) << r.what;
        if (parent) {
            EXPECT_EQ(mac::window_parent(static_cast<mac::window_ref>(w->ns_window)), parent) << r.what;
        }
        // The window goes before its parent is released.
        w.reset();
        if (parent) mac::window_release(parent);
    }
}

TEST_F(Kv1View, CreatedWindow) {
    mac::set_screens({mac::rect{0, 0, 1920, 1080}});
    const int windows_before = int(mac::windows().size());
    {
        // The window is released when w leaves this scope, so the window count returns to what it
        // was.
        auto w = kv1::window_factory::get_instance("icon").create_window(kv1::rect{1296, 692}, "Grade", nullptr);
        const auto ref = static_cast<mac::window_ref>(w->ns_window);
        const mac::rect frame = mac::window_frame(ref);
        EXPECT_EQ(frame.width, 1295);
        EXPECT_EQ(frame.height, 691);
        EXPECT_EQ(frame.x, 312);  // ceil((1920 - 1296) / 2)
        // The frame is centred vertically at (1080 - 692) / 2 = 194, and the expected size is one
        // unit less than requested in both width and height.
        EXPECT_EQ(frame.y, 194);
        EXPECT_EQ(mac::window_style(ref), 3u);
        EXPECT_EQ(mac::window_title(ref), "Grade");
        EXPECT_TRUE(mac::window_is_visible(ref));
        EXPECT_EQ(mac::window_content_view(ref), w->content_view);
        // A retain count of 1 shows that the window object holds the only reference.
        EXPECT_EQ(mac::window_retain_count(ref), 1);
        EXPECT_TRUE(w->is_open());
    }
    EXPECT_EQ(int(mac::windows().size()), windows_before);
}

TEST_F(Kv1View, FactoryLoadsTheApplicationOnce) {
    auto& a = kv1::window_factory::get_instance("a");
    const int loads = mac::application_load_count();
    auto& b = kv1::window_factory::get_instance("b");
    // Every argument gives the same factory, and only the first call loads the application.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(mac::application_load_count(), loads);
    EXPECT_EQ(kv1::window_factory::live_count(), 1);
    EXPECT_GE(loads, 1);
}

TEST_F(Kv1View, OpenCloseAndSecondOpen) {
    fixture_component f;
    auto& factory = kv1::window_factory::get_instance("");
    auto w = factory.create_window(kv1::rect{1100, 600}, "Huvola", nullptr);
    EXPECT_FALSE(f.view->is_open());
    ASSERT_TRUE(f.view->open(w));
    EXPECT_TRUE(f.view->is_open());
    EXPECT_EQ(f.view->init_count, 1);
    EXPECT_EQ(f.view->shown.size(), 52u);  // every control set from its parameter

    // save_state puts one entry on the component's ring, which lets the later checks show whether
    // an open flushed it.
    f.component->save_state(true);
    EXPECT_EQ(f.component->ring_top(), 1);
    auto second = factory.create_window(kv1::rect{1100, 600}, "Huvola", nullptr);
    // A view that is already open refuses a second window and leaves the ring and the init count
    // as they were.
    EXPECT_FALSE(f.view->open(second));
    EXPECT_EQ(f.component->ring_top(), 1);  // not flushed
    EXPECT_EQ(f.view->init_count, 1);

    const auto ref = static_cast<mac::window_ref>(w->ns_window);
    f.view->close();
    EXPECT_FALSE(f.view->is_open());
    // Closing clears the window's handle and destroys the platform window.
    EXPECT_EQ(w->ns_window, nullptr);
    EXPECT_FALSE(mac::window_exists(ref));

    auto empty = std::make_shared<kv1::window>();
    // A window with no platform window behind it cannot be opened.
    EXPECT_FALSE(f.view->open(empty));
    // The same view opens again in a new window.
    EXPECT_TRUE(f.view->open(second));
    // The successful reopen brings the ring top back to 0.
    EXPECT_EQ(f.component->ring_top(), 0);
}

TEST_F(Kv1View, WindowTheUserClosedIsReleasedWithItsOwner) {
    mac::window_ref ref = nullptr;
    {
        auto w = kv1::window_factory::get_instance("").create_window(kv1::rect{1100, 600}, "Huvola", nullptr);
        ref = static_cast<mac::window_ref>(w->ns_window);
        mac::window_close(ref);  // the close button: hidden, not released
        EXPECT_TRUE(mac::window_exists(ref));
        w->close();  // a hidden window is left alone
        EXPECT_TRUE(mac::window_exists(ref));
    }
    // The hidden window is released only when w is destroyed.
    EXPECT_FALSE(mac::window_exists(ref));
}

TEST_F(Kv1View, ListenersAndEditGestures) {
    fixture_component f;
    struct counting : kv1::iparameter_change_listener_v1 {
        int calls = 0;
        void parameter_changed(std::shared_ptr<kv1::iparameter_v1>, bool) override { ++calls; }
    } listener;
    f.view->register_parameter_change_listener(&listener);
    // The listener is registered twice, yet each change below calls it once. Nothing is sent while
    // the view is closed, and a single unregister stops all calls.
    f.view->register_parameter_change_listener(&listener);
    auto p = f.component->get_parameter(std::string("Radius 0"));
    f.view->set_control_from_parameter(p, false);
    EXPECT_EQ(listener.calls, 0);  // closed view
    // open_flag is set directly to mark the view open without a window.
    f.view->open_flag = true;
    f.view->set_control_from_parameter(p, false);
    EXPECT_EQ(listener.calls, 1);
    f.view->unregister_parameter_change_listener(&listener);
    f.view->set_control_from_parameter(p, false);
    EXPECT_EQ(listener.calls, 1);

    VSTGUI::CControl tool(VSTGUI::CRect(0, 0, 10, 10), f.view.get(), 12345);
    // A control whose tag matches no parameter uid adds nothing to the ring; one tagged with a
    // parameter's uid adds one entry and moves the position to 1.
    f.view->controlBeginEdit(&tool);
    f.view->controlEndEdit(&tool);
    EXPECT_EQ(f.component->ring_top(), 0);
    VSTGUI::CControl slider(VSTGUI::CRect(0, 0, 10, 10), f.view.get(), int32_t(p->get_uid().value));
    f.view->controlBeginEdit(&slider);
    f.view->controlEndEdit(&slider);
    EXPECT_EQ(f.component->ring_top(), 1);
    EXPECT_EQ(f.component->ring_position(), 1);
}

TEST_F(Kv1View, ModalStopAndAbort) {
    for (bool abort : {false, true}) {
        auto w = kv1::window_factory::get_instance("").create_window(kv1::rect{1100, 600}, "Huvola", nullptr);
        w->begin_modal();
        ASSERT_TRUE(w->is_modal());
        void* session = w->modal_session;
        // A second begin_modal reuses the running session.
        w->begin_modal();
        EXPECT_EQ(w->modal_session, session);
        EXPECT_TRUE(w->pop_pending_messages());
        EXPECT_TRUE(w->is_modal());
        if (abort)
            mac::abort_modal();
        else
            mac::stop_modal();
        // The next pop handles the stop or abort request, ending the modal state and its session.
        EXPECT_TRUE(w->pop_pending_messages());
        EXPECT_FALSE(w->is_modal()) << abort;
        EXPECT_EQ(mac::modal_session_count(), 0);
        int turns = 0;
        // The hook counts the run-loop turns a pop makes once the window is no longer modal.
        mac::set_run_loop_hook([&] { ++turns; });
        EXPECT_TRUE(w->pop_pending_messages());
        EXPECT_EQ(turns, 2);  // only the run loops
        mac::set_run_loop_hook({});
    }
}

TEST_F(Kv1View, ViewClosesItsWindowWhenItGoes) {
    mac::window_ref ref = nullptr;
    std::shared_ptr<kv1::window> w;
    {
        fixture_component f;
        w = kv1::window_factory::get_instance("").create_window(kv1::rect{1100, 600}, "Huvola", nullptr);
        ref = static_cast<mac::window_ref>(w->ns_window);
        // w is still held outside the scope, yet the platform window is gone once the fixture's
        // view is destroyed, so the view closes its window itself.
        ASSERT_TRUE(f.view->open(w));
    }
    EXPECT_FALSE(mac::window_exists(ref));
}

}  // namespace
