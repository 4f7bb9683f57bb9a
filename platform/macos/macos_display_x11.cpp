// The X11 twin of each window. This build has no display support yet: every
// window is headless.
#include "macos_internal.h"

namespace platform::macos::detail::display {

bool available() { return false; }
bool root_size(int&, int&) { return false; }
void show(window_record&) {}
void hide(window_record&) {}
void destroy(window_record&) {}
void set_title(window_record&) {}
void put_image(window_record&, int, int, int, int) {}
bool poll() { return false; }

}  // namespace platform::macos::detail::display
