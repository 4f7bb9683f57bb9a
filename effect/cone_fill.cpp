/*
 * Builds a colour LUT from cone points: fill_falloff_tables must fill the three weight tables
 * first, then fill_lut_from_points rewrites each point's radius, scale and kind in place and walks
 * every node, adding each point's weighted shift from source to target. The result holds red,
 * green and blue on 0..1, with alpha 1.
 */
#include "cone_fill.h"

#include <algorithm>
#include <cmath>

namespace kv1 {

namespace {
// 65535 / 16: exact in single precision, so repeated addition stays exact.
constexpr float node_step = 4095.9375f;
// The single-precision value nearest 1 / 65535.
constexpr float inv_65535 = 1.5259022e-5f;
}  // namespace

void fill_falloff_tables(falloff_tables& tables) {
    for (int i = 0; i < falloff_steps; ++i) {
        // t runs from 0 at i = 0 to exactly 1 at i = 65535; Steep is 1 - sin^4(t pi / 2), and
        // Strong drops from 1 to 0 at t = 0.5.
        const float t = static_cast<float>(i) / 65535.0f;
        tables[0][i] = 1.0f - t;
        const float s = std::sin(t * 1.5707964f);
        tables[1][i] = 1.0f - ((s * s) * s) * s;
        tables[2][i] = t < 0.5f ? 1.0f : 0.0f;
    }
}

void fill_lut_from_points(lut17& lut, std::vector<cone_point_record>& points, const falloff_tables& tables) {
    for (cone_point_record& p : points) {
        // Radius 1 gives extent 2 and E = 4 (scale 16383.75); radius 256 gives extent 512 and E =
        // 262144. A second call on the same vector would clamp E back to 256.
        const float r = std::min(256.0f, std::max(1.0f, p.radius));
        const float extent = ((r - 1.0f) / 255.0f) * 510.0f + 2.0f;
        p.radius = extent * extent;
        p.distance_scale = 65535.0f / p.radius;
        p.fall_off = std::min(std::max(p.fall_off, 1), 3) - 1;
    }

    int n = 0;
    float nr = 0.0f;
    for (int i = 0; i < lut17_edge; ++i, nr += node_step) {
        float ng = 0.0f;
        for (int j = 0; j < lut17_edge; ++j, ng += node_step) {
            float nb = 0.0f;
            // n counts nodes with blue fastest, so a node's index is (i x edge + j) x edge + k.
            for (int k = 0; k < lut17_edge; ++k, nb += node_step, ++n) {
                float ar = nr, ag = ng, ab = nb;
                // Distances are taken from the unmoved node, so the points act
                // independently and their shifts add up.
                for (const cone_point_record& p : points) {
                    const float dr = nr - p.source_argb[1];
                    const float dg = ng - p.source_argb[2];
                    const float db = nb - p.source_argb[3];
                    const float d = std::sqrt(db * db + (dg * dg + dr * dr));
                    // The product can round a hair above 65535 at the extent.
                    const int index = std::min(static_cast<int>(std::min(p.radius, d) * p.distance_scale), 65535);
                    const float w = tables[p.fall_off][index];
                    ar += w * (p.target_argb[1] - p.source_argb[1]);
                    ag += w * (p.target_argb[2] - p.source_argb[2]);
                    ab += w * (p.target_argb[3] - p.source_argb[3]);
                }
                lut[n] = {1.0f, std::min(65535.0f, std::max(0.0f, ar)) * inv_65535,
                          std::min(65535.0f, std::max(0.0f, ag)) * inv_65535,
                          std::min(65535.0f, std::max(0.0f, ab)) * inv_65535};
            }
        }
    }
}

}  // namespace kv1
