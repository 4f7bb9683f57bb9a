#pragma once
// The 17 x 17 x 17 colour lookup table in which every LUT of the program is
// built, combined and applied, and the per-node weight masks that restrict a
// change to part of the colour cube.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

namespace lut_lookup {

// Where one input channel falls in the lattice: the lower node's index, the
// fraction towards the next node (0..1) and whether it lies on a node.
struct axis {
    int cell;
    float f;
    bool on_node;
};

// 16-bit scale: from 63488 on the input moves up by one, so that the last
// cell, 4095 wide, ends exactly at its node (65535 -> 65536).
inline axis axis_16(int v) {
    if (v >= 63488) v = v >= 65536 ? 65536 : v + 1;
    if (v < 0) v = 0;
    if (v == 65536) return {15, 1.0f, true};
    return {v >> 12, static_cast<float>((v & 4095) * 16) * (1.0f / 65536.0f), (v & 4095) == 0};
}

// 8-bit scale: from 247 on (not 248) the input moves up by one, so 255
// reaches the last node and 16 * n meets node n.
inline axis axis_8(int v) {
    if (v >= 247) v = v >= 256 ? 256 : v + 1;
    if (v < 0) v = 0;
    if (v == 256) return {15, 1.0f, true};
    return {v >> 4, static_cast<float>(v & 15) * (1.0f / 16.0f), (v & 15) == 0};
}

// One interpolation step: the difference is exact in integers, the product
// single precision, rounded to the nearest integer with ties to even (the
// processor's default rounding) before it is added. Adding and taking away
// 1.5 * 2^23 rounds any |x| < 2^22 that way without a library call (the
// products here stay within 65535).
inline int32_t lerp(int32_t a, int32_t b, float f) {
    constexpr float shifter = 12582912.0f;
    const float x = static_cast<float>(b - a) * f;
    return a + static_cast<int32_t>((x + shifter) - shifter);
}

}  // namespace lut_lookup

// Four channels in memory order blue, green, red, alpha (the order of
// pixel_argb, at any channel width).
template <typename T>
struct bgra {
    T b = 0;
    T g = 0;
    T r = 0;
    T a = 0;

    friend bool operator==(const bgra& x, const bgra& y) {
        return x.b == y.b && x.g == y.g && x.r == y.r && x.a == y.a;
    }
    friend bool operator!=(const bgra& x, const bgra& y) { return !(x == y); }
};
static_assert(sizeof(bgra<unsigned short>) == 8, "a 16-bit node is four packed channels");

// Node (r, g, b), each index 0..16, lies at r * 289 + g * 17 + b: red is the
// slowest index, blue the fastest. Index n stands for the 16-bit channel
// value min(n * 4096, 65535), so the last lattice step is 4095 wide.
template <typename T>
class lut_rgba_17x17x17 {
public:
    using node = bgra<T>;
    static constexpr int edge = 17;
    static constexpr std::size_t node_count = 17 * 17 * 17;

    static constexpr std::size_t index(int r, int g, int b) { return static_cast<std::size_t>(r * 289 + g * 17 + b); }
    // The 16-bit channel value that lattice index n stands for.
    static constexpr int level(int n) { return std::min(n * 4096, 65535); }

    // Every channel 0, alpha too.
    lut_rgba_17x17x17() : nodes_{} {}

    // The identity: node (r, g, b) holds its own lattice colour, alpha 65535.
    // Every LUT fill and composition starts from it.
    static lut_rgba_17x17x17 identity() {
        lut_rgba_17x17x17 lut;
        lut.set_identity();
        return lut;
    }

    void set_identity() {
        for (int r = 0; r < edge; ++r)
            for (int g = 0; g < edge; ++g)
                for (int b = 0; b < edge; ++b) {
                    node& n = nodes_[index(r, g, b)];
                    n.b = static_cast<T>(level(b));
                    n.g = static_cast<T>(level(g));
                    n.r = static_cast<T>(level(r));
                    n.a = 65535;
                }
    }

    node* data() { return nodes_.data(); }
    const node* data() const { return nodes_.data(); }
    static constexpr std::size_t size() { return node_count; }

    node& operator[](std::size_t n) { return nodes_[n]; }
    const node& operator[](std::size_t n) const { return nodes_[n]; }
    // Bounds-checked: an index above 4912 throws std::out_of_range.
    node& at(std::size_t n) { return nodes_.at(n); }
    const node& at(std::size_t n) const { return nodes_.at(n); }
    node& at(int r, int g, int b) { return nodes_.at(index(r, g, b)); }
    const node& at(int r, int g, int b) const { return nodes_.at(index(r, g, b)); }

    // Trilinear lookup of a colour on the 16-bit scale (inputs outside
    // 0..65535 are clamped); the result is the four channels on that scale.
    // A colour on the lattice returns its node unchanged.
    node lookup_16bit(int r, int g, int b) const {
        return interpolate(lut_lookup::axis_16(r), lut_lookup::axis_16(g), lut_lookup::axis_16(b));
    }
    // The same for a colour on the 8-bit scale (0..255); the result is on
    // the 16-bit scale.
    node lookup_8bit(int r, int g, int b) const {
        return interpolate(lut_lookup::axis_8(r), lut_lookup::axis_8(g), lut_lookup::axis_8(b));
    }

    friend bool operator==(const lut_rgba_17x17x17& x, const lut_rgba_17x17x17& y) { return x.nodes_ == y.nodes_; }
    friend bool operator!=(const lut_rgba_17x17x17& x, const lut_rgba_17x17x17& y) { return !(x == y); }

private:
    // Blue first, then red, then green: the order fixes where the rounding
    // of each step falls, so every kernel that applies a LUT keeps it.
    node interpolate(const lut_lookup::axis& r, const lut_lookup::axis& g, const lut_lookup::axis& b) const {
        if (r.on_node && g.on_node && b.on_node) {
            const auto at = [](const lut_lookup::axis& a) { return a.f == 0.0f ? a.cell : a.cell + 1; };
            return nodes_[index(at(r), at(g), at(b))];
        }
        const node* c = nodes_.data() + index(r.cell, g.cell, b.cell);
        const auto channel = [c, &r, &g, &b](T node::*ch) {
            using lut_lookup::lerp;
            const int32_t q0 = lerp(lerp(c[0].*ch, c[1].*ch, b.f), lerp(c[289].*ch, c[290].*ch, b.f), r.f);
            const int32_t q1 = lerp(lerp(c[17].*ch, c[18].*ch, b.f), lerp(c[306].*ch, c[307].*ch, b.f), r.f);
            return static_cast<T>(lerp(q0, q1, g.f));
        };
        node out;
        out.b = channel(&node::b);
        out.g = channel(&node::g);
        out.r = channel(&node::r);
        out.a = channel(&node::a);
        return out;
    }

    std::array<node, node_count> nodes_;
};

// One float weight per node of an N^3 LUT, indexed like the nodes. at()
// checks the index (std::out_of_range with "array::at").
template <int N>
using lut_mask = std::array<float, static_cast<std::size_t>(N) * N * N>;

// How a mask value m becomes a weight: m itself, or 1 - m. The LUT routines
// that take a mode define what they do with any other value.
enum mask_mode : int {
    mask_direct = 0,
    mask_inverted = 1,
};

}  // namespace kv
