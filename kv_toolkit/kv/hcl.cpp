/*
 * Converts between RGB and two colour models, a fixed-point hue/chroma/luminance bi-cone and HSV.
 * rgb_to_hcl_any sorts the channels once to find the extremes and the hue sector. Both HCL output
 * widths share hcl_to_rgb_scaled, which builds the high, middle and low channel and places them by
 * hue. HSV goes to floats through rgb_to_hsv_common and back through pixel_hsv or pixel_hsv_float,
 * with make_pixel setting the channel order.
 */
#include "kv/hcl.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace kv {

namespace {

// The channel tests pick the largest and smallest channel and the hue sector
// in one go. `full` is the largest channel value (255 or 65535).
void rgb_to_hcl_any(int64_t r, int64_t g, int64_t b, int64_t full, int& h, int& c, int& l) {
    // E.g. (255, 128, 0) takes the g > b branch: max 255, min 0, base 0, numerator 128, so h =
    // 60000 * 128 / 255 = 30117, c = 100000 and l = 255 * 100000 / 510 = 50000.
    int64_t max, min, base, numerator;
    if (b > r) {
        if (b >= g) {
            max = b;
            min = r < g ? r : g;
            base = 240000;
            numerator = r - g;
        } else {
            max = g;
            min = r;
            base = 120000;
            numerator = b - r;
        }
    } else if (r < g) {
        max = g;
        min = b;
        base = 120000;
        numerator = b - r;
    } else if (g > b) {
        max = r;
        min = b;
        base = 0;
        numerator = g - b;
    } else {
        // Red is largest and green no larger than blue: the hue runs down
        // from 360000, which the red axis itself reaches.
        max = r;
        min = g;
        base = 360000;
        numerator = g - b;
    }
    const int64_t d = max - min;
    const int64_t s = max + min;
    // Grey (d == 0) gets hue 0 instead of a division by zero.
    h = d == 0 ? 0 : static_cast<int>(base + 60000 * numerator / d);
    c = static_cast<int>(d * 100000 / full);
    l = static_cast<int>(s * 100000 / (2 * full));
}

int clamp_unit(int v) {
    return v < 0 ? 0 : (v > 100000 ? 100000 : v);
}

int reduce_hue(int h) {
    int r = h % 360000;
    return r < 0 ? r + 360000 : r;
}

// Shared by both output widths: `scale` is 65536 or 256, `cap` 65535 or 255.
template <typename T>
void hcl_to_rgb_scaled(int h, int c, int l, int64_t scale, int64_t cap, T& r, T& g, T& b) {
    l = clamp_unit(l);
    c = clamp_unit(c);
    const int limit = 100000 - 2 * std::abs(l - 50000);
    if (c > limit) c = limit;  // luminance stays, chroma gives way
    // With c within limit, hi and lo stay in 0..100000; an odd chroma loses one unit to the
    // truncated half.
    const int64_t half = c / 2;
    const int64_t hi = l + half;
    const int64_t lo = l - half;

    h = reduce_hue(h);
    const int64_t sector = h / 60000;
    const int64_t f = h % 60000;
    // mid runs from lo to hi across even sectors and back across odd ones: h = 30000, c = 100000,
    // l = 50000 gives hi 100000, lo 0, f 30000 and mid 50000.
    const int64_t mid = sector % 2 == 0 ? (lo * (60000 - f) + hi * f) / 60000 : (hi * (60000 - f) + lo * f) / 60000;

    auto scaled = [&](int64_t v) {
        // Scale 256 sends 100000 to 256, capped to 255, and 50000 to 128, so the example above
        // yields (255, 128, 0).
        const int64_t s = v * scale / 100000;
        return static_cast<T>(s > cap ? cap : s);
    };
    const T vh = scaled(hi), vm = scaled(mid), vl = scaled(lo);

    // Each range includes its upper bound; at the borders both splittings agree.
    if (h <= 60000) {
        r = vh, g = vm, b = vl;
    } else if (h <= 120000) {
        r = vm, g = vh, b = vl;
    } else if (h <= 180000) {
        r = vl, g = vh, b = vm;
    } else if (h <= 240000) {
        r = vl, g = vm, b = vh;
    } else if (h <= 300000) {
        r = vm, g = vl, b = vh;
    } else {
        r = vh, g = vl, b = vm;
    }
}

// The swaps leave the largest channel in R while K gathers the sector's hue offset, and fabs folds
// the signed sum into degrees. Blue (0, 0, 255): both swaps run, K ends at 2/3, chroma is 1, so h
// = 240.
void rgb_to_hsv_common(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& v) {
    float R = static_cast<float>(r / 255.0);
    float G = static_cast<float>(g / 255.0);
    float B = static_cast<float>(b / 255.0);
    float K = 0.0f;
    if (B > G) {
        const float t = G;
        G = B;
        B = t;
        K = -1.0f;
    }
    if (G > R) {
        const float t = R;
        R = G;
        G = t;
        K = -1.0f / 3.0f - K;
    }
    // G and B may be in either order after the second swap, hence the min.
    const float chroma = R - (G < B ? G : B);
    // The 1e-20 terms stop grey and black from dividing by zero: grey gives h = 0 and black gives
    // s = 0.
    h = std::fabs(K + (G - B) / (6.0f * chroma + 1e-20f)) * 360.0f;
    s = chroma / (R + 1e-20f);
    v = R;
}

template <typename P>
P make_pixel(unsigned char r, unsigned char g, unsigned char b);

template <>
pixel<3, unsigned char> make_pixel<pixel<3, unsigned char>>(unsigned char r, unsigned char g, unsigned char b) {
    return pixel<3, unsigned char>{{r, g, b}};
}

template <>
pixel<4, unsigned char> make_pixel<pixel<4, unsigned char>>(unsigned char r, unsigned char g, unsigned char b) {
    return pixel<4, unsigned char>{{b, g, r, 0}};
}

unsigned char round_to_byte(float v) {
    return static_cast<unsigned char>(std::lround(v));
}

}  // namespace

void rgb_to_hcl(unsigned char r, unsigned char g, unsigned char b, int& h, int& c, int& l) {
    rgb_to_hcl_any(r, g, b, 255, h, c, l);
}

void rgb_to_hcl(unsigned short r, unsigned short g, unsigned short b, int& h, int& c, int& l) {
    rgb_to_hcl_any(r, g, b, 65535, h, c, l);
    // Unlike the 8-bit overload, the red axis folds to 0 here.
    if (h >= 360000) h = 0;
}

template <typename T>
void hcl_to_rgb_8(int h, int c, int l, T& r, T& g, T& b) {
    hcl_to_rgb_scaled(h, c, l, 256, 255, r, g, b);
}

template <typename T>
void hcl_to_rgb_16(int h, int c, int l, T& r, T& g, T& b) {
    hcl_to_rgb_scaled(h, c, l, 65536, 65535, r, g, b);
}

template <typename T>
void hcl_to_rgb_16_adapt_luminance(int h, int c, int l, T& r, T& g, T& b) {
    c = clamp_unit(c);
    l = clamp_unit(l);
    // A colour outside the bi-cone moves onto the surface on its own half: c = 80000, l = 90000
    // fails the test, so l becomes 60000, where the limit is exactly 80000.
    if (c + 2 * std::abs(l - 50000) > 100000) l = l <= 50000 ? c / 2 : 100000 - c / 2;
    hcl_to_rgb_16<unsigned short>(h, c, l, r, g, b);
}

// These are the templates' only definitions behind the header's extern declarations; other type
// arguments have nothing to link against.
template void hcl_to_rgb_8<int>(int, int, int, int&, int&, int&);
template void hcl_to_rgb_8<unsigned char>(int, int, int, unsigned char&, unsigned char&, unsigned char&);
template void hcl_to_rgb_16<unsigned short>(int, int, int, unsigned short&, unsigned short&, unsigned short&);
template void hcl_to_rgb_16<int>(int, int, int, int&, int&, int&);
template void hcl_to_rgb_16<float>(int, int, int, float&, float&, float&);
template void hcl_to_rgb_16_adapt_luminance<unsigned short>(int, int, int, unsigned short&, unsigned short&,
                                                            unsigned short&);

void rgb_to_hsv(unsigned char r, unsigned char g, unsigned char b, int& h, int& s, int& v) {
    float hf, sf, vf;
    rgb_to_hsv_common(r, g, b, hf, sf, vf);
    h = static_cast<int>(hf);
    s = static_cast<int>(sf * 100.0f);
    v = static_cast<int>(vf * 100.0f);
}

void rgb_to_hsv_float(unsigned char r, unsigned char g, unsigned char b, float& h, float& s, float& v) {
    rgb_to_hsv_common(r, g, b, h, s, v);
}

template <typename P>
P pixel_hsv(int h, int s, int v) {
    const int V = v * 255 / 100;
    if (s <= 0) return make_pixel<P>(V, V, V);
    h %= 360;
    if (h < 0) h += 360;
    const int S = s * 255 / 100;
    const int sector = h / 60;
    const int f = h % 60;
    const int p = (255 - S) * V / 255;
    // t falls from 60 toward 0 across even sectors and rises across odd ones, so q climbs from p
    // to V or drops back. h = 30, s = v = 100: S = V = 255, t = 30, q = 128, p = 0, giving (255,
    // 128, 0).
    const int t = sector % 2 == 1 ? f : 60 - f;
    const int q = (255 - (t * S) / 60) * V / 255;
    switch (sector) {
        case 0:
            return make_pixel<P>(V, q, p);
        case 1:
            return make_pixel<P>(q, V, p);
        case 2:
            return make_pixel<P>(p, V, q);
        case 3:
            return make_pixel<P>(p, q, V);
        case 4:
            return make_pixel<P>(q, p, V);
        default:
            return make_pixel<P>(V, p, q);
    }
}

template <typename P>
P pixel_hsv_float(float h, float s, float v) {
    const float V = v * 255.0f;
    if (s <= 0.0f) {
        const auto grey = static_cast<unsigned char>(static_cast<int>(V));
        return make_pixel<P>(grey, grey, grey);
    }
    // -360 becomes -0 + 360 = 360 here, which the next fmod returns to 0, so sector sees 0 rather
    // than 6.
    if (h < 0.0f) h = std::fmod(h, 360.0f) + 360.0f;
    h = std::fmod(h, 360.0f);
    const int sector = static_cast<int>(h / 60.0f);
    const float f = std::fmod(h, 60.0f);
    const float S = s * 255.0f;
    const float p = (255.0f - S) * V / 255.0f;
    const float t = sector % 2 == 1 ? f : 60.0f - f;
    const float q = (255.0f - S * t / 60.0f) * V / 255.0f;
    // At h = 30, s = v = 1, q is 127.5 and rounds to 128.
    const unsigned char bv = round_to_byte(V), bp = round_to_byte(p), bq = round_to_byte(q);
    switch (sector) {
        case 0:
            return make_pixel<P>(bv, bq, bp);
        case 1:
            return make_pixel<P>(bq, bv, bp);
        case 2:
            return make_pixel<P>(bp, bv, bq);
        case 3:
            return make_pixel<P>(bp, bq, bv);
        case 4:
            return make_pixel<P>(bq, bp, bv);
        default:
            return make_pixel<P>(bv, bp, bq);
    }
}

template pixel<3, unsigned char> pixel_hsv<pixel<3, unsigned char>>(int, int, int);
template pixel<4, unsigned char> pixel_hsv<pixel<4, unsigned char>>(int, int, int);
template pixel<3, unsigned char> pixel_hsv_float<pixel<3, unsigned char>>(float, float, float);
template pixel<4, unsigned char> pixel_hsv_float<pixel<4, unsigned char>>(float, float, float);

}  // namespace kv
