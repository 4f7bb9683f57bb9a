#pragma once
// The effect's one pair of RGB <-> HCL conversions (hexcone hue, chroma and
// luminance of the double cone). Every stage, slider and control of the
// effect goes through these two, so they all carry the same rounding.

#include <cstdint>

namespace kv1 {

// r, g, b on 0..255. Hue in radians (0..2 pi; a red with g <= b gives a full
// turn), chroma and luminance in percent.
void rgb_to_hcl_double(double& hue, double& chroma, double& luminance, double r, double g, double b);

struct rgb_double {
    double r, g, b;
};

// The inverse, in fixed point on thousandths; red, green and blue come back
// on a 0..256 scale in steps of 0.001 (the callers limit them to 255). Any
// double is accepted: NaN counts as 0.
rgb_double hcl_to_rgb_double(double hue, double chroma, double luminance);

// The inverse on its own fixed-point scales: hue in thousandths of a degree
// (any value; wrapped into a turn), chroma and luminance on 0..100000.
rgb_double hcl_to_rgb_fixed(int64_t hue_thousandths, int64_t chroma, int64_t luminance);

// The inverse's first step: a hue in radians as whole thousandths of a degree,
// truncated toward zero (not yet wrapped into 0..359,999). A hue too large for
// 64 bits is reduced modulo 2 pi first; NaN gives 0.
int64_t hue_thousandths(double hue);

}  // namespace kv1
