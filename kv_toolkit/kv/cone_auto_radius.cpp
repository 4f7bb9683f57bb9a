#include "kv/cone_auto_radius.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv {

namespace {

// Squared distance of two source colours, in single precision and summed in
// this order: the radius must come out the same as in the plug-in.
float squared_distance(const bgra<unsigned short>& x, const bgra<unsigned short>& y) {
    const float dr = static_cast<float>(int(x.r) - int(y.r));
    const float dg = static_cast<float>(int(x.g) - int(y.g));
    const float db = static_cast<float>(int(x.b) - int(y.b));
    return (dr * dr + dg * dg) + db * db;
}

}  // namespace

std::optional<bool> refresh_auto_radii(const std::vector<std::shared_ptr<hcl_lut_cone_item>>& points) {
    if (points.empty()) return std::nullopt;
    const bool all_automatic = std::all_of(points.begin(), points.end(), [](const auto& p) { return p->auto_radius; });

    for (const auto& point : points) {
        if (!point->auto_radius) continue;
        float q = std::numeric_limits<float>::max();
        for (const auto& other : points)
            if (other != point) q = std::min(q, squared_distance(point->color_original, other->color_original));
        const float root = std::sqrt(std::max(q, 1.0f));
        // Without a neighbour q stays at the largest float, whose root does
        // not fit an int: the point keeps the radius it has.
        if (root < 2147483648.0f) point->radius = static_cast<int>(root);
    }
    return all_automatic;
}

}  // namespace kv
