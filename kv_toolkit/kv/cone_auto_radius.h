#pragma once
// The automatic radius: a point with auto_radius reaches exactly to the
// nearest other point, so neighbouring edits meet without overlapping.

#include "kv/cone_point.h"

#include <memory>
#include <optional>
#include <vector>

namespace kv {

// Sets the radius of every point with auto_radius to the distance from its
// source colour to the nearest other point's source colour (disabled points
// and points with a fixed radius count as neighbours), at least 1. A point
// without a neighbour keeps its radius. Only source colours take part, so
// the order of the points does not change the results.
//
// Returns whether every point has auto_radius, the state of the editor's
// all-points toggle; nothing when there are no points (the toggle then stays
// as it is).
std::optional<bool> refresh_auto_radii(const std::vector<std::shared_ptr<hcl_lut_cone_item>>& points);

}  // namespace kv
