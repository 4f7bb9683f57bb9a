#pragma once
// Trilinear lookup of one colour in the effect's LUT.

#include "lut17.h"

#include <emmintrin.h>

namespace kv1 {

namespace lut_lookup_detail {

// 0 for NaN and anything not above 0 (-0 too), 1 from 1 up. Without
// branches: maxss answers its second operand when either is NaN or both
// are zeros, minss its second unless the first is below it.
inline float unit_clamp(float v) {
    const __m128 low = _mm_max_ss(_mm_set_ss(v), _mm_setzero_ps());
    return _mm_cvtss_f32(_mm_min_ss(low, _mm_set_ss(1.0f)));
}

struct cell {
    int r0, g0, b0, r1, g1, b1;
    float tr, tg, tb;
};

inline cell locate(float red, float green, float blue) {
    cell c;
    const float fr = unit_clamp(red) * 16.0f;
    const float fg = unit_clamp(green) * 16.0f;
    const float fb = unit_clamp(blue) * 16.0f;
    c.r0 = static_cast<int>(fr), c.g0 = static_cast<int>(fg), c.b0 = static_cast<int>(fb);
    c.r1 = (c.r0 < 15 ? c.r0 : 15) + 1, c.g1 = (c.g0 < 15 ? c.g0 : 15) + 1, c.b1 = (c.b0 < 15 ? c.b0 : 15) + 1;
    c.tr = fr - static_cast<float>(c.r0);
    c.tg = fg - static_cast<float>(c.g0);
    c.tb = fb - static_cast<float>(c.b0);
    return c;
}

// The scalar mix a + (b - a) * f on a node's four lanes at once: per lane
// the same three operations in the same order, so the same floats.
inline __m128 mix4(__m128 a, __m128 b, __m128 f) {
    return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
}

}  // namespace lut_lookup_detail

// red, green and blue are limited to 0..1 (NaN to 0) so that no input can
// index outside the LUT; the result's alpha is the LUT's interpolated alpha.
// A node's four lanes are interpolated together (SSE2), bit for bit the
// results of the scalar form below, which is kept to check that. Inline: it
// runs once per pixel of every frame.
__attribute__((always_inline)) inline lut17_node lookup_lut17(const lut17& lut, float red, float green, float blue) {
    using namespace lut_lookup_detail;
    static_assert(sizeof(lut17_node) == 4 * sizeof(float), "a node is four packed floats");
    const cell c = locate(red, green, blue);
    const float* base = &lut[0].a;
    auto node = [base](int r, int g, int b) { return _mm_loadu_ps(base + 4 * lut17_index(r, g, b)); };
    const __m128 tr = _mm_set1_ps(c.tr), tg = _mm_set1_ps(c.tg), tb = _mm_set1_ps(c.tb);
    const __m128 c00 = mix4(node(c.r0, c.g0, c.b0), node(c.r1, c.g0, c.b0), tr);
    const __m128 c10 = mix4(node(c.r0, c.g1, c.b0), node(c.r1, c.g1, c.b0), tr);
    const __m128 c01 = mix4(node(c.r0, c.g0, c.b1), node(c.r1, c.g0, c.b1), tr);
    const __m128 c11 = mix4(node(c.r0, c.g1, c.b1), node(c.r1, c.g1, c.b1), tr);
    const __m128 c0 = mix4(c00, c10, tg);
    const __m128 c1 = mix4(c01, c11, tg);
    lut17_node out;
    _mm_storeu_ps(&out.a, mix4(c0, c1, tb));
    return out;
}

lut17_node lookup_lut17_scalar(const lut17& lut, float red, float green, float blue);

}  // namespace kv1
