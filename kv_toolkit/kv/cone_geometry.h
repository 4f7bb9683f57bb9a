#pragma once
// Where a colour lies in the picture of the double cone (the 440 x 338 pixel
// image of the cone item), and how a drag in that picture changes a colour.
// The middle level (luminance 50000) is an ellipse of half-axes 215 and 41
// round (220, 172), seen slightly from above; hue 0 lies at its top edge,
// hue 90000 at its right end. White lies 165 pixels above the middle level
// on the axis, black 165 below.
//
// The steps are single precision except the angle's factor pi and the sine
// and cosine, which are taken in double precision and rounded to float: the
// cone image, the points and the guides must all land on the same pixels.
//
// Hue is in thousandths of a degree, chroma and luminance 0..100000, as the
// HCL conversions of kv/hcl.h give them.

#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kv {

namespace cone_geometry {

constexpr int image_width = 440;
constexpr int image_height = 338;
constexpr float centre_x = 220.0f;
constexpr float centre_y = 172.0f;
constexpr float half_width = 215.0f;  // of the middle level
constexpr float half_height = 41.0f;  // of the middle level
constexpr float half_axis = 165.0f;   // middle level to white or black
constexpr double pi = 3.14159265358979323846;

}  // namespace cone_geometry

// The angle of a hue in radians: the quotient in single precision, the
// factor pi in double.
inline double cone_angle(int h) {
    const float turns = float(h) / 1000.0f / 180.0f;
    return double(turns) * cone_geometry::pi;
}

// A colour's place in the cone image: x, its place y0 on the middle level,
// and its own height y.
struct cone_projection {
    float x = 0;
    float y0 = 0;
    float y = 0;
};

// Sine and cosine of a hue's angle, each rounded to float.
struct cone_direction {
    float sin_h = 0;
    float cos_h = 0;
};

inline cone_direction cone_direction_of(int h) {
    const double angle = cone_angle(h);
    return {float(std::sin(angle)), float(std::cos(angle))};
}

inline cone_projection cone_project(int h, int c, int l) {
    using namespace cone_geometry;
    const cone_direction d = cone_direction_of(h);
    const float cf = float(c) / 100000.0f;
    cone_projection p;
    p.x = centre_x + half_width * d.sin_h * cf;
    p.y0 = centre_y - half_height * d.cos_h * cf;
    p.y = p.y0 - ((float(l) / 50.0f - 1000.0f) * half_axis) / 1000.0f;
    return p;
}

// The source marker's place, in whole pixels: its middle-level height is
// truncated before the luminance is added, so the marker may sit up to a
// pixel away from where cone_project puts the same colour.
inline QPoint cone_project_whole(int h, int c, int l) {
    using namespace cone_geometry;
    const cone_direction d = cone_direction_of(h);
    const float cf = float(c) / 100000.0f;
    const int x = int(half_width * d.sin_h * cf + centre_x);
    const int y0 = int(centre_y - half_height * d.cos_h * cf);
    const int y = int(float(y0) + (float(l) / 50.0f - 1000.0f) * -half_axis / 1000.0f);
    return QPoint(x, y);
}

// The level of luminance l seen from the side: an ellipse always centred on
// (220, 172), whose size follows l (whole pixels, integer arithmetic).
// Black and white give an empty rectangle at the centre.
inline QRect cone_cross_section(int l) {
    const int a = std::clamp(l, 0, 100000);
    const int w = (21500000 - 430 * std::abs(a - 50000)) / 100000;
    const int v = 41 * w / 215;
    return QRect(220 - w, 172 - v, 2 * w, 2 * v);
}

// The radius in pixels of the circle that shows a point's radius of
// influence (a distance in the 16-bit RGB cube).
inline int cone_influence_radius(int radius) {
    return radius / 335;
}

// ---- dragging ----

// What a drag changes. Control moves hue and chroma under the pointer in the
// cone's top view; Alt holds the colour (the hooks still run, so the preview
// can be refreshed without a change); otherwise the vertical movement
// changes the luminance.
enum class cone_drag { luminance, top_view, hold };

inline cone_drag cone_drag_for(bool control, bool alt) {
    if (control) return cone_drag::top_view;
    if (alt) return cone_drag::hold;
    return cone_drag::luminance;
}

// The factor from pointer pixels to drag units: Shift drags ten times finer.
inline float cone_drag_factor(bool shift) {
    return shift ? 0.05f : 0.5f;
}

struct cone_hcl {
    int h = 0;
    int c = 0;
    int l = 0;
};

// A top-view drag by (dx, dy) drag units: the colour's point on the middle
// level moves with the pointer, the vertical step stretched by 256 / 70 for
// the flattened ellipse. The hue comes out in -90000..270000; the caller's
// conversion to RGB reduces it and limits the chroma to the bi-cone, so C'
// may exceed 100000 here.
inline cone_hcl cone_drag_top_view(int h, int c, int l, float dx, float dy) {
    const float y1 = dy * 256.0f / 70.0f;
    const float cf = float(c) / 1000.0f;
    const double angle = cone_angle(h);
    const double x = double(dx) + std::sin(angle) * double(cf);
    const double y = double(y1) - std::cos(angle) * double(cf);
    const float hue = (x == 0.0 && y == 0.0) ? 0.0f : float(90.0 + std::atan2(y, x) * 180.0 / cone_geometry::pi);
    cone_hcl out;
    out.h = int(hue * 1000.0f);
    out.c = int(std::sqrt(x * x + y * y) * 1000.0);
    out.l = l;
    return out;
}

// A luminance drag by dy drag units (down is darker): 445 units per unit,
// 222.5 per pointer pixel, 22.25 with Shift.
inline int cone_drag_luminance(int l, float dy) {
    return int(dy * -445.0f + float(l));
}

}  // namespace kv
