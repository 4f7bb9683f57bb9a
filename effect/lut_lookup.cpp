#include "lut_lookup.h"

namespace kv1 {

namespace {

// Written so that NaN fails both comparisons and becomes 0.
inline float unit_clamp(float v) {
    if (!(v > 0.0f)) return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

inline lut17_node mix(const lut17_node& a, const lut17_node& b, float f) {
    return {a.a + (b.a - a.a) * f, a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

}  // namespace

lut17_node lookup_lut17(const lut17& lut, float red, float green, float blue) {
    const float fr = unit_clamp(red) * 16.0f;
    const float fg = unit_clamp(green) * 16.0f;
    const float fb = unit_clamp(blue) * 16.0f;
    const int r0 = static_cast<int>(fr), g0 = static_cast<int>(fg), b0 = static_cast<int>(fb);
    const int r1 = (r0 < 15 ? r0 : 15) + 1, g1 = (g0 < 15 ? g0 : 15) + 1, b1 = (b0 < 15 ? b0 : 15) + 1;
    const float tr = fr - static_cast<float>(r0);
    const float tg = fg - static_cast<float>(g0);
    const float tb = fb - static_cast<float>(b0);

    const lut17_node c00 = mix(lut[lut17_index(r0, g0, b0)], lut[lut17_index(r1, g0, b0)], tr);
    const lut17_node c10 = mix(lut[lut17_index(r0, g1, b0)], lut[lut17_index(r1, g1, b0)], tr);
    const lut17_node c01 = mix(lut[lut17_index(r0, g0, b1)], lut[lut17_index(r1, g0, b1)], tr);
    const lut17_node c11 = mix(lut[lut17_index(r0, g1, b1)], lut[lut17_index(r1, g1, b1)], tr);
    const lut17_node c0 = mix(c00, c10, tg);
    const lut17_node c1 = mix(c01, c11, tg);
    return mix(c0, c1, tb);
}

}  // namespace kv1
