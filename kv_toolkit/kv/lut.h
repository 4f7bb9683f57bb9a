#pragma once
// The 17 x 17 x 17 colour lookup table in which every LUT of the program is
// built, combined and applied, and the per-node weight masks that restrict a
// change to part of the colour cube.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace kv {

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

    static constexpr std::size_t index(int r, int g, int b) {
        return static_cast<std::size_t>(r * 289 + g * 17 + b);
    }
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

    friend bool operator==(const lut_rgba_17x17x17& x, const lut_rgba_17x17x17& y) {
        return x.nodes_ == y.nodes_;
    }
    friend bool operator!=(const lut_rgba_17x17x17& x, const lut_rgba_17x17x17& y) { return !(x == y); }

private:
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
