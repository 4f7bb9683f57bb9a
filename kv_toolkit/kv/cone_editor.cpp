#include "kv/cone_editor.h"

#include "kv/hcl.h"

namespace kv {

cone_editor::~cone_editor() = default;

void cone_editor::copy_values(const bgra<unsigned short>& target, const bgra<unsigned short>& source) {
    int h = 0, c = 0, l = 0;
    rgb_to_hcl(target.r, target.g, target.b, h, c, l);
    target_hue = float(h / 1000);
    target_chroma = float(c / 1000);
    target_luminance = float(l / 1000);
    rgb_to_hcl(source.r, source.g, source.b, h, c, l);
    source_hue = float(h / 1000);
    source_chroma = float(c / 1000);
    source_luminance = float(l / 1000);
}

}  // namespace kv
