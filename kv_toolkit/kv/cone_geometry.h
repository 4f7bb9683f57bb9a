#pragma once
// Where a colour lies in the picture of the double cone (the 440 x 338 pixel
// image of the cone item). The middle level (luminance 50000) is an ellipse
// of half-axes 215 and 41 round (220, 172), seen slightly from above; hue 0
// lies at its top edge, hue 90000 at its right end. White lies 165 pixels
// above the middle level on the axis, black 165 below.
//
// The steps are single precision except the angle's factor pi and the sine
// and cosine, which are taken in double precision and rounded to float: the
// cone image, the points and the guides must all land on the same pixels.

#include <cmath>

namespace kv {

namespace cone_geometry {

constexpr int image_width = 440;
constexpr int image_height = 338;
constexpr float centre_x = 220.0f;
constexpr float centre_y = 172.0f;
constexpr float half_width = 215.0f;    // of the middle level
constexpr float half_height = 41.0f;    // of the middle level
constexpr float half_axis = 165.0f;     // middle level to white or black

}  // namespace cone_geometry

// A colour's place in the cone image: x, its place y0 on the middle level,
// and its own height y.
struct cone_projection {
    float x = 0;
    float y0 = 0;
    float y = 0;
};

// Hue in thousandths of a degree, chroma and luminance 0..100000.
inline cone_projection cone_project(int h, int c, int l) {
    using namespace cone_geometry;
    const float turns = float(h) / 1000.0f / 180.0f;
    const double angle = double(turns) * 3.14159265358979323846;
    const float sin_h = float(std::sin(angle));
    const float cos_h = float(std::cos(angle));
    const float cf = float(c) / 100000.0f;
    cone_projection p;
    p.x = centre_x + half_width * sin_h * cf;
    p.y0 = centre_y - half_height * cos_h * cf;
    p.y = p.y0 - ((float(l) / 50.0f - 1000.0f) * half_axis) / 1000.0f;
    return p;
}

}  // namespace kv
