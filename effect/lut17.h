#pragma once
// The effect's 17 x 17 x 17 LUT: node (r, g, b) at r * 289 + g * 17 + b,
// blue fastest; each node alpha, red, green, blue as floats on 0..1, node
// index n standing for n / 16.

#include <array>
#include <cstddef>

namespace kv1 {

struct lut17_node {
    float a, r, g, b;
};

constexpr int lut17_edge = 17;
constexpr int lut17_size = lut17_edge * lut17_edge * lut17_edge;

using lut17 = std::array<lut17_node, lut17_size>;
// One weight per node, in the LUT's order.
using lut17_mask = std::array<float, lut17_size>;

constexpr int lut17_index(int r, int g, int b) {
    return r * 289 + g * 17 + b;
}

// (1, r/16, g/16, b/16) for every node, as the skin-tone and global stages
// compute it.
void fill_identity(lut17& lut);

}  // namespace kv1
