// The LUT of the cone points. The model is additive and unchained: every node
// measures its distance to each point's source from its own lattice colour,
// never from where earlier points have moved it, and the shifts of all points
// that reach the node add up. The running colour is clamped only once, when
// it is stored.
//
// The precision of every step is part of the result: the distance is a
// double square root truncated to an integer, the curves and the moves are
// single precision truncated toward zero, and the steep curve's sine is taken
// in double. The plug-in builds its LUT to the same rules; a step in another
// precision would make the two disagree by a unit here and there.

#include "kv/cone_item.h"
#include "kv/global_storage.h"
#include "kv/image_threaded_process.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv {

namespace {

// The weight of a point at lattice distance d: 1 at its source, 0 at and
// beyond its radius m.
float falloff_weight(uint8_t falloff, int d, int m) {
    const int v = std::min(d, m);
    float a;
    if (falloff == hcl_lut_cone_item::falloff_strong) {
        a = v < m / 2 ? 0.0f : 1.0f;
    } else if (falloff == hcl_lut_cone_item::falloff_linear) {
        a = static_cast<float>(v) / static_cast<float>(m);
    } else {
        const float t = std::clamp(static_cast<float>(v) / static_cast<float>(m), 0.0f, 1.0f);
        const float s = static_cast<float>(std::sin(static_cast<double>(t) * M_PI * 0.5));
        a = s * s * s * s;
    }
    return 1.0f - std::clamp(a, 0.0f, 1.0f);
}

int trunc_to_int(float x) {
    return static_cast<int>(x);
}

unsigned short clamp_channel(int c) {
    return static_cast<unsigned short>(std::clamp(c, 0, 65535));
}

// The nodes of red slabs first_slab .. end_slab - 1; every node from its
// own lattice colour alone, so slabs may be filled side by side.
void fill_slabs(const std::vector<std::shared_ptr<hcl_lut_cone_item>>& points, bool skip_beyond_radius, bool final,
                lut_rgba_17x17x17<unsigned short>& lut, int first_slab, int end_slab) {
    using lut_type = lut_rgba_17x17x17<unsigned short>;
    for (int i = first_slab; i < end_slab; ++i) {
        const int r0 = lut_type::level(i);
        for (int j = 0; j < lut_type::edge; ++j) {
            const int g0 = lut_type::level(j);
            for (int k = 0; k < lut_type::edge; ++k) {
                const int b0 = lut_type::level(k);
                int r = r0, g = g0, b = b0;
                for (const auto& point : points) {
                    const hcl_lut_cone_item& p = *point;
                    if (p.disabled) continue;
                    const int m = p.radius >= 2 ? p.radius : 1;
                    const bgra<unsigned short>& src = p.color_original;
                    const int64_t dr = int64_t(src.r) - r0, dg = int64_t(src.g) - g0, db = int64_t(src.b) - b0;
                    const int64_t squared = dr * dr + dg * dg + db * db;
                    if (skip_beyond_radius && squared >= int64_t(m) * m) continue;
                    const int d = static_cast<int>(std::sqrt(static_cast<double>(squared)));
                    const float w = falloff_weight(p.falloff, d, m);
                    if (p.show_influence && !final) {
                        r = trunc_to_int(static_cast<float>(r) + 65536.0f * w);
                        g = trunc_to_int(static_cast<float>(g) - 65536.0f * w);
                        b = trunc_to_int(static_cast<float>(b) + 65536.0f * w);
                    } else {
                        const bgra<unsigned short>& tgt = p.color_modified;
                        r = trunc_to_int(static_cast<float>(int(tgt.r) - int(src.r)) * w + static_cast<float>(r));
                        g = trunc_to_int(static_cast<float>(int(tgt.g) - int(src.g)) * w + static_cast<float>(g));
                        b = trunc_to_int(static_cast<float>(int(tgt.b) - int(src.b)) * w + static_cast<float>(b));
                    }
                }
                lut_type::node& n = lut[lut_type::index(i, j, k)];
                n.b = clamp_channel(b);
                n.g = clamp_channel(g);
                n.r = clamp_channel(r);
                n.a = 65535;
            }
        }
    }
}

}  // namespace

void huvola::fill_lut(lut_rgba_17x17x17<unsigned short>& lut, bool final) const {
    using lut_type = lut_rgba_17x17x17<unsigned short>;
    // A point gives weight 0 to a node at or beyond its radius, and a move by
    // weight 0 leaves every running value below 2^24 as it is (the float
    // holds it exactly). With at most 255 enabled points, each moving a
    // channel by at most 65536, the running values stay below 2^24; such
    // pairs are then skipped before the square root and the sine, which keeps
    // the fill well inside a frame. The squared distance is below 2^34, so
    // the integer comparison decides exactly as the truncated root would.
    const auto enabled = std::count_if(points.begin(), points.end(), [](const auto& p) { return !p->disabled; });
    const bool skip_beyond_radius = enabled <= 255;
    // The red slabs on the workers once there are points enough to outweigh
    // waking them: a drag of one point among many refills the LUT at every
    // frame.
    const int stripes = enabled >= 16 ? std::min(worker_count(), lut_type::edge) : 1;
    auto* nodes = reinterpret_cast<unsigned char*>(lut.data());
    constexpr int64_t slab_bytes = int64_t(sizeof(lut_type::node)) * lut_type::edge * lut_type::edge;
    detail::run_range_pass(stripes, nodes, lut_type::edge, slab_bytes,
                           [&, nodes](unsigned char* begin, unsigned char* end) {
                               fill_slabs(points, skip_beyond_radius, final, lut, int((begin - nodes) / slab_bytes),
                                          int((end - nodes) / slab_bytes));
                           });
}

}  // namespace kv
