// Line, path and polygon drawing on the calling thread.

#include "kv/draw.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/image_rows.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace kv {

namespace {

// A float or double result brought into the int range; NaN gives 0.
template <typename F>
int to_int(F v) {
    // NaN, the only value unequal to itself, gives 0. Values beyond the int range take its nearest
    // end, and the rest are truncated toward zero.
    if (v != v) return 0;
    if (v <= F(INT_MIN)) return INT_MIN;
    if (v >= F(INT_MAX)) return INT_MAX;
    return int(v);
}

// Rounded to the nearest integer, halves away from zero.
template <typename F>
int rounded(F v) {
    return to_int(std::round(v));
}

}  // namespace

// Distance from P to the segment A-B. t is the dot product over the squared length: below 0 it
// takes A, above 1 it leaves c at B, and in between it gives the foot of the perpendicular. For A
// (0,0), B (10,0) and P (5,3), t is 0.5 and the distance 3; P (12,4) gives t 1.2 and sqrt(20).
float distance_point_line(int px, int py, int ax, int ay, int bx, int by) {
    float cx = float(bx), cy = float(by);
    if (ax != bx || ay != by) {
        const double ux = double(bx) - double(ax), uy = double(by) - double(ay);
        const double length2 = ux * ux + uy * uy;
        const double along = (double(px) - double(ax)) * ux + (double(py) - double(ay)) * uy;
        const float t = float(along) / float(length2);
        if (t < 0.0f) {
            cx = float(ax);
            cy = float(ay);
        } else if (!(t > 1.0f)) {
            cx = float(ax) + t * float(ux);
            cy = float(ay) + t * float(uy);
        }
    }
    const float dx = float(px) - cx, dy = float(py) - cy;
    return std::sqrt(dx * dx + dy * dy);
}

// Clips the segment in place to 0..right and 0..bottom. It returns true when nothing is left to
// draw and false when the possibly shortened segment lies inside.
bool clip_line(int& x0, int& y0, int& x1, int& y1, int right, int bottom) {
    auto code = [right, bottom](int x, int y) {
        int c = x < 0 ? 1 : (x > right ? 2 : 0);
        c |= y < 0 ? 4 : (y > bottom ? 8 : 0);
        return c;
    };
    // x0 + (x1 - x0) * (at - y0) / (y1 - y0), the product and quotient in
    // single precision from 64-bit differences.
    auto along = [](int from, int to, int at_from, int at_to, int at) {
        const float t = float(int64_t(to) - from) * float(int64_t(at) - at_from) / float(int64_t(at_to) - at_from);
        // Truncated in 64 bits: the sum may be in range where t alone is not.
        const float limit = 4.0e18f;
        // The clamp to ±4e18 keeps the float-to-int64 conversion in range; NaN becomes 0.
        const int64_t whole = t != t ? 0 : int64_t(std::min(std::max(t, -limit), limit));
        return to_int(double(int64_t(from) + whole));
    };
    int c0 = code(x0, y0), c1 = code(x1, y1);
    // Each step puts one end on a border; a few steps settle any segment.
    for (int step = 0; step < 16; ++step) {
        if ((c0 | c1) == 0) return false;
        if (c0 & c1) return true;
        const bool first = c0 != 0;
        const int c = first ? c0 : c1;
        int x, y;
        // Borders are tried below, above, right, left. along never divides by zero: a y border is
        // chosen only when the other end is not beyond it too (else the shared bit would have
        // rejected the segment), so y0 and y1 differ; x borders likewise.
        if (c & 8) {
            y = bottom;
            x = along(x0, x1, y0, y1, y);
        } else if (c & 4) {
            y = 0;
            x = along(x0, x1, y0, y1, y);
        } else if (c & 2) {
            x = right;
            y = along(y0, y1, x0, x1, x);
        } else {
            x = 0;
            y = along(y0, y1, x0, x1, x);
        }
        if (first) {
            x0 = x;
            y0 = y;
            c0 = code(x0, y0);
        } else {
            x1 = x;
            y1 = y;
            c1 = code(x1, y1);
        }
    }
    // A segment still unsettled after sixteen steps is treated as outside.
    return true;
}

// Source-over of non-premultiplied ARGB. a is the source's alpha share and b the destination's
// share left under it. The result's alpha is (a + b) scaled to 255, and each colour is the two
// colours weighted by a and b over a + b.
pixel_argb blend_over(pixel_argb destination, pixel_argb source) {
    const float a = float(source.a()) / 255.0f;
    // Nearly opaque and nearly transparent sources return a pixel unchanged. This also keeps a + b
    // above 0.001, so f stays finite.
    if (a > 0.999f) return source;
    if (a < 0.001f) return destination;
    const float b = (1.0f - a) * float(destination.a()) / 255.0f;
    const float f = 1.0f / (a + b);
    auto mixed = [a, b, f](uint8_t s, uint8_t d) {
        return uint8_t(uint32_t(int((float(s) * a + float(d) * b) * f)) & 255u);
    };
    return pixel_argb(uint8_t(uint32_t(int((a + b) * 255.0f)) & 255u), mixed(source.r(), destination.r()),
                      mixed(source.g(), destination.g()), mixed(source.b(), destination.b()));
}

namespace {

// The image as rows of `bytes`-byte pixels and the colour as the bytes of
// one pixel.
struct canvas {
    image_rows rows;
    int bytes;
    unsigned char colour[4];

    unsigned char* at(int64_t x, int64_t y) const { return rows.row(y) + x * bytes; }
    void put(int64_t x, int64_t y) const { std::memcpy(at(x, y), colour, std::size_t(bytes)); }

    // Weight g of 0..1024 toward the colour.
    void blend(int64_t x, int64_t y, int g) const {
        unsigned char* p = at(x, y);
        // Pixels other than 4 bytes mix each byte linearly: g 512 with a byte of 100 and a colour
        // of 200 gives (512 · 100 + 512 · 200) / 1024 = 150.
        if (bytes != 4) {
            for (int b = 0; b < bytes; ++b)
                p[b] = static_cast<unsigned char>(((1024 - g) * p[b] + g * colour[b]) / 1024);
            return;
        }
        // A fully transparent colour only lowers the pixel's alpha by the share g and leaves its
        // colour bytes.
        if (colour[3] == 0) {
            p[3] = static_cast<unsigned char>(((1024 - g) * p[3]) / 1024);
            return;
        }
        uint32_t c, d;
        std::memcpy(&c, colour, 4);
        std::memcpy(&d, p, 4);
        // Otherwise the colour's alpha, scaled by g / 1024, goes into its top byte, and the pixel
        // is composited with blend_over.
        const int alpha = int(float(g) / 1024.0f * float(colour[3]));
        c = (c & 0x00FFFFFFu) | (uint32_t(alpha & 255) << 24);
        const uint32_t r = blend_over(pixel_argb(d), pixel_argb(c)).value;
        std::memcpy(p, &r, 4);
    }
};

template <typename Impl, typename Pixel>
canvas canvas_of(Impl& image, const Pixel& colour) {
    canvas c{rows_of(image), 0, {0, 0, 0, 0}};
    // The two containers whose pixel size is a run-time property are checked for 4-byte pixels;
    // the others take the size from their type.
    if constexpr (std::is_same_v<Impl, image_crossbreed> || std::is_same_v<Impl, image_freeimage>) {
        check_word_pixels(
            const_image_rows{c.rows.first, c.rows.pitch, c.rows.width, c.rows.height, c.rows.bytes_per_pixel});
        c.bytes = 4;
    } else {
        c.bytes = Impl::bytes_per_pixel();
    }
    static_assert(sizeof(Pixel) <= 4, "pixels of at most 4 bytes");
    // Colour bytes past sizeof(Pixel) stay 0.
    std::memcpy(c.colour, &colour, sizeof(Pixel));
    return c;
}

// The plain line's pixels, both ends included.
void bresenham(const canvas& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // err starts at dx - dy. Each pass steps in x when 2·err >= -dy and in y when 2·err <= dx,
    // both at once on a diagonal, and the loop stops after drawing the far end.
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int64_t err = dx - dy;
    for (;;) {
        image.put(x0, y0);
        if (x0 == x1 && y0 == y1) return;
        const int64_t e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

// The hard centre line of thin wide lines (midpoint algorithm).
void midpoint(const canvas& image, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // Draws major + 1 pixels, one per step along the longer axis, and m >= 0 takes a diagonal
    // step. From (0,0) to (4,2), m starts at 0 and the pixels are (0,0), (1,1), (2,1), (3,2),
    // (4,2).
    const int64_t adx = std::llabs(x1 - x0), ady = std::llabs(y1 - y0);
    const int64_t sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    const bool x_major = adx >= ady;
    const int64_t major = std::max(adx, ady), minor = std::min(adx, ady);
    int64_t m = 2 * minor - major;
    int64_t x = x0, y = y0;
    for (int64_t i = 0; i <= major; ++i) {
        image.put(x, y);
        if (m >= 0) {
            x += sx;
            y += sy;
            m += 2 * (minor - major);
        } else {
            if (x_major)
                x += sx;
            else
                y += sy;
            m += 2 * minor;
        }
    }
}

// Pairs (a, b) of sorted crossings of one row: pixels a <= x < b, held to
// the image. Stops at the first pair starting right of the image.
template <typename F>
void for_each_span(std::vector<int>& crossings, int width, F&& f) {
    // Sorting pairs entering and leaving crossings, and an odd last crossing is ignored. Once a
    // pair starts at or beyond width, every later pair does too.
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
        int a = crossings[i], b = crossings[i + 1];
        if (a >= width) return;
        if (b <= 0) continue;
        a = std::max(a, 0);
        b = std::min(b, width);
        if (a < b) f(a, b);
    }
}

struct point_f {
    double x, y;
};

// The part of a pixel a segment keeps (0..1024) at coverage c = distance /
// width: 0 within hardness / 2, rising linearly to 1024 at 1 - hardness / 2.
// Hardness 1 or more is the hard edge the rise approaches.
int kept_part(float c, float hardness) {
    // Below hardness / 2 the result is negative, v times 1024 (c 0.1 with hardness 0.5 gives
    // -153), which wide_line reads as the fully coloured core. Above it the rise spans 1 -
    // hardness, so c 0.5 gives 512 and c 0.875 gives 1024.
    const float v = c - hardness / 2.0f;
    if (hardness >= 1.0f) return v > 0.0f ? 1024 : 0;
    const float e = v > 0.0f ? 1.0f - hardness : 1.0f;
    const float q = v / e * 1024.0f;
    return std::clamp(to_int(std::min(q, 2048.0f)), INT_MIN, 1024);
}

void wide_line(const canvas& image, int x0, int y0, int x1, int y1, float width, float hardness, int px, int py,
               float previous_width, float previous_hardness) {
    // Any non-finite width or hardness draws nothing, not even the centre line.
    if (!std::isfinite(width) || !std::isfinite(hardness) || !std::isfinite(previous_width) ||
        !std::isfinite(previous_hardness))
        return;
    const int W = image.rows.width, H = image.rows.height;
    // From here on the clipped ends serve the outline, the distances and the centre line.
    if (clip_line(x0, y0, x1, y1, W - 1, H - 1)) return;

    const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    const int64_t length2 = dx * dx + dy * dy;
    const float length = float(std::sqrt(double(length2)));
    float ux = 1.0f, uy = 0.0f;
    // A one-point segment takes the direction (1, 0).
    if (length2 != 0) {
        ux = float(dx) / length;
        uy = float(dy) / length;
    }

    // width acts as a radius, since coverage is distance / width. The outline stretches the
    // segment by 1 + width at both ends and on both sides: (0,5)-(10,5) with width 2 gets corners
    // (-3,2), (13,2), (13,8), (-3,8).
    if (width > 1.0f) {
        const float r = 1.0f + width;
        const float Dx = ux * r, Dy = uy * r;
        const float Nx = Dy, Ny = -Dx;
        const point_f q[4] = {
            {double(rounded(float(x0) - Dx + Nx)), double(rounded(float(y0) - Dy + Ny))},
            {double(rounded(float(x1) + Dx + Nx)), double(rounded(float(y1) + Dy + Ny))},
            {double(rounded(float(x1) + Dx - Nx)), double(rounded(float(y1) + Dy - Ny))},
            {double(rounded(float(x0) - Dx - Nx)), double(rounded(float(y0) - Dy - Ny))},
        };
        const int edges[4][2] = {{0, 3}, {1, 0}, {2, 1}, {3, 2}};
        // A joint needs a previous point other than (0,0) and a previous width above 1; a negative
        // previous width or hardness stands for the current one.
        const bool joint = (px != 0 || py != 0) && (previous_width < 0.0f ? width : previous_width) > 1.0f;
        const float pw = previous_width < 0.0f ? width : previous_width;
        const float ph = previous_hardness < 0.0f ? hardness : previous_hardness;

        // Rows beyond the outline's corners have no crossings: only the rows
        // between them are looked at.
        double top = q[0].y, bottom = q[0].y;
        for (const point_f& corner : q) {
            top = std::min(top, corner.y);
            bottom = std::max(bottom, corner.y);
        }
        const int first_row = int(std::max(0.0, top)), last_row = int(std::min(double(H - 1), bottom));
        std::vector<int> crossings;
        for (int y = first_row; y <= last_row; ++y) {
            crossings.clear();
            for (const auto& e : edges) {
                const point_f& P = q[e[0]];
                const point_f& Q = q[e[1]];
                // The half-open test counts a corner shared by two edges once and skips horizontal
                // edges, so the division is never by zero.
                if ((P.y < y && y <= Q.y) || (Q.y < y && y <= P.y))
                    crossings.push_back(rounded(P.x + (Q.x - P.x) * ((double(y) - P.y) / (Q.y - P.y))));
            }
            for_each_span(crossings, W, [&](int a, int b) {
                for (int x = a; x < b; ++x) {
                    const float d = distance_point_line(x, y, x0, y0, x1, y1);
                    float c = std::min(d / width, 1.0f);
                    if (c < 0.0f) c = 0.0f;
                    const int k_raw = kept_part(c, hardness);
                    const int k = std::max(k_raw, 0);
                    // With a joint the pixel may already hold the previous segment's colour at
                    // weight 1024 - U. V is chosen so both blends reach 1024 - k: for the linear
                    // byte mix, U 512 and k 256 give V 512, and 1 - (1 - 512/1024)(1 - 512/1024) =
                    // 768/1024.
                    if (joint) {
                        // Pixels of the core are fully coloured whatever was there.
                        if (k_raw <= 0) {
                            image.blend(x, y, 1024);
                            continue;
                        }
                        const float u = distance_point_line(x, y, x0, y0, px, py) / pw;
                        const int U = std::clamp(kept_part(u, ph), 0, 1024);
                        // The previous segment left the pixel full colour.
                        if (U == 0) continue;
                        const int V = to_int(float(U - k) / float(U) * 1024.0f);
                        // V <= 0 when k >= U: the previous segment already coloured the pixel at
                        // least as much.
                        if (V > 0) image.blend(x, y, V);
                        continue;
                    }
                    // Without a joint the weight is 1024 - k: the core gets full colour and pixels
                    // with k 1024 stay as they are.
                    if (k != 1024) image.blend(x, y, 1024 - k);
                }
            });
        }
    }
    // Lines thinner than 4 get the hard centre line on top; widths up to 1 get only this line.
    if (width < 4.0f) midpoint(image, x0, y0, x1, y1);
}

}  // namespace

template <typename Impl>
void image_unified<Impl>::draw_line(int x0, int y0, int x1, int y1, pixel_type colour) {
    const canvas c = canvas_of(image, colour);
    if (c.rows.empty()) return;
    // clip_line returns true for a segment wholly outside the image.
    if (clip_line(x0, y0, x1, y1, c.rows.width - 1, c.rows.height - 1)) return;
    bresenham(c, x0, y0, x1, y1);
}

template <typename Impl>
void image_unified<Impl>::draw_line(int x0, int y0, int x1, int y1, pixel_type colour, float width, float hardness,
                                    int previous_x, int previous_y, float previous_width, float previous_hardness) {
    const canvas c = canvas_of(image, colour);
    if (c.rows.empty()) return;
    wide_line(c, x0, y0, x1, y1, width, hardness, previous_x, previous_y, previous_width, previous_hardness);
}

template <typename Impl>
void image_unified<Impl>::draw_path(const std::vector<point_2d>& points, pixel_type colour, float width, float hardness,
                                    bool closed) {
    const canvas c = canvas_of(image, colour);
    if (c.rows.empty() || points.size() < 2) return;
    // Segments are drawn without joints: previous point (0,0) and negative previous width and
    // hardness switch them off.
    for (std::size_t i = 1; i < points.size(); ++i)
        wide_line(c, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, width, hardness, 0, 0, -1.0f, -1.0f);
    if (closed)
        wide_line(c, points.back().x, points.back().y, points.front().x, points.front().y, width, hardness, 0, 0, -1.0f,
                  -1.0f);
}

template <typename Impl>
int image_unified<Impl>::draw_polygon(const std::vector<point_2d>& points, pixel_type colour, bool alpha_only) {
    const canvas c = canvas_of(image, colour);
    if (c.rows.empty()) return 0;
    // alpha_only counts only for 4-byte pixels, and then only byte 3 takes the colour's alpha.
    const bool alpha = alpha_only && c.bytes == 4;
    const std::size_t n = points.size();
    int64_t count = 0;
    std::vector<int> crossings;
    for (int y = 0; y < c.rows.height; ++y) {
        crossings.clear();
        // Each point's edge runs to the point before it, and the first point's to the last, so the
        // outline is closed; with no points no row has crossings.
        for (std::size_t i = 0; i < n; ++i) {
            const point_2d& p = points[i];
            const point_2d& q = points[i == 0 ? n - 1 : i - 1];
            // Crossings are truncated, not rounded as in wide_line. On a large enough image, the
            // square (0,0), (4,0), (4,4), (0,4) crosses rows 1 to 4 at x 0 and 4, fills four
            // pixels per row and returns 16.
            if ((p.y < y && y <= q.y) || (q.y < y && y <= p.y)) {
                const double x = double(p.x) + (double(q.x) - double(p.x)) *
                                                   ((double(y) - double(p.y)) / (double(q.y) - double(p.y)));
                crossings.push_back(to_int(x));
            }
        }
        for_each_span(crossings, c.rows.width, [&](int a, int b) {
            for (int x = a; x < b; ++x) {
                if (alpha)
                    c.at(x, y)[3] = c.colour[3];
                else
                    c.put(x, y);
            }
            count += b - a;
        });
    }
    return int(std::min<int64_t>(count, INT_MAX));
}

// Instantiates the four drawing members for every container of the list.
#define KV_DRAW_INSTANCES(Impl)                                                                                 \
    template void image_unified<Impl>::draw_line(int, int, int, int, pixel_type);                               \
    template void image_unified<Impl>::draw_line(int, int, int, int, pixel_type, float, float, int, int, float, \
                                                 float);                                                        \
    template void image_unified<Impl>::draw_path(const std::vector<point_2d>&, pixel_type, float, float, bool); \
    template int image_unified<Impl>::draw_polygon(const std::vector<point_2d>&, pixel_type, bool);

KV_IMAGE_CONTAINERS(KV_DRAW_INSTANCES)
#undef KV_DRAW_INSTANCES

}  // namespace kv
