#pragma once
// The editor's native window and the factory that makes it.

#include "kv_source/kv1_types.h"

#include <memory>
#include <string>

namespace kv1 {

class window {
public:
    window() = default;
    window(const window&) = delete;
    window& operator=(const window&) = delete;
    // As close(); a window the user already closed (hidden, still held) is
    // released too, so that it does not outlive its owner.
    ~window();

    // Hides, closes and releases a visible window; a hidden one is left alone.
    void close();
    bool is_open();
    // Begins a modal session for the window and centres it on its screen.
    void begin_modal();
    void end_modal();
    bool is_modal();
    // One turn of the editor loop: a step of the modal session (ended when it
    // answers stop or abort), a short sleep, then the run loops. Always true.
    bool pop_pending_messages();

    void* ns_window = nullptr;     // retained once while held
    void* content_view = nullptr;  // not retained
    void* modal_session = nullptr;
    int32_t reserved = -1;
};

class window_factory {
public:
    // The single factory, made on the first call and destroyed at process exit.
    static window_factory& get_instance(std::string icon_name);
    // How many factories live; the application is loaded when the first one is made.
    static int live_count();

    std::shared_ptr<window> create_window(rect size, std::string title, void* parent);

    window_factory(const window_factory&) = delete;
    window_factory& operator=(const window_factory&) = delete;
    ~window_factory();

private:
    window_factory();
};

}  // namespace kv1
