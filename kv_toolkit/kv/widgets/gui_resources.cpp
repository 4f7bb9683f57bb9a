#include "kv/widgets/gui_resources.h"

namespace kv {

void init_gui_resources() {
    // The collections are registered by the artwork build; until they are
    // linked in there is nothing to register.
}

}  // namespace kv
