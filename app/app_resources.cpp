#include "app_resources.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE declares a function of the global namespace, so it is
// called from here and not from inside a namespace.
static void register_collections() {
    Q_INIT_RESOURCE(huvola_data);
    Q_INIT_RESOURCE(huvola_translations);
    Q_INIT_RESOURCE(huvola_help);
}

void huvola_init_resources() {
    static std::once_flag once;
    std::call_once(once, register_collections);
}
