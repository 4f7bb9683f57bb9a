// A frame in a window of the window services' stand-in, as the editor has
// it: what the frame shows depends on whether its window has the keyboard.
#include "kit_fixtures.h"

#include "macos_run_loop.h"
#include "macos_window.h"

#include <gtest/gtest.h>

using namespace VSTGUI;
using namespace kit_test;

namespace {
namespace mac = platform::macos;

// A frame with one button that has a tooltip, open in a key window; the
// window services' clock moves only by the test's sleeps.
struct WindowScene {
    WindowScene() {
        mac::set_instant_sleep(true);
        window = mac::window_create(mac::rect{0, 0, 240, 120}, mac::style_titled | mac::style_closable,
                                    mac::backing_buffered, false, 0);
        mac::window_set_released_when_closed(window, false);
        mac::window_make_key_and_order_front(window);
        frame = new CFrame(CRect(0, 0, 240, 120), nullptr);
        frame->setBackgroundColor(CColor(47, 47, 47));
        auto* button = new CTextButton(CRect(20, 20, 60, 40), &listener, 1, "B");
        button->setTooltipText("Reset");
        frame->addView(button);
        frame->open(mac::window_content_view(window));
        frame->enableTooltips(true, 1000);
        frame->updateWindow(true);
    }
    ~WindowScene() {
        frame->close();
        mac::window_close(window);
        mac::window_release(window);
        mac::deliver_pending_events();
        mac::set_instant_sleep(false);
        CVSTGUITimer::setClock(nullptr);
    }
    // The pointer comes to rest at (pointerX, pointerY) now.
    void pointerToRest() {
        mac::event e;
        e.kind = mac::event_kind::mouse_moved;
        e.x = pointerX;
        e.y = pointerY;
        mac::window_post_event(window, e);
        mac::deliver_pending_events();
    }
    // Waits (on the window services' clock) and lets the loop turn: events,
    // the window's idle timer with the kit's timers, redraws.
    void wait(double seconds) {
        mac::sleep_seconds(seconds);
        for (int i = 0; i < 3; ++i) mac::run_loop_turn(0);
    }
    // The window's pixel where the tooltip's box is drawn for a pointer at
    // (pointerX, pointerY): 18 to 34 points below it.
    uint32_t tooltipPixel() const {
        const mac::backing_image image = mac::window_backing_image(window);
        return image.pixels[size_t(pointerY + 26) * size_t(image.width) + size_t(pointerX + 3)];
    }
    static constexpr double pointerX = 40, pointerY = 30;
    static constexpr uint32_t tooltipYellow = 0xFFFFFFE1u;
    mac::window_ref window = nullptr;
    CFrame* frame = nullptr;
    RecordingListener listener;
};

}  // namespace

// A desktop shows tooltips only in the window that has the keyboard: a
// dialog that opens over the frame's window takes the shown tooltip away at
// once (from the state and the pixels), and none shows while the dialog is
// up, however long the pointer rests.
TEST(FrameWindow, ATooltipGoesWhenADialogTakesTheKeyboardAndComesBackAfterIt) {
    WindowScene s;
    s.pointerToRest();
    s.wait(0.5);
    EXPECT_EQ(s.frame->getShownTooltip(), "");
    const uint32_t withoutTooltip = s.tooltipPixel();
    ASSERT_NE(withoutTooltip, s.tooltipYellow);
    s.wait(0.6);
    ASSERT_EQ(s.frame->getShownTooltip(), "Reset");
    ASSERT_EQ(s.tooltipPixel(), s.tooltipYellow) << "the tooltip is drawn into the window";

    // A dialog over the window, as the drawn alert opens: key and in front.
    mac::window_ref dialog = mac::window_create(mac::rect{40, 40, 100, 60}, mac::style_titled | mac::style_closable,
                                                mac::backing_buffered, false, 0);
    mac::window_set_released_when_closed(dialog, false);
    mac::window_add_child(s.window, dialog);
    mac::window_make_key_and_order_front(dialog);
    // The first delivery of events, before any timer ran.
    mac::deliver_pending_events();
    EXPECT_EQ(s.frame->getShownTooltip(), "");
    EXPECT_EQ(s.tooltipPixel(), withoutTooltip) << "gone from the window's pixels";
    s.wait(5);
    EXPECT_EQ(s.frame->getShownTooltip(), "") << "no new tooltip while the dialog has the keyboard";
    EXPECT_EQ(s.tooltipPixel(), withoutTooltip);

    // Closed, the dialog gives the keyboard back; the pointer has to rest
    // again for the delay before the tooltip shows.
    mac::window_close(dialog);
    mac::window_release(dialog);
    ASSERT_EQ(mac::key_window(), s.window);
    s.wait(0.5);
    EXPECT_EQ(s.frame->getShownTooltip(), "");
    s.wait(0.6);
    EXPECT_EQ(s.frame->getShownTooltip(), "Reset");
    EXPECT_EQ(s.tooltipPixel(), s.tooltipYellow);
}
