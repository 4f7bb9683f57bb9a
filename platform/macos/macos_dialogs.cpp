/*
 * Sends each alert and save panel to the first queued scripted answer, else to a drawn modal
 * window when a display is available, else to a fallback that decides without a person. Every
 * request is recorded in one shared state under its mutex before it is answered. A dialog_window
 * hosts a view in a window of its own: it passes each event to the view, redraws, and turns a
 * modal session until the caller's condition holds. The save panel runs in a loop, so a replace
 * question can open a nested alert window and hand its answer back. A path that is chosen becomes
 * the next panel's starting folder.
 */
#include "macos_dialogs.h"

#include "macos_dialog_views.h"
#include "macos_internal.h"
#include "macos_run_loop.h"

#include <cairo.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>

namespace platform::macos {

namespace {

// The answer queues are used front first, in the order they were pushed; every field is read and
// written only while holding the mutex.
struct dialog_state {
    std::mutex mutex;
    std::deque<bool> alert_answers;
    std::deque<std::optional<std::string>> save_answers;
    std::vector<alert_request> alerts;
    std::vector<save_panel_request> panels;
    std::string last_folder;  // where the drawn panel last saved
};

dialog_state& dialogs() {
    // Allocated once and never freed, so the state stays usable by calls made late in process
    // exit.
    static dialog_state* s = new dialog_state;
    return *s;
}

// A drawn dialog in a window of its own over `parent` (the key window when
// none is given), placed in the upper middle of the parent or of the main
// screen. While it lives, the input of every other window is dropped.
class dialog_window {
public:
    dialog_window(detail::dialog_view& view, const std::string& title, window_ref parent) : view(view) {
        if (!window_exists(parent)) parent = key_window();
        const std::vector<rect> list = screens();
        const int screen = window_exists(parent) ? window_screen(parent) : 0;
        const rect screen_frame = screen < int(list.size()) ? list[size_t(screen)] : rect{};
        const rect over = window_exists(parent) ? window_frame(parent) : screen_frame;
        const double w = view.width(), h = view.height();
        // Centred across the parent and a third of the way down. For example, a parent at x 100
        // with width 800 and a view 560 wide gives floor(100 + 120) = 220. The result is then made
        // relative to the screen's frame.
        const rect content{std::floor(over.x + (over.width - w) / 2) - screen_frame.x,
                           std::floor(over.y + std::max(0.0, (over.height - h) / 3)) - screen_frame.y, w, h};
        ref = window_create(content, style_titled | style_closable, backing_buffered, false, screen);
        window_set_title(ref, title);
        if (window_exists(parent)) window_add_child(parent, ref);
        // The destructor closes and releases the window itself, so closing must not free it first.
        window_set_released_when_closed(ref, false);
        // The sink captures this; the destructor clears it first, so no event reaches a view that
        // is gone.
        window_set_event_sink(ref, [this](const event& e) {
            this->view.handle(e);
            redraw();
        });
        redraw();
        window_make_key_and_order_front(ref);
        // Keeps the dialog that was modal before, so a nested question restores the panel as modal
        // when it ends.
        outer = detail::swap_modal_dialog(ref);
    }
    ~dialog_window() {
        window_set_event_sink(ref, {});
        detail::swap_modal_dialog(outer);
        window_close(ref);
        window_release(ref);
    }
    dialog_window(const dialog_window&) = delete;
    dialog_window& operator=(const dialog_window&) = delete;

    void redraw() {
        const backing_image image = window_backing_image(ref);
        // With no pixels there is nothing to draw into.
        if (!image.pixels) return;
        // Cairo draws straight into the window's backing pixels; the surface is flushed before the
        // window is.
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.pixels), CAIRO_FORMAT_ARGB32,
                                                image.width, image.height, image.stride);
        cairo_t* cr = cairo_create(surface);
        view.draw(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
        window_flush(ref, rect{0, 0, double(image.width), double(image.height)});
    }

    // Turns the loop in a modal session of the window until `done` says so.
    void run_until(const std::function<bool()>& done) {
        const modal_session session = begin_modal_session(ref);
        while (!done()) {
            run_modal_session(session);
            if (done()) break;
            // Closed some other way than by its own buttons: cancelled.
            if (!window_is_visible(ref)) {
                event close;
                close.kind = event_kind::close_request;
                view.handle(close);
                if (done()) break;
            }
            // Waits on the display connection for up to 10 ms, so the loop does not spin while
            // idle.
            detail::display::wait(0.01);
        }
        end_modal_session(session);
    }

    window_ref ref = nullptr;

private:
    detail::dialog_view& view;
    window_ref outer = nullptr;  // the dialog that was modal before this one
};

std::string start_folder(const save_panel_request& request) {
    if (!request.directory.empty()) return request.directory;
    {
        std::lock_guard<std::mutex> lock(dialogs().mutex);
        if (!dialogs().last_folder.empty()) return dialogs().last_folder;
    }
    char here[PATH_MAX];
    // If the working folder cannot be read, the panel starts at the root.
    return ::getcwd(here, sizeof here) ? std::string(here) : std::string("/");
}

bool drawn_alert(const alert_request& request) {
    detail::alert_view view = detail::make_alert(request);
    dialog_window window(view, request.title, nullptr);
    window.run_until([&] { return view.finished(); });
    // make_alert puts the alternate button left of OK, so OK is index 1 when there is an alternate
    // and index 0 otherwise.
    return view.chosen() == int(request.alternate.empty() ? 0 : 1);
}

std::optional<std::string> drawn_save_panel(const save_panel_request& request) {
    const bool german = detail::german_desktop();
    detail::save_panel_view view(request, start_folder(request), german);
    dialog_window window(view, request.title, request.parent);
    // Save can name an existing file more than once, so the panel resumes after each answer.
    for (;;) {
        window.run_until([&] { return view.finished() || view.replace_question(); });
        if (view.finished()) break;
        detail::alert_view question = detail::make_replace_question(*view.replace_question(), german);
        {
            // This scope closes the question and restores the panel as modal before the answer is
            // handed over and the panel is redrawn.
            dialog_window asked(question, request.title, window.ref);
            asked.run_until([&] { return question.finished(); });
        }
        // Index 0 of the question counts as replacing the file; any other index does not.
        view.answer_replace(question.chosen() == 0);
        window.redraw();
    }
    // A cancelled panel leaves the remembered folder unchanged.
    if (view.chosen()) {
        std::lock_guard<std::mutex> lock(dialogs().mutex);
        dialogs().last_folder = view.folder();
    }
    return view.chosen();
}

}  // namespace

bool run_alert(const alert_request& request) {
    std::optional<bool> scripted;
    {
        std::lock_guard<std::mutex> lock(dialogs().mutex);
        // The request is recorded even when no scripted answer is waiting.
        dialogs().alerts.push_back(request);
        if (!dialogs().alert_answers.empty()) {
            scripted = dialogs().alert_answers.front();
            dialogs().alert_answers.pop_front();
        }
    }
    const bool has_alternate = !request.alternate.empty();
    if (!scripted && detail::display::available()) return drawn_alert(request);
    if (!scripted) {
        std::cerr << "alert: " << request.title << ": " << request.text
                  << (has_alternate ? " [answered: " + request.alternate + "]" : std::string(" [answered: OK]"))
                  << std::endl;
        // Without a display, an alert with an alternate gets the alternate (false); otherwise it
        // gets OK (true).
        return !has_alternate;
    }
    // A scripted "alternate" on an alert that has only OK still counts as the default.
    return *scripted || !has_alternate;
}

void push_alert_answer(bool default_button) {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    dialogs().alert_answers.push_back(default_button);
}

std::vector<alert_request> shown_alerts() {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    return dialogs().alerts;
}

std::optional<std::string> run_save_panel(const save_panel_request& request) {
    std::optional<std::string> answer;
    bool scripted = false;
    {
        std::lock_guard<std::mutex> lock(dialogs().mutex);
        dialogs().panels.push_back(request);
        if (!dialogs().save_answers.empty()) {
            scripted = true;
            answer = dialogs().save_answers.front();
            dialogs().save_answers.pop_front();
        }
    }
    if (!scripted) return detail::display::available() ? drawn_save_panel(request) : std::nullopt;
    // A scripted empty string cancels, just as nothing does.
    if (!answer || answer->empty()) return std::nullopt;
    return detail::with_offered_extension(*answer, request);
}

void push_save_panel_answer(std::optional<std::string> path) {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    dialogs().save_answers.push_back(std::move(path));
}

std::vector<save_panel_request> shown_save_panels() {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    return dialogs().panels;
}

// last_folder survives the reset, so a later drawn panel still starts where the last save went.
void reset_dialogs() {
    std::lock_guard<std::mutex> lock(dialogs().mutex);
    dialogs().alert_answers.clear();
    dialogs().save_answers.clear();
    dialogs().alerts.clear();
    dialogs().panels.clear();
}

}  // namespace platform::macos
