#pragma once
// Generator of the skin-tone data: the two skin-tone masks of the 17^3 LUT
// and the two built-in hue LUTs ("sonnenbrand" moves skin toward red,
// "gelbsucht" toward yellow).
//
// Every table is computed here from one rule and written out by the
// skin_tables program; the outputs are committed, and a test regenerates them
// and compares the bytes. Each deliverable gets its copies from the same
// integer tables below (mask values k for k / 255, hue LUT green levels on
// the 3DL scale), so copies for any program can be compared byte for byte.
//
// The rule, in words
// ------------------
// Every lattice node (r, g, b) stands for the 16-bit colour
// min(i * 4096, 65535) per channel; its hue, chroma and luminance come from
// kv::rgb_to_hcl, so band and chroma tests agree with the program's own maths.
//
// A mask value says how far a colour is from skin (0 skin, 1 far). Two
// judgements make it:
//   skin   how skin-like the colour's hue and saturation are (0..1):
//          (1 - H) * (1 - S), where
//          H  is 0 inside the skin hue interval, which runs from about 340
//             degrees through red to about 40 degrees (its edges move with
//             chroma and luminance), and rises with a smoothstep beyond it;
//             the hue distance counts less near grey (times chroma^power),
//             where the lattice is coarse in hue;
//          S  says that strongly saturated reds and pinks are not skin: the
//             chroma above which a hue is too saturated is a smooth curve
//             over hue, lowest around 340 degrees and beyond full chroma from
//             about 20 degrees on, so saturated oranges stay skin;
//   grey   near-grey colours are never fully one or the other: at chroma 0 the
//          value is the table's grey-axis level (mostly 223 / 255).
// A skin colour falls from the grey level to 0 as its chroma grows to
// skin_chroma (18750); a far colour rises from the grey level to 1 between
// far_low and far_high (about 0.31 and 0.39, a little earlier for light
// colours); a colour in between mixes the two by its skin-ness.
// The extreme table uses its own grey-axis levels near grey and reaches 1
// a little later, so it counts more low-chroma colour as skin; at chroma 0.4
// and above both tables are identical.
//
// Calibration on top of the rule, all deterministic:
//   1. Telling nodes (whole rows of the lattice, the grey axis, the corners)
//      take their fixed values; their difference to the rule is spread to
//      neighbours within 2.5 lattice steps with a weight falling off as
//      (1 - d / 2.5)^2, so they sit smoothly in the field.
//   2. A hue gain, a smooth periodic curve through one value per 10-degree
//      band, scales the values of chromatic nodes so that the mean of every
//      band at chroma >= 40000 has its stated value.
//   3. Counts: exactly 643 zeros (shared by both tables), 2087 (plain) and
//      2038 (extreme) ones, 540 differing nodes (421 lower, 119 higher in the
//      extreme table). The rule already lands within a few nodes of these;
//      the remaining nodes are taken by rank of their unrounded value, so
//      no node moves by more than about one step of 1 / 255.
//
// Hue LUTs: only green changes. Its shift in 8-bit steps is
//     round(curve(L) + bonus * skin^4 - penalty * chroma^2)
// where L and chroma are the node's, skin = 1 - plain mask, curve(L) rises
// linearly from the blacks to light skin and bends down toward white, bonus
// adds a little on skin, and penalty spares saturated colours. The shift is
// at least one step wherever green can move, and at most 25 steps (red) and
// 42 steps (yellow); the largest shifts lie on light skin tones.
//
// The constants were fitted offline to the telling values and the stated
// counts; the tests check every stated property against the output.

#include "kv/hcl.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

namespace skin_tables {

constexpr int edge = 17;
constexpr int node_count = edge * edge * edge;

constexpr int node_index(int r, int g, int b) {
    return r * 289 + g * 17 + b;
}

// One lattice node with its colour in the program's HCL model.
struct lattice_node {
    int r = 0, g = 0, b = 0;
    int h = 0, c = 0, l = 0;  // kv::rgb_to_hcl, 16-bit form
    double hue = 0;           // degrees, -180 < hue <= 180, red at 0
    double chroma = 0;        // 0..1
    double lum = 0;           // 0..1
};

inline int lattice_level(int i) {
    return std::min(i * 4096, 65535);
}

inline const std::vector<lattice_node>& lattice() {
    static const std::vector<lattice_node> nodes = [] {
        std::vector<lattice_node> v;
        v.reserve(node_count);
        for (int r = 0; r < edge; ++r)
            for (int g = 0; g < edge; ++g)
                for (int b = 0; b < edge; ++b) {
                    lattice_node n;
                    n.r = r, n.g = g, n.b = b;
                    kv::rgb_to_hcl(static_cast<unsigned short>(lattice_level(r)),
                                   static_cast<unsigned short>(lattice_level(g)),
                                   static_cast<unsigned short>(lattice_level(b)), n.h, n.c, n.l);
                    n.hue = n.h / 1000.0;
                    if (n.hue > 180) n.hue -= 360;
                    n.chroma = n.c / 100000.0;
                    n.lum = n.l / 100000.0;
                    v.push_back(n);
                }
        return v;
    }();
    return nodes;
}

// ---------------------------------------------------------------------------
// Stated data: telling values and aggregate properties
// ---------------------------------------------------------------------------

// The grey axis (r = g = b = n) of both masks.
constexpr int grey_plain[17] = {227, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 223, 249};
constexpr int grey_extreme[17] = {240, 231, 205, 187, 188, 189, 188, 191, 200, 221, 236, 237, 237, 238, 238, 239, 251};

// A node whose value is given, for the plain and the extreme mask.
struct telling_mask_value {
    int r, g, b;
    int plain, extreme;
};

inline std::vector<telling_mask_value> telling_mask_values() {
    static const int row_16_0_plain[17] = {132, 116, 88, 54, 29, 20, 10, 2, 0, 0, 0, 0, 0, 2, 22, 88, 171};
    static const int row_16_0_extreme[17] = {138, 126, 91, 54, 29, 20, 10, 2, 0, 0, 0, 0, 0, 2, 22, 88, 171};
    static const int row_16_8[17] = {175, 162, 133, 92, 48, 15, 1, 0, 0, 0, 0, 0, 0, 0, 5, 30, 75};
    static const int row_12_4[17] = {5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 2, 21, 75, 154, 218, 247, 254};
    static const int row_8_2[17] = {0, 0, 0, 0, 0, 0, 1, 13, 57, 135, 207, 244, 253, 255, 255, 255, 255};
    std::vector<telling_mask_value> v;
    auto add = [&v](int r, int g, int b, int p, int e) {
        for (const auto& x : v)
            if (x.r == r && x.g == g && x.b == b) return;
        v.push_back({r, g, b, p, e});
    };
    for (int g = 0; g < 17; ++g) {
        add(16, g, 0, row_16_0_plain[g], row_16_0_extreme[g]);
        add(16, g, 8, row_16_8[g], row_16_8[g]);
        add(12, g, 4, row_12_4[g], row_12_4[g]);
        add(8, g, 2, row_8_2[g], row_8_2[g]);
        add(g, g, g, grey_plain[g], grey_extreme[g]);
    }
    add(0, 16, 0, 255, 255);   // green
    add(0, 0, 16, 255, 255);   // blue
    add(0, 16, 16, 255, 255);  // cyan
    add(16, 0, 16, 255, 255);  // magenta
    add(3, 0, 0, 0, 0);        // a dark red: skin reaches down into the shadows
    add(14, 10, 8, 0, 0);
    add(12, 8, 6, 0, 0);
    add(10, 6, 4, 0, 0);
    return v;
}

// Mean k over the nodes of chroma >= 40000 in each 10-degree hue band;
// bands 80..310 degrees lie anywhere in [250, 255] (marked -1).
inline const std::array<int, 36>& band_means() {
    static const std::array<int, 36> m = {14, 3,  1,  0,  2,  32, 132, 228, -1, -1, -1, -1, -1, -1,  -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1,  -1,  -1, -1, -1, -1, -1, 208, 91, 35, 26, 25};
    return m;
}

constexpr int zero_count = 643;
constexpr int plain_one_count = 2087;
constexpr int extreme_one_count = 2038;
constexpr int extreme_lower_count = 421;
constexpr int extreme_higher_count = 119;

// ---------------------------------------------------------------------------
// The mask rule
// ---------------------------------------------------------------------------

struct mask_rule {
    // Skin hue interval: edges in degrees, moving with (chroma - 0.5) and (lum - 0.5).
    double red_edge = -18.75, red_edge_chroma = -18.50, red_edge_lum = -0.9393;
    double yellow_edge = 40.12, yellow_edge_chroma = 8.198, yellow_edge_lum = -0.8614;
    // Width of the hue ramps in degrees at full chroma; at chroma c the
    // distance counts c^power times as much, so the ramps widen toward grey.
    double red_width = 26.79, yellow_width = 30.27;
    double red_power = 0.6534, yellow_power = 0.7289;
    // Saturation limit over hue: values at -60, -40, ..., 60 degrees
    // (Catmull-Rom between them, constant beyond), lowered for light colours.
    std::array<double, 7> saturation_limit = {0.103, 0.7308, 0.6875, 0.6917, 0.7983, 0.9000, 0.733};
    double saturation_lum = -0.3163, saturation_width = 0.5374;
    // Chroma from which a skin hue is fully skin.
    double skin_chroma = 0.1875;
    // Chroma range over which a far hue rises from the grey level to 1; the
    // upper end moves with (lum - 0.5), so light colours get there first.
    double far_low = 0.3076, far_high = 0.3915, far_lum = -0.04493;
    double extreme_far_low = 0.3391, extreme_far_high = 0.3891;
    // The extreme table's own grey-axis levels hold up to this chroma.
    double extreme_grey_chroma = 0.1480;
};

inline double smoothstep01(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// Catmull-Rom through equally spaced values; clamped at both ends.
template <std::size_t N>
double catmull_rom(const std::array<double, N>& k, double x) {
    if (x <= 0) return k[0];
    if (x >= N - 1) return k[N - 1];
    const int i = static_cast<int>(x);
    const double t = x - i;
    const double p0 = k[std::max(0, i - 1)], p1 = k[i], p2 = k[i + 1], p3 = k[std::min<int>(N - 1, i + 2)];
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

// Linear between the points, over the 17 grey-axis values.
inline double grey_level(const int (&levels)[17], double lum) {
    const double x = lum * 16;
    const int i = std::min(15, static_cast<int>(x));
    const double t = x - i;
    return (levels[i] * (1 - t) + levels[i + 1] * t) / 255.0;
}

struct rule_terms {
    double skin = 0;       // skin-ness of the hue and the saturation, 0..1
    double skin_ramp = 0;  // 0 at grey, 1 from skin_chroma on
    double far_ramp = 0;   // 0 at far_low, 1 from far_high on
    double extreme_far_ramp = 0;
    double extreme_grey = 0;  // share of the extreme grey levels, 1 at grey
    double margin = 0;        // how deep inside the skin region (<= 0 outside)
};

inline rule_terms evaluate_rule(const mask_rule& p, const lattice_node& n) {
    rule_terms t;
    const double red = p.red_edge + p.red_edge_chroma * (n.chroma - 0.5) + p.red_edge_lum * (n.lum - 0.5);
    const double yellow = p.yellow_edge + p.yellow_edge_chroma * (n.chroma - 0.5) + p.yellow_edge_lum * (n.lum - 0.5);
    const double span = std::fmod(yellow - red + 720, 360.0);
    const double pos = std::fmod(n.hue - red + 720, 360.0);
    double hue = 0, hue_margin;
    if (pos > span) {
        const double below_red = 360 - pos, above_yellow = pos - span;
        hue = smoothstep01(std::min(below_red * std::pow(n.chroma, p.red_power) / p.red_width,
                                    above_yellow * std::pow(n.chroma, p.yellow_power) / p.yellow_width));
        hue_margin = -std::min(below_red, above_yellow);
    } else {
        hue_margin = std::min(pos, span - pos);
    }
    const double limit = catmull_rom(p.saturation_limit, (n.hue + 60) / 20) + p.saturation_lum * (n.lum - 0.5);
    const double saturation = smoothstep01((n.chroma - limit) / p.saturation_width);
    t.skin = (1 - hue) * (1 - saturation);
    t.skin_ramp = std::min(1.0, n.chroma / p.skin_chroma);  // linear: the lattice is coarse near grey
    const double shift = p.far_lum * (n.lum - 0.5);
    t.far_ramp = smoothstep01((n.chroma - p.far_low) / (p.far_high + shift - p.far_low));
    t.extreme_far_ramp =
        smoothstep01((n.chroma - p.extreme_far_low) / (p.extreme_far_high + shift - p.extreme_far_low));
    t.extreme_grey = 1 - smoothstep01(n.chroma / p.extreme_grey_chroma);
    t.margin = std::min({hue_margin / 90.0, limit - n.chroma, n.chroma - p.skin_chroma});
    return t;
}

// 0..255, unrounded: a skin colour falls from the grey level to 0 as chroma
// grows, a far colour rises from it to 1, and the rest lies in between.
inline double rule_value(const rule_terms& t, double far_ramp, double grey) {
    const double skin_value = grey * (1 - t.skin_ramp);
    const double far_value = grey + (1 - grey) * far_ramp;
    return 255 * (t.skin * skin_value + (1 - t.skin) * far_value);
}

// ---------------------------------------------------------------------------
// Calibration
// ---------------------------------------------------------------------------

struct mask_tables {
    std::array<uint8_t, node_count> plain{};
    std::array<uint8_t, node_count> extreme{};
};

struct mask_build_report {
    int gain_iterations = 0;
    int zero_moves = 0, plain_one_moves = 0, difference_moves = 0;
    double largest_rounding = 0;  // largest |final - unrounded| of a free node
    // Counts before the last step, as the rule and the gain left them.
    int natural_zeros = 0, natural_high_ones = 0, natural_low_ones = 0;
    int natural_lower = 0, natural_higher = 0;
    std::array<double, 36> gains{};
};

namespace detail {

constexpr double blend_radius = 2.5;

// Value of the pins' residuals spread to the neighbourhood (see step 1).
inline std::vector<double> blend_pins(const std::vector<double>& raw, const std::vector<int>& pin_index,
                                      const std::vector<int>& pin_value) {
    const auto& nodes = lattice();
    std::vector<double> out(raw);
    std::vector<double> residual(pin_index.size());
    for (std::size_t q = 0; q < pin_index.size(); ++q) residual[q] = pin_value[q] - raw[pin_index[q]];
    for (int i = 0; i < node_count; ++i) {
        double sum_w = 0, sum_wr = 0, max_w = 0;
        for (std::size_t q = 0; q < pin_index.size(); ++q) {
            const lattice_node& a = nodes[i];
            const lattice_node& b = nodes[pin_index[q]];
            const double d =
                std::sqrt(double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
            if (d >= blend_radius) continue;
            const double w = (1 - d / blend_radius) * (1 - d / blend_radius);
            sum_w += w;
            sum_wr += w * residual[q];
            max_w = std::max(max_w, w);
        }
        if (sum_w > 0) out[i] += max_w * sum_wr / sum_w;
    }
    return out;
}

// Smooth periodic curve through the 36 band gains, at band centres 5, 15, ... degrees.
inline double band_gain(const std::array<double, 36>& gains, double hue) {
    double x = (hue < 0 ? hue + 360 : hue) / 10 - 0.5;
    int i = static_cast<int>(std::floor(x));
    const double t = x - i;
    auto at = [&gains](int k) { return gains[static_cast<std::size_t>(((k % 36) + 36) % 36)]; };
    const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    return 0.5 * ((2 * p1) + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                  (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

// The gain acts on chromatic nodes only, fully from chroma 0.4 on.
inline double gain_weight(double chroma) {
    return smoothstep01((chroma - 0.2) / 0.2);
}

inline int round_value(double v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Brings the number of nodes at `level` (0 or 255) among the nodes in
// `scope` to exactly `target`: nodes leave the level (to the next step) or
// join it in order of how close their unrounded value lies to it; ties go by
// depth inside the skin region, then by index. Returns the number of moves.
inline int force_count(std::vector<int>& k, const std::vector<double>& v, const std::vector<double>& margin,
                       const std::vector<bool>& scope, int level, int target) {
    const int step = level == 0 ? 1 : -1;
    int have = 0;
    for (int i = 0; i < node_count; ++i) have += scope[i] && k[i] == level;
    std::vector<int> order(node_count);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double da = std::fabs(v[a] - level), db = std::fabs(v[b] - level);
        if (da != db) return da < db;
        return margin[a] > margin[b];
    });
    int moves = 0;
    if (have > target) {
        for (auto it = order.rbegin(); it != order.rend() && have > target; ++it)
            if (scope[*it] && k[*it] == level) k[*it] = level + step, --have, ++moves;
    } else {
        for (auto it = order.begin(); it != order.end() && have < target; ++it)
            if (scope[*it] && k[*it] != level) k[*it] = level, ++have, ++moves;
    }
    return moves;
}

}  // namespace detail

inline mask_tables compute_masks(const mask_rule& rule = mask_rule(), mask_build_report* report = nullptr) {
    using namespace detail;
    const auto& nodes = lattice();

    // The rule.
    std::vector<double> raw_plain(node_count), raw_extreme(node_count), margin(node_count);
    for (int i = 0; i < node_count; ++i) {
        const rule_terms t = evaluate_rule(rule, nodes[i]);
        const double grey = grey_level(grey_plain, nodes[i].lum);
        const double grey_e = grey + (grey_level(grey_extreme, nodes[i].lum) - grey) * t.extreme_grey;
        raw_plain[i] = rule_value(t, t.far_ramp, grey);
        raw_extreme[i] = rule_value(t, t.extreme_far_ramp, grey_e);
        margin[i] = t.margin;
    }

    // Telling nodes.
    std::vector<int> pin_index, pin_plain;
    std::vector<int> fixed_plain(node_count, -1), fixed_extreme(node_count, -1);
    for (const auto& t : telling_mask_values()) {
        const int i = node_index(t.r, t.g, t.b);
        pin_index.push_back(i);
        pin_plain.push_back(t.plain);
        fixed_plain[i] = t.plain;
        fixed_extreme[i] = t.extreme;
    }
    const std::vector<double> blended = blend_pins(raw_plain, pin_index, pin_plain);

    std::vector<bool> all_free(node_count), high_free(node_count), low_free(node_count);
    for (int i = 0; i < node_count; ++i) {
        all_free[i] = fixed_plain[i] < 0;
        high_free[i] = all_free[i] && nodes[i].c >= 40000;
        low_free[i] = all_free[i] && nodes[i].c < 40000;
    }
    // Ones of the plain table: the extreme table has its ones only at chroma
    // 40000 and above, where the tables agree; the plain table has the rest
    // of its ones below.
    int high_ones_fixed = 0, low_ones_fixed = 0;
    for (int i = 0; i < node_count; ++i)
        if (fixed_plain[i] == 255) (nodes[i].c >= 40000 ? high_ones_fixed : low_ones_fixed)++;

    // The plain table: hue gain (step 2) and counts (step 3), repeated until
    // every band mean is met.
    std::array<double, 36> gains;
    gains.fill(1.0);
    std::vector<double> value(node_count);
    std::vector<int> k(node_count);
    const auto& means = band_means();
    int iterations = 0, zero_moves = 0, one_moves = 0;
    for (;; ++iterations) {
        for (int i = 0; i < node_count; ++i) {
            const double g = 1 + (band_gain(gains, nodes[i].hue) - 1) * gain_weight(nodes[i].chroma);
            value[i] = std::clamp(blended[i] * g, 0.0, 255.0);
            k[i] = fixed_plain[i] >= 0 ? fixed_plain[i] : round_value(value[i]);
        }
        if (report) {
            report->natural_zeros = static_cast<int>(std::count(k.begin(), k.end(), 0));
            report->natural_high_ones = report->natural_low_ones = 0;
            for (int i = 0; i < node_count; ++i)
                if (k[i] == 255) (nodes[i].c >= 40000 ? report->natural_high_ones : report->natural_low_ones)++;
        }
        zero_moves = force_count(k, value, margin, all_free, 0,
                                 zero_count - static_cast<int>(std::count(fixed_plain.begin(), fixed_plain.end(), 0)));
        one_moves = force_count(k, value, margin, high_free, 255, extreme_one_count - high_ones_fixed) +
                    force_count(k, value, margin, low_free, 255, plain_one_count - extreme_one_count - low_ones_fixed);

        std::array<double, 36> sum{}, fixed_sum{};
        std::array<int, 36> count{};
        for (int i = 0; i < node_count; ++i) {
            if (nodes[i].c < 40000) continue;
            const int band = nodes[i].h / 10000;
            sum[band] += k[i];
            if (fixed_plain[i] >= 0) fixed_sum[band] += k[i];
            ++count[band];
        }
        bool done = true;
        for (int band = 0; band < 36; ++band) {
            if (means[band] < 0) continue;
            // Band 0 keeps room for the extreme table's higher red nodes.
            const double lo = means[band], hi = means[band] + (band == 0 ? 0.3 : 0.5);
            const double mean = sum[band] / count[band];
            if (mean >= lo && mean < hi) continue;
            done = false;
            const double want = (lo + hi) / 2 * count[band] - fixed_sum[band];
            const double have = sum[band] - fixed_sum[band];
            if (have > 0 && want > 0) gains[band] *= want / have;
        }
        if (done || iterations == 200) break;
    }

    // The extreme table: at chroma 40000 and above the plain table's values
    // (but for its own telling nodes); below, the plain values plus the
    // difference of the two rules, sharing the zeros and without ones.
    std::vector<double> value_extreme(node_count);
    std::vector<int> ke(node_count);
    std::vector<bool> extreme_free(node_count);
    for (int i = 0; i < node_count; ++i) {
        value_extreme[i] = value[i] + (raw_extreme[i] - raw_plain[i]);
        extreme_free[i] = low_free[i] && k[i] != 0;
        if (fixed_extreme[i] >= 0)
            ke[i] = fixed_extreme[i];
        else if (nodes[i].c >= 40000 || k[i] == 0)
            ke[i] = k[i];
        else
            ke[i] = std::clamp(round_value(value_extreme[i]), 1, 254);
    }
    // Differences: single steps toward or away from the plain value, never
    // onto 0 or 255, until exactly the stated numbers differ.
    int difference_moves = 0;
    if (report) {
        report->natural_lower = report->natural_higher = 0;
        for (int i = 0; i < node_count; ++i) {
            report->natural_lower += ke[i] < k[i];
            report->natural_higher += ke[i] > k[i];
        }
    }
    auto adjust = [&](int sign, int target) {
        auto differs = [&](int i) { return sign > 0 ? ke[i] > k[i] : ke[i] < k[i]; };
        int have = 0;
        for (int i = 0; i < node_count; ++i) have += differs(i);
        std::vector<int> order(node_count);
        std::iota(order.begin(), order.end(), 0);
        auto lean = [&](int i) { return sign * (value_extreme[i] - value[i]); };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return lean(a) > lean(b); });
        for (auto it = order.begin(); it != order.end() && have < target; ++it) {
            const int i = *it, nv = k[i] + sign;
            if (!extreme_free[i] || ke[i] != k[i] || nv < 1 || nv > 254) continue;
            ke[i] = nv, ++have, ++difference_moves;
        }
        for (auto it = order.rbegin(); it != order.rend() && have > target; ++it) {
            const int i = *it;
            if (!extreme_free[i] || !differs(i) || k[i] == 255) continue;
            ke[i] = k[i], --have, ++difference_moves;
        }
    };
    adjust(-1, extreme_lower_count);
    adjust(+1, extreme_higher_count);

    mask_tables out;
    for (int i = 0; i < node_count; ++i) {
        out.plain[i] = static_cast<uint8_t>(k[i]);
        out.extreme[i] = static_cast<uint8_t>(ke[i]);
    }
    if (report) {
        report->gain_iterations = iterations;
        report->zero_moves = zero_moves;
        report->plain_one_moves = one_moves;
        report->difference_moves = difference_moves;
        report->gains = gains;
        double worst = 0;
        for (int i = 0; i < node_count; ++i) {
            if (fixed_plain[i] >= 0) continue;
            worst = std::max(worst, std::fabs(k[i] - value[i]));
            if (nodes[i].c < 40000 && k[i] != 0) worst = std::max(worst, std::fabs(ke[i] - value_extreme[i]));
        }
        report->largest_rounding = worst;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The hue LUTs
// ---------------------------------------------------------------------------

// Green shift in 8-bit steps: curve(L) + bonus * skin^4 - penalty * chroma^2,
// rounded, at least 1 and at most `cap`. The curve rises linearly, c0 + c1 * L,
// up to L = peak and then bends down as a parabola, top - bend * (L - peak)^2.
struct hue_rule {
    double c0, c1, peak, bend, bonus, penalty;
    int cap;
    int direction;  // -1 lowers green, +1 raises it

    double curve(double lum) const {
        const double top = c0 + c1 * peak;
        return lum <= peak ? c0 + c1 * lum : top - bend * (lum - peak) * (lum - peak);
    }
};

// "sonnenbrand": lowers green, moving skin toward red.
constexpr hue_rule hue_red_rule = {10.0, 20.0, 0.72, 81.6, 1.316, 5.8, 25, -1};
// "gelbsucht": raises green, moving skin toward yellow.
constexpr hue_rule hue_yellow_rule = {17.0, 32.0, 0.75, 48.0, 2.0, 8.1, 42, +1};

// Green of every node on the 8-bit scale (0..255); red and blue stay the
// lattice levels. `plain` is the plain skin-tone mask.
inline std::array<uint8_t, node_count> hue_lut_green(const hue_rule& rule,
                                                     const std::array<uint8_t, node_count>& plain) {
    std::array<uint8_t, node_count> out{};
    const auto& nodes = lattice();
    for (int i = 0; i < node_count; ++i) {
        const lattice_node& n = nodes[i];
        const double skin = 1 - plain[i] / 255.0;
        const double v =
            rule.curve(n.lum) + rule.bonus * skin * skin * skin * skin - rule.penalty * n.chroma * n.chroma;
        const int shift = std::clamp(static_cast<int>(std::lround(v)), 1, rule.cap);
        const int green = std::min(n.g * 16, 255) + rule.direction * shift;
        out[i] = static_cast<uint8_t>(std::clamp(green, 0, 255));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Output forms
// ---------------------------------------------------------------------------

// An 8-bit level as a 3DL value: 4 * v, or 1023 for 255.
inline int level_3dl(int v8) {
    return v8 == 255 ? 1023 : v8 * 4;
}

// The LUT in the program's 3DL form: header, the 17-level grid line, an
// empty line, then one "r g b" line per node, red slowest, blue fastest.
inline std::string hue_lut_3dl(const std::array<uint8_t, node_count>& green, const std::string& title) {
    std::string out = "#Generated by Kestrova - Huvola\n#Title: " + title +
                      "\n3DMESH\nMesh 4 10\n0 64 128 192 256 320 384 448 512 576 640 704 768 832 896 960 1023\n\n";
    char line[48];
    for (int r = 0; r < edge; ++r)
        for (int g = 0; g < edge; ++g)
            for (int b = 0; b < edge; ++b) {
                std::snprintf(line, sizeof line, "%d %d %d\n", level_3dl(std::min(r * 16, 255)),
                              level_3dl(green[node_index(r, g, b)]), level_3dl(std::min(b * 16, 255)));
                out += line;
            }
    return out;
}

// A float written so that it reads back to the same bits.
inline std::string float_text(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    std::string s = text;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s + "f";
}

// k / 255 as the float every copy of the masks holds.
inline std::string float_literal(int k) {
    return float_text(static_cast<float>(k) / 255.0f);
}

// One table as the body of a brace initializer: one line per (r, g) row.
inline std::string mask_initializer(const std::array<uint8_t, node_count>& k, const std::string& indent) {
    std::string out;
    for (int r = 0; r < edge; ++r)
        for (int g = 0; g < edge; ++g) {
            out += indent;
            for (int b = 0; b < edge; ++b) {
                out += float_literal(k[node_index(r, g, b)]);
                out += (r == edge - 1 && g == edge - 1 && b == edge - 1) ? "" : ",";
                if (b + 1 < edge) out += ' ';
            }
            out += '\n';
        }
    return out;
}

// The toolkit's source file of the two masks.
inline std::string toolkit_masks_source(const mask_tables& t) {
    return "// Generated by tools/skin_tables from its skin-tone rule; do not edit.\n"
           "// Node (r, g, b) at r * 289 + g * 17 + b; one line per (r, g), blue across.\n"
           "// clang-format off\n"
           "\n"
           "#include \"kv/lut_masks.h\"\n"
           "\n"
           "namespace kv::lut_masks {\n"
           "\n"
           "const lut_mask<17> select_skintones = {{\n" +
           mask_initializer(t.plain, "    ") +
           "}};\n"
           "\n"
           "const lut_mask<17> select_skintones_extreme = {{\n" +
           mask_initializer(t.extreme, "    ") +
           "}};\n"
           "\n"
           "}  // namespace kv::lut_masks\n";
}

// A 3DL level as the effect's hue tables hold it: level / 1024, exact in
// single precision.
inline std::string level_literal(int level) {
    return float_text(static_cast<float>(level) / 1024.0f);
}

// One hue LUT as the body of a brace initializer of (a, r, g, b) nodes, from
// the same levels as the 3DL files: one line per (r, g) row.
inline std::string hue_lut_initializer(const std::array<uint8_t, node_count>& green, const std::string& indent) {
    std::string out;
    for (int r = 0; r < edge; ++r)
        for (int g = 0; g < edge; ++g) {
            out += indent;
            for (int b = 0; b < edge; ++b) {
                out += "{1.0f, " + level_literal(level_3dl(std::min(r * 16, 255))) + ", " +
                       level_literal(level_3dl(green[node_index(r, g, b)])) + ", " +
                       level_literal(level_3dl(std::min(b * 16, 255))) + "}";
                out += (r == edge - 1 && g == edge - 1 && b == edge - 1) ? "" : ",";
                if (b + 1 < edge) out += ' ';
            }
            out += '\n';
        }
    return out;
}

// The effect's source file of the two masks and the two hue LUTs.
inline std::string effect_tables_source(const mask_tables& t, const std::array<uint8_t, node_count>& sonnenbrand,
                                        const std::array<uint8_t, node_count>& gelbsucht) {
    return "// Generated by tools/skin_tables from its skin-tone rule; do not edit.\n"
           "// Node (r, g, b) at r * 289 + g * 17 + b; one line per (r, g), blue across.\n"
           "// clang-format off\n"
           "\n"
           "#include \"skin_tone_tables.h\"\n"
           "\n"
           "namespace kv1 {\n"
           "\n"
           "namespace lut_masks {\n"
           "\n"
           "const lut17_mask select_skintones = {{\n" +
           mask_initializer(t.plain, "    ") +
           "}};\n"
           "\n"
           "const lut17_mask select_skintones_extreme = {{\n" +
           mask_initializer(t.extreme, "    ") +
           "}};\n"
           "\n"
           "}  // namespace lut_masks\n"
           "\n"
           "const lut17 skintone_lut_sonnenbrand_data = {{\n" +
           hue_lut_initializer(sonnenbrand, "    ") +
           "}};\n"
           "\n"
           "const lut17 skintone_lut_gelbsucht_data = {{\n" +
           hue_lut_initializer(gelbsucht, "    ") +
           "}};\n"
           "\n"
           "}  // namespace kv1\n";
}

// Every generated file, by its path below the repository root.
struct generated_file {
    std::string path;
    std::string content;
};

inline std::vector<generated_file> generated_files() {
    const mask_tables masks = compute_masks();
    return {
        {"kv_toolkit/kv/lut_masks.cpp", toolkit_masks_source(masks)},
        {"app/data/hue_red.3dl", hue_lut_3dl(hue_lut_green(hue_red_rule, masks.plain), "sonnenbrand")},
        {"app/data/hue_yellow.3dl", hue_lut_3dl(hue_lut_green(hue_yellow_rule, masks.plain), "gelbsucht")},
        {"effect/skin_tone_tables.cpp", effect_tables_source(masks, hue_lut_green(hue_red_rule, masks.plain),
                                                             hue_lut_green(hue_yellow_rule, masks.plain))},
    };
}

}  // namespace skin_tables
