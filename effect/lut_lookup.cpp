/*
 * Holds the scalar reference for the trilinear LUT lookup: the same cell location as the SSE2
 * form, then the same seven mixes in the same order, so the two can be compared bit for bit.
 */
#include "lut_lookup.h"

namespace kv1 {

namespace {

inline lut17_node mix(const lut17_node& a, const lut17_node& b, float f) {
    return {a.a + (b.a - a.a) * f, a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

}  // namespace

// Blends the cell's four red edges, then along green, then along blue; e.g. red 1.0 gives fr 16,
// r0 16, r1 capped at 16 and tr 0, so the lookup stays inside the table.
lut17_node lookup_lut17_scalar(const lut17& lut, float red, float green, float blue) {
    const lut_lookup_detail::cell c = lut_lookup_detail::locate(red, green, blue);
    const lut17_node c00 = mix(lut[lut17_index(c.r0, c.g0, c.b0)], lut[lut17_index(c.r1, c.g0, c.b0)], c.tr);
    const lut17_node c10 = mix(lut[lut17_index(c.r0, c.g1, c.b0)], lut[lut17_index(c.r1, c.g1, c.b0)], c.tr);
    const lut17_node c01 = mix(lut[lut17_index(c.r0, c.g0, c.b1)], lut[lut17_index(c.r1, c.g0, c.b1)], c.tr);
    const lut17_node c11 = mix(lut[lut17_index(c.r0, c.g1, c.b1)], lut[lut17_index(c.r1, c.g1, c.b1)], c.tr);
    const lut17_node c0 = mix(c00, c10, c.tg);
    const lut17_node c1 = mix(c01, c11, c.tg);
    return mix(c0, c1, c.tb);
}

}  // namespace kv1
