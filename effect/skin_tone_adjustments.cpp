/*
 * Builds skin-tone and global colour changes on a 4,913-node LUT. apply_skin_tone_adjustments
 * measures each stage (chroma boost, hue shift) as a delta from an identity LUT and collects those
 * deltas in a scratch LUT S. It adds S's deltas to the caller's LUT, then blends protected nodes
 * back toward S. Boost relies on lut_add_chroma_float, which moves HCL chroma per node under a
 * mask. apply_global_adjustments maps every node through chroma, luminance and contrast changes.
 */
#include "skin_tone_adjustments.h"

#include "color_conversions.h"
#include "skin_tone_tables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace kv1 {

namespace {

// Parameters whose magnitude is below this count as zero, and their stage is skipped entirely.
constexpr float threshold = 0.001f;

inline float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

// Clamps all four channels of a node, a included.
inline lut17_node clamp01(const lut17_node& n) {
    return {clamp01(n.a), clamp01(n.r), clamp01(n.g), clamp01(n.b)};
}

// Component-wise node arithmetic, so deltas between LUTs can be written one node at a time.
inline lut17_node operator+(const lut17_node& x, const lut17_node& y) {
    return {x.a + y.a, x.r + y.r, x.g + y.g, x.b + y.b};
}
inline lut17_node operator-(const lut17_node& x, const lut17_node& y) {
    return {x.a - y.a, x.r - y.r, x.g - y.g, x.b - y.b};
}
inline lut17_node operator*(const lut17_node& x, float f) {
    return {x.a * f, x.r * f, x.g * f, x.b * f};
}

}  // namespace

void apply_skin_tone_adjustments(lut17& lut, const lut17& sonnenbrand, const lut17& gelbsucht, float protect,
                                 float boost, float hue) {
    // Three LUTs of 78 kB each: on the heap, not on the caller's stack.
    auto identity = std::make_unique<lut17>();
    // Each stage's change is measured as t - id against this identity.
    fill_identity(*identity);
    const lut17& id = *identity;
    // S starts as identity, so with boost and hue both zero the add below only clamps the caller's
    // LUT.
    auto accumulated = std::make_unique<lut17>(id);
    lut17& s = *accumulated;
    auto temporary = std::make_unique<lut17>();
    lut17& t = *temporary;

    if (std::fabs(boost) >= threshold) {
        t = id;
        // Boost becomes whole chroma points, truncated toward zero: boost 0.5 gives 20 points,
        // while boost 0.02 gives 0.8, which truncates to 0 and changes nothing. Mode 1 weights
        // each node by 1 minus the extreme mask.
        lut_add_chroma_float(t, static_cast<int>(boost * 40.0f), 1, lut_masks::select_skintones_extreme);
        // Only the change is added, so later stages stack on S instead of replacing it.
        for (int k = 0; k < lut17_size; ++k) s[k] = clamp01(s[k] + (t[k] - id[k]));
    }

    if (std::fabs(hue) >= threshold) {
        t = id;
        // Negative hue selects sonnenbrand and positive hue selects gelbsucht, both scaled by
        // |hue|.
        const lut17& shifted = hue < 0 ? sonnenbrand : gelbsucht;
        const float amount = std::fabs(hue);
        for (int k = 0; k < lut17_size; ++k) {
            // A node whose extreme mask is 1 keeps its identity value, and one with mask 0 takes
            // the shifted table's value fully.
            t[k] = t[k] + (shifted[k] - t[k]) * (1.0f - lut_masks::select_skintones_extreme[k]);
            // With hue -0.5, half of t's move is added to S.
            s[k] = clamp01(s[k] + (t[k] - id[k]) * amount);
        }
    }

    // S's accumulated deltas are laid over whatever the caller's LUT already holds.
    for (int k = 0; k < lut17_size; ++k) lut[k] = clamp01(lut[k] + (s[k] - id[k]));

    // The mask m is piecewise linear in protect: at 0.25 it is 0.5 + 0.5*plain, at 0.5 it is
    // plain, at 0.75 it is the mean of plain and extreme, and at 1 it is extreme. Where m is 1 the
    // node is left as it is.
    if (protect >= threshold) {
        const lut17_mask& plain = lut_masks::select_skintones;
        const lut17_mask& extreme = lut_masks::select_skintones_extreme;
        for (int k = 0; k < lut17_size; ++k) {
            float m;
            if (protect <= 0.5f) {
                const float f = 2.0f * protect;
                m = (1.0f - f) * 1.0f + f * plain[k];
            } else {
                const float f = 2.0f * (protect - 0.5f);
                m = (1.0f - f) * plain[k] + f * extreme[k];
            }
            // A protected node takes S: it keeps boost and hue, loses the points.
            lut[k] = lut[k] + (s[k] - lut[k]) * (1.0f - m);
        }
    }
}

// Works on a 0..255 RGB scale in HCL, writes back 0..1 floats, and leaves a unchanged.
void lut_add_chroma_float(lut17& lut, int amount, int mode, lut17_mask mask) {
    for (int k = 0; k < lut17_size; ++k) {
        float w = mask[k];
        if (mode == 1) w = 1.0f - w;
        lut17_node& n = lut[k];
        double h, c, l;
        rgb_to_hcl_double(h, c, l, n.r * 255.0f, n.g * 255.0f, n.b * 255.0f);
        // Nearly grey colours get no chroma; the change fades in from 1 to 7 %.
        float ramp;
        if (c <= 1)
            ramp = 0.0f;
        else if (c <= 7)
            ramp = (static_cast<float>(c) - 1.0f) / 6.0f;
        else
            ramp = 1.0f;
        // For chroma 4 the ramp is (4-1)/6 = 0.5, so amount 20 at weight 1 adds 10 points; the
        // result is then held within 0..100.
        c = std::max(c + static_cast<double>(w * static_cast<float>(amount) * ramp), 0.0);
        c = std::min(100.0, c);
        const rgb_double rgb = hcl_to_rgb_double(h, c, l);
        // Channels are capped at 255 before being scaled back to 0..1.
        n.r = static_cast<float>(std::min(255.0, rgb.r) / 255);
        n.g = static_cast<float>(std::min(255.0, rgb.g) / 255);
        n.b = static_cast<float>(std::min(255.0, rgb.b) / 255);
        n.a = n.a * 255.0f / 255.0f;
    }
}

void apply_global_adjustments(lut17& lut, float contrast, bool contrast_x8, float chroma, bool chroma_x8,
                              float luminance, bool luminance_x8) {
    // New chroma is c * (1 + chroma/100): chroma -100 gives grey, and chroma 50 with x8 gives a
    // factor of 4, so c*5.
    float chroma_factor = chroma / 100.0f;
    // Only a gain is multiplied; -100 already removes all chroma.
    if (chroma_x8 && chroma_factor > 0) chroma_factor *= 8.0f;
    // Luminance 100 shifts L by 12.5, or by 100 with x8.
    float shift = luminance * 0.125f;
    if (luminance_x8) shift *= 8.0f;
    // k is the contrast on a 255 scale: contrast 100 gives k 31.875, or 255 with x8.
    const float k = (contrast / 100.0f) * (contrast_x8 ? 255.0f : 31.875f);
    // Contrast 0 gives factor 1. Contrast 100 gives about 1.283, and with x8 it gives
    // 510*259/(4*255) = 129.5. Contrast -100 with x8 gives 0, which sends every channel to 0.5.
    const float factor = ((k + 255.0f) * 259.0f) / ((259.0f - k) * 255.0f);

    for (lut17_node& n : lut) {
        double h, c, l;
        rgb_to_hcl_double(h, c, l, static_cast<double>(n.r) * 255, static_cast<double>(n.g) * 255,
                          static_cast<double>(n.b) * 255);
        const rgb_double rgb = hcl_to_rgb_double(h, c * chroma_factor + c, l + shift);
        // Contrast pivots on 127.5: with factor 1.283, 200 becomes about 220.5 before the final
        // 0..255 clamp and the division by 255.
        auto finish = [factor](double v) {
            v = std::min(255.0, v);
            v = (v - 127.5) * factor + 127.5;
            v = std::min(255.0, std::max(v, 0.0));
            return static_cast<float>(v / 255);
        };
        n.r = finish(rgb.r);
        n.g = finish(rgb.g);
        n.b = finish(rgb.b);
    }
}

}  // namespace kv1
