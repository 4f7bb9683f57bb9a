#include "kv/widgets/gui_resources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE declares each collection's initialiser in the global
// namespace, so the calls live out here. The kit is a static library: without
// these calls the linker would drop the collections.
static void register_gui_collections() {
    Q_INIT_RESOURCE(gui);
    Q_INIT_RESOURCE(resources);
    Q_INIT_RESOURCE(toolkit_translations);
}

namespace kv {

void init_gui_resources() {
    static std::once_flag once;
    std::call_once(once, register_gui_collections);
}

}  // namespace kv
