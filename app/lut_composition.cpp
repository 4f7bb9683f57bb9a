#include "lut_composition.h"

#include "kv/diagnostics.h"
#include "kv/hcl.h"
#include "kv/cone_item.h"
#include "kv/lut_masks.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// A control counts as moved from this value on (the single-precision
// constant nearest to 0.0001).
constexpr float active_threshold = 0.0001f;

// trunc(x) held to 0..65535. Clamping before the conversion gives the same
// number as clamping after it, and keeps the conversion defined for any x.
unsigned short truncated_channel(float x) {
    if (!(x > 0.0f)) return 0;
    if (x >= 65535.0f) return 65535;
    return static_cast<unsigned short>(x);
}

// The protection mask: 1 (nothing protected) at P = 0, the plain skin-tone
// mask at P = 0.5 and the extreme one at P = 1, linear in between.
kv::lut_mask<17> protection_mask(float p) {
    kv::lut_mask<17> m{};
    if (!(p >= active_threshold)) return m;
    const auto& plain = kv::lut_masks::select_skintones;
    const auto& extreme = kv::lut_masks::select_skintones_extreme;
    if (p <= 0.5f) {
        const float t = 2.0f * p;
        const float keep = 1.0f - t;
        for (std::size_t n = 0; n < m.size(); ++n) m[n] = 1.0f * keep + plain[n] * t;
    } else {
        const float t = (p - 0.5f) * 2.0f;
        const float keep = 1.0f - t;
        for (std::size_t n = 0; n < m.size(); ++n) m[n] = plain[n] * keep + extreme[n] * t;
    }
    return m;
}

// The global controls on every node: chroma scaled by C / 1000, luminance
// moved by L, then contrast by the factor f around 32767. Every node makes
// the round trip through HCL, also when only contrast is active.
void apply_global_controls(lut16& lut, int chroma, int luminance, float contrast_factor) {
    for (std::size_t n = 0; n < lut16::size(); ++n) {
        lut16::node& node = lut[n];
        int h = 0, c = 0, l = 0;
        kv::rgb_to_hcl(node.r, node.g, node.b, h, c, l);
        c = c + (c * chroma) / 1000;
        l = l + luminance;
        kv::hcl_to_rgb_16<unsigned short>(h, c, l, node.r, node.g, node.b);
        node.r = truncated_channel(static_cast<float>(node.r - 32767) * contrast_factor + 32767.0f);
        node.g = truncated_channel(static_cast<float>(node.g - 32767) * contrast_factor + 32767.0f);
        node.b = truncated_channel(static_cast<float>(node.b - 32767) * contrast_factor + 32767.0f);
    }
}

}  // namespace

void lut_add_chroma(lut16& lut, int amount, kv::lut_mask<17> mask, kv::mask_mode mode) {
    for (std::size_t n = 0; n < lut16::size(); ++n) {
        const float w = mode == kv::mask_inverted ? 1.0f - mask[n] : mask[n];
        const float f = w * static_cast<float>(amount) * 1000.0f;
        lut16::node& node = lut[n];
        int h = 0, c = 0, l = 0;
        kv::rgb_to_hcl(node.r, node.g, node.b, h, c, l);
        // Greys and nearly grey colours keep their chroma.
        float ramp = 1.0f;
        if (c <= 1000)
            ramp = 0.0f;
        else if (c <= 7000)
            ramp = static_cast<float>(c - 1000) / 6000.0f;
        c = c + static_cast<int>(f * ramp);
        c = c < 0 ? 0 : (c > 100000 ? 100000 : c);
        int r = 0, g = 0, b = 0;
        kv::hcl_to_rgb_16<int>(h, c, l, r, g, b);
        node = {static_cast<unsigned short>(b), static_cast<unsigned short>(g), static_cast<unsigned short>(r), 65535};
    }
}

void add_lut(lut16& a, const lut16& b, float factor) {
    static const lut16 identity = lut16::identity();
    for (std::size_t n = 0; n < lut16::size(); ++n) {
        lut16::node& x = a[n];
        const lut16::node& y = b[n];
        const lut16::node& id = identity[n];
        x.b = truncated_channel(static_cast<float>(y.b - id.b) * factor + static_cast<float>(x.b));
        x.g = truncated_channel(static_cast<float>(y.g - id.g) * factor + static_cast<float>(x.g));
        x.r = truncated_channel(static_cast<float>(y.r - id.r) * factor + static_cast<float>(x.r));
        x.a = 65535;
    }
}

void blend_lut_masked(const kv::lut_mask<17>& mask, lut16& a, const lut16& b, kv::mask_mode mode) {
    if (mode != kv::mask_direct && mode != kv::mask_inverted) return;
    // a.c * (1 - w) in double with 1 - w formed in double from the float w;
    // b.c * w in single precision, then widened.
    const auto mix = [](unsigned short ac, unsigned short bc, float w) {
        const double v =
            static_cast<double>(ac) * (1.0 - static_cast<double>(w)) + static_cast<double>(static_cast<float>(bc) * w);
        return static_cast<unsigned short>(static_cast<int>(v));
    };
    for (std::size_t n = 0; n < lut16::size(); ++n) {
        const float m = mask.at(n);
        const float w = mode == kv::mask_direct ? m : 1.0f - m;
        lut16::node& x = a[n];
        const lut16::node& y = b[n];
        if (x.a == 0) {
            x.b = y.b;
            x.g = y.g;
            x.r = y.r;
            x.a = static_cast<unsigned short>(static_cast<int>(static_cast<float>(y.a) * w));
            continue;
        }
        x.b = mix(x.b, y.b, w);
        x.g = mix(x.g, y.g, w);
        x.r = mix(x.r, y.r, w);
        x.a = mix(x.a, y.a, w);
    }
}

void compose_lut(lut16& lut, const kv::huvola& cone, const lut_controls& controls, const lut16& hue_red,
                 const lut16& hue_yellow, bool final) {
    kv::scoped_timer timer("calc_lut");
    cone.fill_lut(lut, final);

    const float p = controls.protect_skin_tones / 100.0f;
    const float boost = controls.boost_skin_tones / 100.0f;
    const float hue = controls.skin_tone_hue / 100.0f;
    const kv::lut_mask<17> protection = protection_mask(p);

    // The skin-tone LUT: the identity plus the boost's and the hue's changes.
    lut16 skin = lut16::identity();
    if (std::fabs(boost) >= active_threshold) {
        lut16 t = lut16::identity();
        // Decreases are gentler: the amount lies in -16..40.
        const float scaled = boost < 0.0f ? 0.4f * boost : boost;
        const int amount = static_cast<int>(scaled * 40.0f);
        lut_add_chroma(t, amount, kv::lut_masks::select_skintones_extreme, kv::mask_inverted);
        add_lut(skin, t, 1.0f);
    }
    if (std::fabs(hue) >= active_threshold) {
        lut16 t = lut16::identity();
        blend_lut_masked(kv::lut_masks::select_skintones_extreme, t, hue < 0.0f ? hue_red : hue_yellow,
                         kv::mask_inverted);
        add_lut(skin, t, std::fabs(hue));
    }
    add_lut(lut, skin, 1.0f);
    // Where the mask is 0 the cone's change is taken out again.
    if (p >= active_threshold) blend_lut_masked(protection, lut, skin, kv::mask_inverted);

    int chroma = static_cast<int>(controls.chroma);
    if (controls.chroma_x8 && chroma > 0) chroma *= 8;
    int luminance = static_cast<int>(controls.luminance);
    if (controls.luminance_x8) luminance *= 8;
    const float k = controls.contrast * (controls.contrast_x8 ? 255.0f : 31.0f);
    if (chroma == 0 && luminance == 0 && k == 0.0f) return;

    const float contrast_factor = ((k + 255000.0f) * 259000.0f) / ((259000.0f - k) * 255000.0f);
    apply_global_controls(lut, chroma, luminance, contrast_factor);
}
