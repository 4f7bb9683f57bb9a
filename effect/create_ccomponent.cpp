// The factory for hosts that load components directly. Compiled once into
// the effect library and linked as an object of its own into the plug-in,
// which exports it.
#include "huvola.h"

extern "C" kv1::icomponent_v1* create_ccomponent() {
    // Nothing may pass across C linkage into the host.
    try {
        return new kv1::huvola();
    } catch (...) {
        return nullptr;
    }
}
