#pragma once
// The run loop, modal sessions, timers and sleep.
//
// Nothing here blocks for long: a run-loop turn waits a few milliseconds at
// most for something to do, so an editor loop that polls never hangs a test.
// Sleep can be made instant; the clock that timers follow then advances by
// the time slept, so timers still fire in the order and at the turns they
// would have. A test can hook every turn to act inside a modal loop (press a
// key, stop the session, close the window).

#include "macos_window.h"

#include <cstdint>
#include <functional>

namespace platform::macos {

// Answers of a modal-session run.
constexpr long modal_response_stop = -1000;
constexpr long modal_response_abort = -1001;
constexpr long modal_response_continue = -1002;

struct modal_session_tag;
using modal_session = modal_session_tag*;

// A modal session for the window; null for no window. Sessions nest; only the
// innermost one answers stop and abort.
modal_session begin_modal_session(window_ref window);
// One step of the session: runs the turn hook, delivers pending events and
// fires due timers, without waiting. Answers modal_response_stop or
// modal_response_abort once after `stop_modal` or `abort_modal`, else
// modal_response_continue; an ended or unknown session answers abort.
long run_modal_session(modal_session session);
void end_modal_session(modal_session session);
// The next run of the innermost session answers stop (abort). Any thread.
void stop_modal();
void abort_modal();
int modal_session_count();

// One turn of the run loop: runs the turn hook, delivers pending events,
// fires due timers and handles the display's input; when none of that had
// anything to do, waits up to `max_wait_seconds` (at most 0.005) for a
// posted event. Returns true when something was handled.
bool run_loop_turn(double max_wait_seconds = 0.005);

// Called at the start of every run-loop turn and modal-session run, on the
// thread that turns the loop; an empty function removes it.
void set_run_loop_hook(std::function<void()> hook);

// Sleeps (or, with instant sleep on, only advances the clock).
void sleep_seconds(double seconds);
void set_instant_sleep(bool instant);
bool instant_sleep();
// Seconds on a monotonic clock. While sleep is instant the clock stands
// still and moves only by the sleeps, so timers fire at the same turns on a
// slow machine as on a fast one.
double now_seconds();

// Repeating timers that run on the thread turning the loop, first after one
// interval. Returns an id > 0; removing an unknown id does nothing.
uint64_t add_timer(double interval_seconds, std::function<void()> callback);
void remove_timer(uint64_t id);
int timer_count();

}  // namespace platform::macos
