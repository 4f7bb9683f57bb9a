// The controls of the selected point: pipettes, colour swatches, the hue,
// chroma and luminance faders and fields of both colours, radius and fall-off.
#include "kv/widgets/hcl_lut_cone.h"

#include "kv/cone_point.h"
#include "kv/hcl.h"

namespace kv {

void hcl_lut_cone::connect_controls() {}

void hcl_lut_cone::point_changed() {}

void hcl_lut_cone::remember_values(const hcl_lut_cone_item& point) {
    int h = 0, c = 0, l = 0;
    rgb_to_hcl(point.color_modified.r, point.color_modified.g, point.color_modified.b, h, c, l);
    target_hue = float(h / 1000);
    target_luminance = float(l / 1000);
    target_chroma = float(c / 1000);
    rgb_to_hcl(point.color_original.r, point.color_original.g, point.color_original.b, h, c, l);
    source_hue = float(h / 1000);
    source_luminance = float(l / 1000);
    source_chroma = float(c / 1000);
}

}  // namespace kv
