#include "color_conversions.h"

#include <cmath>
#include <cstdint>

namespace kv1 {

void rgb_to_hcl_double(double& hue, double& chroma, double& luminance, double r, double g, double b) {
    // The comparisons run in this order because they also settle ties; a red
    // with g == b lands in the sector that adds a full turn.
    double max, min, h_base, num;
    if (b > r) {
        if (g <= b) {
            max = b;
            min = g > r ? r : g;
            num = r - g;
            h_base = 240000;
        } else {
            max = g;
            min = r;
            num = b - r;
            h_base = 120000;
        }
    } else if (g <= r) {
        max = r;
        if (g > b) {
            min = b;
            num = g - b;
            h_base = 0;
        } else {
            min = g;
            num = g - b;
            h_base = 360000;
        }
    } else {
        max = g;
        min = b;
        num = b - r;
        h_base = 120000;
    }
    const double spread = max - min;
    const double h = spread > 0 ? 60000 * num / spread + h_base : 0.0;
    hue = h * 1.7453292519943296e-5;
    chroma = spread * 0.39215686274509803;
    luminance = (max + min) * 0.19607843137254902;
}

namespace {

constexpr double two_63 = 9223372036854775808.0;

// Truncation toward zero that is defined for every double: NaN gives 0 and
// values beyond the 64-bit range the range's ends.
int64_t truncate_i64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= two_63) return INT64_MAX;
    if (x <= -two_63) return INT64_MIN;
    return static_cast<int64_t>(x);
}

}  // namespace

int64_t hue_thousandths(double hue) {
    double x = hue * 180000 / 3.141592653589793;
    if (!(x > -two_63 && x < two_63) && !std::isnan(x)) {
        // Only the angle matters; reduce a huge hue before it can be truncated.
        x = std::fmod(hue, 2 * 3.141592653589793) * 180000 / 3.141592653589793;
    }
    return truncate_i64(x);
}

rgb_double hcl_to_rgb_double(double hue, double chroma, double luminance) {
    return hcl_to_rgb_fixed(hue_thousandths(hue), truncate_i64(chroma * 1000), truncate_i64(luminance * 1000));
}

rgb_double hcl_to_rgb_fixed(int64_t h, int64_t c, int64_t l) {
    if (l > 100000) l = 100000;
    if (l <= 0) l = 0;
    if (c > 100000) c = 100000;
    if (c <= 0) c = 0;

    const int64_t d = 2 * (l > 50000 ? l - 50000 : 50000 - l);
    if (c + d > 100000) c = 100000 - d;
    const int64_t hc = c / 2;

    if (h < 0) h = h + (-h / 360000) * 360000 + 360000;
    h %= 360000;

    const int64_t m = l - hc;
    const int64_t big = l + hc;
    const int64_t s = h / 60000;
    const int64_t f = h - 60000 * s;
    const int64_t x = (s % 2 == 0) ? (60000 - f) * m + f * big : (60000 - f) * big + f * m;
    const int64_t mid = x / 60000;

    // 256, not 255: the full luminance gives 256.000, which callers limit.
    const double vm = static_cast<double>(m * 256000 / 100000) * 0.001;
    const double vbig = static_cast<double>(big * 256000 / 100000) * 0.001;
    const double vmid = static_cast<double>(mid * 256000 / 100000) * 0.001;

    if (h <= 60000) return {vbig, vmid, vm};
    if (h <= 120000) return {vmid, vbig, vm};
    if (h <= 180000) return {vm, vbig, vmid};
    if (h <= 240000) return {vm, vmid, vbig};
    if (h <= 300000) return {vmid, vm, vbig};
    return {vbig, vm, vmid};
}

}  // namespace kv1
