#pragma once
// The LUT from the cone points: each node moves toward the targets of the
// points whose source lies near it, weighted by the point's fall-off.

#include "lut17.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kv1 {

// One point as handed to the fill; colours on 0..65535. The fill rewrites
// radius (to the squared extent E), distance_scale (to 65535 / E) and
// fall_off (to the kind 0..2), so callers hand it a copy of their list.
struct cone_point_record {
    float source_argb[4];
    float target_argb[4];
    float radius;
    float distance_scale;
    int32_t fall_off;
};

constexpr int falloff_steps = 65536;
// Weights by kind (0 "Smooth", 1 "Steep", 2 "Strong") and by
// trunc(distance x 65535 / E).
using falloff_tables = std::array<std::array<float, falloff_steps>, 3>;

void fill_falloff_tables(falloff_tables& tables);

void fill_lut_from_points(lut17& lut, std::vector<cone_point_record>& points, const falloff_tables& tables);

}  // namespace kv1
