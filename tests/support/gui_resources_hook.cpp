// Linked (as an object, so the linker keeps it) into the test programs of the
// widget kit and the program: their resource collections are registered before
// main runs, as the program's own main does first thing. The shared main
// itself knows only Qt, so the other tests do not link the widget kit.
#include "kv/widgets/gui_resources.h"

namespace {

const bool registered = (kv::init_gui_resources(), true);

}  // namespace
