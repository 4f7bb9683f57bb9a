#pragma once
// State shared by the window, run-loop and display units of the library.
// Not installed for callers.

#include "macos_window.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::macos::detail {

struct window_record {
    uint64_t id = 0;
    rect frame;
    unsigned style = 0;
    int screen = 0;
    std::string title;
    uint64_t parent = 0;
    std::vector<uint64_t> children;
    bool visible = false;
    bool closed = false;
    bool released_when_closed = true;
    int retain_count = 1;
    int flushes = 0;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    std::shared_ptr<event_sink> sink;
    uint32_t x11_window = 0;  // 0 while the window has no X11 twin
};

struct state {
    std::mutex mutex;
    std::condition_variable posted;  // signalled when an event is queued
    uint64_t next_id = 1;
    std::map<uint64_t, window_record> windows;
    std::deque<std::pair<uint64_t, event>> queue;
    uint64_t key_window = 0;
    std::vector<rect> screens;
    bool screens_set = false;
    int application_loads = 0;
    uint64_t modal_dialog = 0;  // the drawn dialog that takes all input, 0 for none
};

state& shared();

// Ids travel as pointers; id 0 is null.
inline uint64_t id_of(const void* ref) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ref));
}
template <class T>
T* ref_of(uint64_t id) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(id));
}

// Content views use the window's id with the top bit set, so a view is never
// mistaken for a window.
constexpr uint64_t view_bit = uint64_t(1) << 62;

// Looked up under the state's mutex; null for no such window.
window_record* find_window(state& s, uint64_t id);

// Makes `dialog` the window that alone takes input (null: every window
// again); answers the one before. Input queued for other windows meanwhile
// is dropped, as a desktop's modal dialog refuses clicks elsewhere.
window_ref swap_modal_dialog(window_ref dialog);

// The X11 twin of the windows. Without DISPLAY every call does nothing.
namespace display {
bool available();
// Size of the default screen's root window; false without a server.
bool root_size(int& width, int& height);
// Called with the state's mutex held.
void show(window_record& w);
void hide(window_record& w);
void destroy(window_record& w);
void set_title(window_record& w);
void put_image(window_record& w, int x, int y, int width, int height);
// Reads the server's input and queues it as events (state mutex not held).
// Returns true when an input was handled.
bool poll();
// Waits until the server has sent something or the time is up (returns
// at once without a display).
void wait(double seconds);
}  // namespace display

}  // namespace platform::macos::detail
