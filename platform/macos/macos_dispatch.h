#pragma once
// A blocking parallel loop in place of the system's dispatch queue.
//
// `parallel_for(count, body)` calls body(i) once for every i in 0..count-1
// on a kept pool of worker threads and the calling thread, and returns only
// when every call has returned. Calls may nest: a body may start a loop of
// its own (the caller always works on its own loop, so it never waits for a
// thread that waits for it). When a body throws, no further indices are
// started, the calls already running finish, and the first exception is
// thrown again in the caller.

#include <cstddef>
#include <functional>

namespace platform::macos {

void parallel_for(size_t count, const std::function<void(size_t)>& body);

// Serial: every loop runs on the calling thread, in index order (for tests).
void set_parallel_for_serial(bool serial);
// Worker threads of the pool besides the caller.
int parallel_for_workers();

}  // namespace platform::macos
