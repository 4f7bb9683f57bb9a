// A frame's window on the desktop window services: the frame draws into the
// window's backing image and flushes it; the window's events, translated to
// the kit's buttons, modifiers and keys, reach the frame's event sink; a
// repeating timer of the window services gives the kit its idle turns. Save
// dialogs of the file selector are the services' save panel.
#include "vstgui/services.h"
#include "vstgui/view.h"

#include "macos_dialogs.h"
#include "macos_run_loop.h"
#include "macos_window.h"

#include <cwctype>

namespace VSTGUI {

namespace {
namespace mac = platform::macos;

// Turns events of the desktop window services into the kit's mouse, wheel and key calls on a
// frame's event sink, and lets the frame draw into the window's backing image. MacWindow retains
// the native window for its whole life. Setting a sink installs both the event callback and a
// repeating idle timer, and clearing it removes both. createFrameWindow finds the window of the
// parent view, points the kit's timer clock at the services' clock and wraps the window.
// runPlatformFileSelector handles only save dialogs, parenting the panel to the frame's window
// when it can.
int32_t buttonState(const mac::event& e) {
    int32_t s = 0;
    if (e.buttons & mac::button_left) s |= kLButton;
    if (e.buttons & mac::button_right) s |= kRButton;
    if (e.buttons & mac::button_middle) s |= kMButton;
    if (e.modifiers & mac::modifier_shift) s |= kShift;
    // The kit's control modifier is the Ctrl key here (Command elsewhere).
    if (e.modifiers & (mac::modifier_control | mac::modifier_command)) s |= kControl;
    if (e.modifiers & mac::modifier_alt) s |= kAlt;
    // A third click sets both flags, because both tests hold: click_count 3 gives kDoubleClick |
    // kTripleClick.
    if (e.click_count >= 2) s |= kDoubleClick;
    if (e.click_count >= 3) s |= kTripleClick;
    return s;
}

VstKeyCode keyCode(const mac::event& e) {
    VstKeyCode k;
    // The kit's character is lower case with Shift in the modifiers, as
    // shortcuts compare it (the key's Latin letter where the active keyboard
    // group types another script); text takes the character as typed.
    const char32_t shortcut = mac::shortcut_character(e);
    // Only code points below 128 go through towlower; others pass unchanged, e.g. 'A' (65) becomes
    // 'a'.
    k.character = int32_t(shortcut < 128 ? std::towlower(wint_t(shortcut)) : shortcut);
    switch (e.key) {
        case mac::virtual_key::back:
            k.virt = VKEY_BACK;
            break;
        case mac::virtual_key::tab:
            k.virt = VKEY_TAB;
            break;
        case mac::virtual_key::enter:
            k.virt = VKEY_RETURN;
            break;
        case mac::virtual_key::keypad_enter:
            k.virt = VKEY_ENTER;
            break;
        case mac::virtual_key::escape:
            k.virt = VKEY_ESCAPE;
            break;
        case mac::virtual_key::left:
            k.virt = VKEY_LEFT;
            break;
        case mac::virtual_key::up:
            k.virt = VKEY_UP;
            break;
        case mac::virtual_key::right:
            k.virt = VKEY_RIGHT;
            break;
        case mac::virtual_key::down:
            k.virt = VKEY_DOWN;
            break;
        case mac::virtual_key::home:
            k.virt = VKEY_HOME;
            break;
        case mac::virtual_key::end:
            k.virt = VKEY_END;
            break;
        case mac::virtual_key::delete_forward:
            k.virt = VKEY_DELETE;
            break;
        case mac::virtual_key::space:
            // Space gets no virtual code, so it is reported as the character ' ' whatever the
            // shortcut character was.
            k.character = ' ';
            break;
        default:
            break;
    }
    // A key with a virtual code reports no character, e.g. Tab gives VKEY_TAB with character 0.
    if (k.virt != VKEY_NONE) k.character = 0;
    // typed is filled only when a character survives, so virtual keys leave it untouched.
    if (k.character) k.typed = e.character;
    if (e.modifiers & mac::modifier_shift) k.modifier |= MODIFIER_SHIFT;
    if (e.modifiers & mac::modifier_alt) k.modifier |= MODIFIER_ALTERNATE;
    // Ctrl and Command both map to MODIFIER_CONTROL, matching buttonState.
    if (e.modifiers & (mac::modifier_control | mac::modifier_command)) k.modifier |= MODIFIER_CONTROL;
    return k;
}

class MacWindow : public IFrameWindow {
public:
    // The retain here is balanced by the release in the destructor.
    explicit MacWindow(mac::window_ref w) : window(w) { mac::window_retain(window); }
    ~MacWindow() override {
        // Clearing the sink first removes the timer and the event callback, so neither can reach
        // the sink after the window is released.
        setEventSink(nullptr);
        mac::window_release(window);
    }
    // The pixels and the out parameters come from one backing image, so bytesPerRow is the stride
    // for the returned pointer.
    uint8_t* getBackingPixels(int& width, int& height, int& bytesPerRow) override {
        const mac::backing_image image = mac::window_backing_image(window);
        width = image.width;
        height = image.height;
        bytesPerRow = image.stride;
        return reinterpret_cast<uint8_t*>(image.pixels);
    }
    void presentBacking(const CRect& r) override {
        // Edges become origin plus size: CRect(10, 20, 110, 70) is flushed as rect{10, 20, 100,
        // 50}.
        mac::window_flush(window, mac::rect{r.left, r.top, r.getWidth(), r.getHeight()});
    }
    void setEventSink(IFrameEventSink* sink) override {
        // Removing the old timer first keeps repeated calls from leaving two idle timers running.
        if (idleTimer) {
            mac::remove_timer(idleTimer);
            idleTimer = 0;
        }
        if (!sink) {
            mac::window_set_event_sink(window, {});
            return;
        }
        // Both callbacks capture the raw sink pointer, so the sink must be replaced or cleared
        // before it is destroyed.
        mac::window_set_event_sink(window, [sink](const mac::event& e) { deliver(sink, e); });
        // The period is 1 / idleRate seconds, with the rate clamped to at least 1: a rate of 30
        // gives about 0.033 s, and 0 or less gives 1 s.
        idleTimer = mac::add_timer(1.0 / std::max(1, CView::idleRate), [sink] { sink->onWindowIdle(); });
    }
    void setCursor(CCursorType) override {}
    void* getNativeWindow() override { return window; }
    bool isKeyWindow() override { return mac::key_window() == window; }

private:
    // Every event carries a position, but only the mouse and wheel kinds pass it on.
    static void deliver(IFrameEventSink* sink, const mac::event& e) {
        const CPoint where(e.x, e.y);
        switch (e.kind) {
            case mac::event_kind::mouse_down:
                sink->onWindowMouseDown(where, buttonState(e));
                break;
            case mac::event_kind::mouse_up:
                sink->onWindowMouseUp(where, buttonState(e));
                break;
            case mac::event_kind::mouse_moved:
                sink->onWindowMouseMoved(where, buttonState(e));
                break;
            case mac::event_kind::mouse_exited:
                sink->onWindowMouseExited();
                break;
            case mac::event_kind::mouse_wheel:
                // A diagonal wheel event makes two calls, vertical first; zero deltas make none.
                if (e.wheel_dy != 0) sink->onWindowWheel(where, kMouseWheelAxisY, float(e.wheel_dy), buttonState(e));
                if (e.wheel_dx != 0) sink->onWindowWheel(where, kMouseWheelAxisX, float(e.wheel_dx), buttonState(e));
                break;
            case mac::event_kind::key_down:
                sink->onWindowKeyDown(keyCode(e));
                break;
            case mac::event_kind::key_up:
                sink->onWindowKeyUp(keyCode(e));
                break;
            case mac::event_kind::close_request:
                // A close request is taken here and not forwarded to the sink.
                break;
            case mac::event_kind::resigned_key:
                sink->onWindowResignedKey();
                break;
        }
    }
    mac::window_ref window;
    // 0 means no idle timer is installed.
    uint64_t idleTimer = 0;
};
}  // namespace

IFrameWindow* createFrameWindow(void* parent) {
    mac::window_ref w = mac::view_window(static_cast<mac::view_ref>(parent));
    // Returns null when the parent view has no existing window.
    if (!mac::window_exists(w)) return nullptr;
    // Kit timers follow the window services' clock, which tests can make
    // advance only by the editor loop's sleeps.
    CVSTGUITimer::setClock([] { return uint64_t(mac::now_seconds() * 1000.0); });
    return new MacWindow(w);
}

bool runPlatformFileSelector(CNewFileSelector& selector, std::vector<std::string>& chosen) {
    // Any other style returns false without showing a dialog.
    if (selector.getStyle() != CNewFileSelector::kSelectSaveFile) return false;
    mac::save_panel_request request;
    request.title = selector.getTitle();
    for (const CFileExtension& e : selector.getFileExtensions()) request.types.emplace_back(e.description, e.extension);
    if (const CFileExtension* d = selector.getDefaultExtension()) request.default_extension = d->extension;
    request.directory = selector.getInitialDirectory();
    request.default_name = selector.getDefaultSaveName();
    // Without a frame or window, the panel is shown with no parent.
    if (CFrame* frame = selector.getFrame(); frame && frame->getWindow())
        request.parent = static_cast<mac::window_ref>(frame->getWindow()->getNativeWindow());
    const std::optional<std::string> path = mac::run_save_panel(request);
    // Cancelling returns false and leaves chosen as it was; a chosen path is appended, not put in
    // place of earlier entries.
    if (!path) return false;
    chosen.push_back(*path);
    return true;
}

}  // namespace VSTGUI
