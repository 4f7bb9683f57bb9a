/*
 * Drives the library's event loop: each turn or modal-session step runs the installed hook,
 * delivers queued events, polls the X11 display, delivers again, and fires due timers. The hook,
 * the timers, the stack of modal sessions and the pending stop or abort answer sit behind one
 * mutex. That mutex is released before any hook or timer callback runs, so callbacks may add or
 * remove timers, change the hook or end sessions. A separate clock state feeds now_seconds, which
 * schedules timers; with instant sleep that clock moves only when sleep_seconds is called.
 */
#include "macos_run_loop.h"

#include "macos_internal.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace platform::macos {

namespace {

struct loop_state {
    std::mutex mutex;
    // Held by shared_ptr so run_hook can copy it under the lock and call it unlocked; a hook
    // replaced during its own call stays alive until it returns.
    std::shared_ptr<std::function<void()>> hook;
    struct timer {
        double interval = 0;
        double due = 0;
        // Shared for the same reason: a pass of fire_timers keeps each due callback alive even if
        // the timer is removed meanwhile.
        std::shared_ptr<std::function<void()>> callback;
    };
    std::map<uint64_t, timer> timers;
    uint64_t next_timer = 1;
    // Sessions in the order begun; the last is the innermost.
    std::vector<uint64_t> sessions;
    uint64_t next_session = 1;
    long pending_answer = 0;  // 0, or the stop/abort answer for the innermost session
};

loop_state& loop() {
    // Allocated once and never freed, so the loop stays usable during static destruction.
    static loop_state* s = new loop_state;
    return *s;
}

// With instant sleep on, the loop's clock stands still but for the sleeps,
// so timers fire at the same turns however slow the machine is. Switching it
// off goes back to the real clock without letting the time run backwards.
struct clock_state {
    std::mutex mutex;
    bool instant = false;
    double frozen = 0;  // the virtual time while instant
    // Grows so that switching instant sleep off never moves now_seconds backwards.
    double offset = 0;  // added to the real clock while not instant
};

clock_state& clock() {
    static clock_state* c = new clock_state;
    return *c;
}

double real_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void run_hook() {
    std::shared_ptr<std::function<void()>> hook;
    {
        std::lock_guard<std::mutex> lock(loop().mutex);
        hook = loop().hook;
    }
    // Called outside the lock, so the hook may itself call set_run_loop_hook, add_timer or
    // stop_modal without deadlocking.
    if (hook && *hook) (*hook)();
}

// Fires each timer whose time has come once; a timer that fell behind by
// several intervals fires once and is rescheduled from now.
bool fire_timers() {
    const double now = now_seconds();
    std::vector<std::pair<uint64_t, std::shared_ptr<std::function<void()>>>> due;
    {
        std::lock_guard<std::mutex> lock(loop().mutex);
        for (auto& [id, t] : loop().timers)
            if (t.due <= now) {
                due.emplace_back(id, t.callback);
                // Example: interval 1, due 10, now 13.5 gives due max(11, 13.5) = 13.5, so one
                // firing, not four; an interval of 0 fires on every pass.
                t.due = std::max(t.due + t.interval, now);
            }
    }
    for (auto& [id, callback] : due) {
        {
            // A callback run earlier in this pass may have removed this timer.
            std::lock_guard<std::mutex> lock(loop().mutex);
            if (!loop().timers.count(id)) continue;
        }
        (*callback)();
    }
    // True when any timer was due, even if a removed one was skipped.
    return !due.empty();
}

}  // namespace

modal_session begin_modal_session(window_ref window) {
    if (!window_exists(window)) return nullptr;
    std::lock_guard<std::mutex> lock(loop().mutex);
    const uint64_t id = loop().next_session++;
    loop().sessions.push_back(id);
    // Clears an answer left for an outer session, so the new innermost session does not inherit
    // it.
    loop().pending_answer = 0;
    return detail::ref_of<modal_session_tag>(id);
}

long run_modal_session(modal_session session) {
    const uint64_t id = detail::id_of(session);
    {
        std::lock_guard<std::mutex> lock(loop().mutex);
        auto& list = loop().sessions;
        // An ended or never-begun session answers abort at once, without running the turn.
        if (std::find(list.begin(), list.end(), id) == list.end()) return modal_response_abort;
    }
    run_hook();
    deliver_pending_events();
    detail::display::poll();
    // Delivers a second time so input that display::poll queued is handled in the same step.
    deliver_pending_events();
    fire_timers();
    std::lock_guard<std::mutex> lock(loop().mutex);
    auto& list = loop().sessions;
    // Only the innermost session consumes the answer; outer sessions keep answering continue while
    // it waits.
    if (!list.empty() && list.back() == id && loop().pending_answer != 0) {
        const long answer = loop().pending_answer;
        loop().pending_answer = 0;
        return answer;
    }
    return modal_response_continue;
}

void end_modal_session(modal_session session) {
    std::lock_guard<std::mutex> lock(loop().mutex);
    auto& list = loop().sessions;
    // Removes the id wherever it is; an unknown session changes nothing. A pending answer is kept,
    // so the session that is now innermost receives it.
    list.erase(std::remove(list.begin(), list.end(), detail::id_of(session)), list.end());
}

void stop_modal() {
    std::lock_guard<std::mutex> lock(loop().mutex);
    if (!loop().sessions.empty()) loop().pending_answer = modal_response_stop;
}

void abort_modal() {
    std::lock_guard<std::mutex> lock(loop().mutex);
    if (!loop().sessions.empty()) loop().pending_answer = modal_response_abort;
}

int modal_session_count() {
    std::lock_guard<std::mutex> lock(loop().mutex);
    return int(loop().sessions.size());
}

bool run_loop_turn(double max_wait_seconds) {
    run_hook();
    bool handled = deliver_pending_events() > 0;
    handled = detail::display::poll() || handled;
    handled = deliver_pending_events() > 0 || handled;
    handled = fire_timers() || handled;
    if (handled) return true;
    // Example: 1.0 waits 0.005 s, a negative value gives 0 and no wait.
    const double wait = std::clamp(max_wait_seconds, 0.0, 0.005);
    // With instant sleep a turn never waits in real time.
    if (wait > 0 && !instant_sleep()) {
        detail::state& s = detail::shared();
        std::unique_lock<std::mutex> lock(s.mutex);
        // The predicate ends the wait early once an event is queued and ignores spurious wakeups.
        s.posted.wait_for(lock, std::chrono::duration<double>(wait), [&] { return !s.queue.empty(); });
    }
    return deliver_pending_events() > 0;
}

void set_run_loop_hook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(loop().mutex);
    loop().hook = hook ? std::make_shared<std::function<void()>>(std::move(hook)) : nullptr;
}

void sleep_seconds(double seconds) {
    // Zero, negative and NaN durations return at once.
    if (!(seconds > 0)) return;
    {
        std::lock_guard<std::mutex> lock(clock().mutex);
        if (clock().instant) {
            // Only the virtual clock advances; the thread does not sleep.
            clock().frozen += seconds;
            return;
        }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void set_instant_sleep(bool on) {
    std::lock_guard<std::mutex> lock(clock().mutex);
    clock_state& c = clock();
    if (on == c.instant) return;
    const double real = real_seconds();
    if (on)
        c.frozen = real + c.offset;
    else
        c.offset = std::max(c.offset, c.frozen - real);
    c.instant = on;
}

bool instant_sleep() {
    std::lock_guard<std::mutex> lock(clock().mutex);
    return clock().instant;
}

double now_seconds() {
    std::lock_guard<std::mutex> lock(clock().mutex);
    return clock().instant ? clock().frozen : real_seconds() + clock().offset;
}

uint64_t add_timer(double interval_seconds, std::function<void()> callback) {
    if (!callback) return 0;
    // A negative interval becomes 0, so the timer fires on every turn.
    const double interval = std::max(interval_seconds, 0.0);
    const double due = now_seconds() + interval;
    std::lock_guard<std::mutex> lock(loop().mutex);
    const uint64_t id = loop().next_timer++;
    loop().timers[id] = {interval, due, std::make_shared<std::function<void()>>(std::move(callback))};
    return id;
}

void remove_timer(uint64_t id) {
    std::lock_guard<std::mutex> lock(loop().mutex);
    loop().timers.erase(id);
}

int timer_count() {
    std::lock_guard<std::mutex> lock(loop().mutex);
    return int(loop().timers.size());
}

}  // namespace platform::macos
