// The cone image of the editor, and the logos and window icon built on it.
//
// Each pixel shows the point of the cone's outer surface (chroma
// 100000 - 2 |L - 50000|) that lies nearest the viewer on its line of sight,
// in that point's own colour, so a colour on the visible surface sits on its
// own colour when the editor projects it (kv::cone_project). The projection
// is orthographic: with u = (X - 220) / 215, v = c cos h and l = (L - 50000)
// / 50000, a pixel fixes u and w = (172 - Y) / 41 = v + (165 / 41) l. On the
// surface c = 1 - |l|, and u^2 + v^2 = c^2 is a quadratic in l on each half;
// the largest root is the nearest point (smallest v).
#include "art.h"

#include "kv/cone_geometry.h"
#include "kv/hcl.h"

#include <QPainter>

#include <cmath>
#include <optional>

namespace art {

namespace {

struct surface_point {
    int h, c, l;
};

// The visible surface point under cone coordinates (x, y), if any.
std::optional<surface_point> surface_at(double x, double y) {
    using namespace kv::cone_geometry;
    const double u = (x - centre_x) / half_width;
    const double w = (centre_y - y) / half_height;
    const double k = half_axis / half_height;
    const double a = k * k - 1.0;
    const double cst = u * u + w * w - 1.0;
    double best = -2.0;
    // Upper half (l >= 0, c = 1 - l) and lower half (l <= 0, c = 1 + l).
    const double bs[2] = {2.0 - 2.0 * w * k, -2.0 * w * k - 2.0};
    for (int half = 0; half < 2; ++half) {
        const double b = bs[half];
        const double disc = b * b - 4.0 * a * cst;
        if (disc < 0) continue;
        const double root = std::sqrt(disc);
        for (double l : {(-b + root) / (2.0 * a), (-b - root) / (2.0 * a)}) {
            const bool valid = half == 0 ? (l >= 0.0 && l <= 1.0) : (l <= 0.0 && l >= -1.0);
            if (valid && l > best) best = l;
        }
    }
    if (best < -1.0) return std::nullopt;
    const double c = 1.0 - std::abs(best);
    const double v = w - k * best;
    double hue = std::atan2(u, v) * 180.0 / M_PI;
    if (hue < 0) hue += 360.0;
    return surface_point{int(std::lround(hue * 1000.0)) % 360000, int(std::lround(c * 100000.0)),
                         int(std::lround(50000.0 + best * 50000.0))};
}

QRgb colour_of(const surface_point& s) {
    int r = 0, g = 0, b = 0;
    kv::hcl_to_rgb_8(s.h, s.c, s.l, r, g, b);
    return qRgb(r, g, b);
}

// The middle level's rim: solid in front, dotted behind. The front line runs
// just below the rim, so the rim's own pixels keep their colour.
void draw_middle_level(QPainter& p) {
    using namespace kv::cone_geometry;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ellipse(centre_x - half_width, centre_y - half_height, 2 * half_width, 2 * half_height);
    QPen back(QColor(32, 32, 32, 150), 1.0);
    back.setDashPattern({1.0, 2.0});
    p.setPen(back);
    p.drawArc(ellipse, 0, 180 * 16);
    p.setPen(QPen(QColor(32, 32, 32, 150), 1.0));
    p.drawArc(ellipse.translated(0, 1.5), 180 * 16, 180 * 16);
}

void draw_cone(QPainter& p, int width, double scale, double x, double y) {
    const int h = int(std::ceil(kv::cone_geometry::image_height * scale));
    // Whole pixels: a fractional place would resample and blur the cone.
    p.drawImage(QPoint(int(std::lround(x)), int(std::lround(y))), render_cone(width, h, scale, 0, 0));
}

}  // namespace

QImage render_cone(int width, int height, double scale, double offset_x, double offset_y) {
    constexpr int n = 4;  // subsamples per axis for the silhouette
    QImage img(width, height, QImage::Format_ARGB32);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            const auto cone_x = [&](double sx) { return (px + sx - offset_x) / scale; };
            const auto cone_y = [&](double sy) { return (py + sy - offset_y) / scale; };
            // The silhouette is convex: when the four outer subsamples are
            // inside, so are the others, and the pixel is fully covered.
            const double lo = 0.5 / n, hi = (n - 0.5) / n;
            const bool covered = surface_at(cone_x(lo), cone_y(lo)) && surface_at(cone_x(hi), cone_y(lo)) &&
                                 surface_at(cone_x(lo), cone_y(hi)) && surface_at(cone_x(hi), cone_y(hi));
            int inside = covered ? n * n : 0;
            int sum_r = 0, sum_g = 0, sum_b = 0;
            for (int j = 0; j < n && !covered; ++j) {
                for (int i = 0; i < n; ++i) {
                    const auto s = surface_at(cone_x((i + 0.5) / n), cone_y((j + 0.5) / n));
                    if (!s) continue;
                    const QRgb c = colour_of(*s);
                    ++inside;
                    sum_r += qRed(c);
                    sum_g += qGreen(c);
                    sum_b += qBlue(c);
                }
            }
            if (inside == 0) {
                img.setPixel(px, py, qRgba(0, 0, 0, 0));
                continue;
            }
            const int alpha = (inside * 255 + n * n / 2) / (n * n);
            const auto centre = surface_at(cone_x(0.5), cone_y(0.5));
            QRgb c = centre ? colour_of(*centre)
                            : qRgb((sum_r + inside / 2) / inside, (sum_g + inside / 2) / inside,
                                   (sum_b + inside / 2) / inside);
            img.setPixel(px, py, qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
        }
    }
    return img;
}

QImage editor_cone() {
    using namespace kv::cone_geometry;
    QImage cone =
        render_cone(image_width, image_height, 1.0, 0, 0).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&cone);
    draw_middle_level(p);
    p.end();
    return cone;
}

void draw_cone_images(sheet& s, const fonts& f) {
    using namespace kv::cone_geometry;
    s.add("gui/huvola/huvola.png", editor_cone());

    QRawFont regular = f.regular;
    QRawFont bold = f.bold;

    // Header logo, shown unscaled at 308 x 28: the cone's mark and the name.
    {
        QImage logo = blank(308, 28);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        draw_cone(p, 36, 27.0 / image_height, 2, 0);
        bold.setPixelSize(19);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::text);
        p.drawPath(text_path(bold, "Huvola", 44, 21));
        s.add("images/logo_hv_long.png", logo);
    }

    // The program's logo, 2:1 (shown at 174 x 87 in the about box).
    {
        QImage logo = blank(348, 174);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        const double scale = 0.40;
        draw_cone(p, 177, scale, 4, (174 - image_height * scale) / 2.0);
        bold.setPixelSize(42);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::text);
        const double w = text_width(bold, "Huvola");
        p.drawPath(text_path(bold, "Huvola", 196 + (148 - w) / 2.0, 102));
        s.add("images/logo_hv.png", logo);
    }

    // The toolkit's fallback logo: the maker's name.
    {
        QImage logo = blank(348, 174);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        regular.setPixelSize(52);
        const double w = text_width(regular, "Kestrova");
        p.setPen(Qt::NoPen);
        p.setBrush(palette::text);
        p.drawPath(text_path(regular, "Kestrova", (348 - w) / 2.0, 100));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(QRect(int((348 - w) / 2.0), 116, int(w), 2), palette::border);
        s.add("images/logo.png", logo);
    }

    // Window icon: the coloured cone on a dark rounded square.
    {
        QImage icon = blank(256, 256);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(72, 72, 72), 2.0));
        p.setBrush(QColor(38, 38, 38));
        p.drawRoundedRect(QRectF(5, 5, 246, 246), 40, 40);
        const double scale = 0.52;
        draw_cone(p, 229, scale, 13.5, (256 - image_height * scale) / 2.0);
        s.add("images/icon_hv.png", icon);
    }
}

}  // namespace art
