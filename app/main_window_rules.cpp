/*
 * Window-free helpers for the main window: its opening rectangle, the integer conversions between
 * faders and their fields, and the histogram. The histogram runs in a fixed order: a preview sized
 * by histogram_preview_size (with histogram_preview_scale relating it back to the source) is
 * counted by count_histogram into four normalised arrays. paint_histogram then turns those arrays
 * into curves through histogram_polyline. The converters come in pairs, field from fader and fader
 * from field, and each clamps to its fader's range on the way back.
 */
#include "main_window_rules.h"

#include <QPainter>
#include <QPen>

#include "kv/image_threaded_process.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

// A 1920 x 1080 screen gives w = 1370 - 20 = 1350 and h = 1008 - 50 = 958 at (960 - 675, 540 -
// 479) = (285, 61); an 800 x 600 screen gives 780 x 550, moved to (10, 10).
QRect main_window_geometry(QSize screen) {
    const int sw = screen.width(), sh = screen.height();
    const int w = std::min(sw, 1370) - 20;
    const int h = std::min(sh, 1008) - 50;
    QRect r(sw / 2 - w / 2, sh / 2 - h / 2, w, h);
    if (sw < 1000) r.moveTo(10, 10);
    return r;
}

// Rounds halves upward: 2.5 gives 3, and -2.5 gives floor(-2.0) = -2.
int medium_field_from_fader(float value) {
    return static_cast<int>(std::floor(value + 0.5f));
}

// The cast truncates toward zero: 15.9 gives 1 and -15.0 gives -1.
int tenth_field_from_fader(float value) {
    return static_cast<int>(value / 10.0f);
}

// Field 50 gives 500; field 150 gives 1500, clamped to 1000.
int tenth_fader_from_field(int field) {
    return std::clamp(field * 10, -1000, 1000);
}

// 6250 gives 50 percent; 12499 gives 99.992, truncated to 99.
int luminance_field_from_fader(float value) {
    return static_cast<int>(value / 12500.0f * 100.0f);
}

// Field 50 gives 50 / 100 * 100000 * 0.125 = 6250; field 120 gives 15000, clamped to 12500.
int luminance_fader_from_field(int field) {
    return std::clamp(static_cast<int>(field / 100.0 * 100000.0 * 0.125), -12500, 12500);
}

// 4000 x 3000 has q = 1.33 and gives 1000 x 750; 3000 x 4000 gives 750 x 1000; a square 2000 x
// 2000 has q = 1, not above 1, and gives 1000 x 1000.
QSize histogram_preview_size(int width, int height) {
    if (width <= 1000 && height <= 1000) return {width, height};
    const float q = float(width) / float(height);
    if (q > 1.0f) return {1000, static_cast<int>(1000.0f / q)};
    return {static_cast<int>(q * 1000.0f), 1000};
}

// 4000 x 3000 against a 1000 x 750 preview gives 4.0; an empty preview or one at full size gives
// 1, which avoids a division by zero.
float histogram_preview_scale(int width, int height, QSize preview) {
    const int longer = std::max(width, height);
    const int preview_longer = std::max(preview.width(), preview.height());
    if (preview_longer < 1 || preview == QSize(width, height)) return 1.0f;
    return float(longer) / float(preview_longer);
}

void count_histogram(const kv::image_unified<kv::image_crossbreed>& preview, histogram_arrays& bins) {
    // Zeroed first, so a zero-sized preview leaves every array at 0.
    for (auto& a : bins) a.fill(0.0f);
    const int w = preview.image.width(), h = preview.image.height();
    // Whole counts per band of rows on the workers, summed in any order:
    // every count stays far below 2^24 and so is exact as a float, the
    // same as adding 1 per pixel.
    using counts = std::array<std::array<uint32_t, 256>, 4>;
    std::mutex mutex;
    counts total{};
    if (w > 0 && h > 0) {
        // The bands only read the pixels (a shared copy would be detached by
        // the pass's row access: the image itself is taken).
        auto& shared = const_cast<kv::image_unified<kv::image_crossbreed>&>(preview);
        // In chunks taken on demand: one late worker does not hold up the count.
        kv::image_threaded_process_in_chunks<kv::image_crossbreed>(
            shared, 64,
            [&](kv::image_unified<kv::image_crossbreed>&, kv::unified_pixel_iterator<kv::image_crossbreed> begin,
                kv::unified_pixel_iterator<kv::image_crossbreed> end, std::size_t) {
                // Each chunk counts into its own local arrays without the lock and takes the mutex
                // only once, to merge.
                counts band{};
                for (const auto* p = reinterpret_cast<const uint32_t*>(begin.current);
                     p < reinterpret_cast<const uint32_t*>(end.current); ++p) {
                    // Each pixel is read as one 32-bit word: red in bits 16 to 23, green in 8 to
                    // 15, blue in 0 to 7; the top byte is not read.
                    const unsigned r = (*p >> 16) & 0xFF, g = (*p >> 8) & 0xFF, b = *p & 0xFF;
                    ++band[0][r];
                    ++band[1][g];
                    ++band[2][b];
                    // Integer mean: r = 255, g = 0, b = 1 gives 256 / 3 = 85.
                    ++band[3][(r + g + b) / 3];
                }
                const std::lock_guard<std::mutex> lock(mutex);
                for (int k = 0; k < 4; ++k)
                    for (int i = 0; i < 256; ++i) total[k][i] += band[k][i];
            });
    }
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 256; ++i) bins[k][i] = static_cast<float>(total[k][i]);
    for (auto& a : bins) {
        const float top = *std::max_element(a.begin(), a.end());
        // An empty preview has nothing to scale to.
        if (top <= 0.0f) continue;
        // The largest bin of each array becomes 1.0 and the others fall between 0 and 1.
        for (float& v : a) v /= top;
    }
}

QPolygonF histogram_polyline(const std::array<float, 256>& bins, const QRect& rect) {
    const double x1 = rect.left(), y1 = rect.top(), y2 = rect.bottom();
    const double W = rect.width(), H = rect.height();
    QPolygonF line;
    // Two closing points plus two per bin: 2 + 2 * 256 = 514.
    line.reserve(514);
    line << QPointF(x1, y2 + 1);
    for (int i = 0; i < 256; ++i) {
        // Bin 0 gives v = 0, so y = y1 + H = y2 + 1, level with the closing points; bin 1 gives
        // log10(9 * 1 + 1) = 1, then log10(10) = 1, at the top edge; small counts are raised well
        // above a straight scale.
        const double v = std::log10(9.0 * std::log10(9.0 * bins[i] + 1.0) + 1.0);
        const double y = y1 + (1.0 - v) * H;
        // Two points at one height per bin draw flat steps rather than slopes between bin centres.
        line << QPointF(x1 + i / 256.0 * W, y) << QPointF(x1 + (i + 1) / 256.0 * W, y);
    }
    line << QPointF(x1 + W, y2 + 1);
    return line;
}

void paint_histogram(QPainter& painter, const QRect& rect, const histogram_arrays& bins) {
    // An all-zero mean means no pixels were counted, so nothing is drawn.
    if (std::none_of(bins[3].begin(), bins[3].end(), [](float v) { return v > 0.0f; })) return;
    const QPolygonF mean = histogram_polyline(bins[3], rect);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 64));
    painter.drawPolygon(mean);
    painter.setBrush(Qt::NoBrush);
    const QColor colours[4] = {QColor(255, 0, 0, 128), QColor(0, 255, 0, 128), QColor(0, 128, 255, 128),
                               QColor(255, 255, 255, 128)};
    for (int k = 0; k < 4; ++k) {
        painter.setPen(QPen(colours[k], 2, Qt::SolidLine));
        // The mean's polygon, built once for the fill, is reused as its outline.
        painter.drawPolyline(k == 3 ? mean : histogram_polyline(bins[k], rect));
    }
    painter.restore();
}
