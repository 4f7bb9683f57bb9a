#pragma once
// The widget kit's images, fonts and translations live in Qt resource
// collections linked into the kit. They register once per process; every
// class that reads a resource path calls this first, as do main and the
// tests' shared main.

namespace kv {

void init_gui_resources();

}  // namespace kv
