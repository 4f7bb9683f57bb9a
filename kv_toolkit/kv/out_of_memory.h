#pragma once
// The message shown when Qt cannot allocate an image.

#include <functional>

namespace kv {

// Shows the critical box on the GUI thread; from any other thread the box is
// queued to the GUI thread and the caller goes on at once.
void show_out_of_memory_message(int width, int height);

// Replaces the box (tests, headless runs); an empty function restores it.
void set_out_of_memory_handler(std::function<void(int width, int height)> handler);

}  // namespace kv
