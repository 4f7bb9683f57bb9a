/*
 * Converts a point's target and source colours to HCL and stores them in the editor's six values.
 */
#include "kv/cone_editor.h"

#include "kv/hcl.h"

namespace kv {

cone_editor::~cone_editor() = default;

void cone_editor::copy_values(const bgra<unsigned short>& target, const bgra<unsigned short>& source) {
    int h = 0, c = 0, l = 0;
    rgb_to_hcl(target.r, target.g, target.b, h, c, l);
    // Integer division truncates before the float conversion, so a hue of 123456 thousandths shows
    // as 123 degrees.
    value(cone_value::target_hue) = float(h / 1000);
    value(cone_value::target_chroma) = float(c / 1000);
    value(cone_value::target_luminance) = float(l / 1000);
    rgb_to_hcl(source.r, source.g, source.b, h, c, l);
    value(cone_value::source_hue) = float(h / 1000);
    value(cone_value::source_chroma) = float(c / 1000);
    value(cone_value::source_luminance) = float(l / 1000);
}

}  // namespace kv
