// Writes the effect's registration resource: the properties a video host
// reads from a plug-in bundle before it loads the plug-in's code. The layout
// is described in the README ("The plug-in bundle").
//
//   make_registration OUT
#include "kv_source/kv1_registration.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string hex32(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_registration OUT\n");
        return 2;
    }
    namespace r = kv1::registration;
    std::string text = "effect-registration 1\n";
    text += "# Written by the build; global setup reports the same version and flags.\n";
    text += "kind effect\n";
    text += std::string("name ") + r::effect_name + "\n";
    text += std::string("category ") + r::category + "\n";
    text += std::string("entry ") + fxhost_platform_name + " " + r::entry_point + "\n";
    text += "version " + hex32(r::packed_version(r::version)) + "\n";
    text += "flags " + hex32(uint32_t(r::out_flags)) + "\n";
    text += "flags2 " + hex32(uint32_t(r::out_flags2)) + "\n";
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "make_registration: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
