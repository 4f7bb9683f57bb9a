#include "preview_pass.h"

#include "kv/diagnostics.h"
#include "kv/image_threaded_process.h"
#include "kv/lut_lookup.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Destination pixels are looked up in runs of this many, through a buffer
// on the stack when the view mapping scatters the source pixels.
constexpr int run_length = 256;

// From this many destination pixels on, a pass first builds the LUT's
// blue-step table (about the cost of a few hundred thousand lookups, on one
// thread) and then looks up through it at well over twice the speed.
constexpr int64_t steps_table_pixels = int64_t(1) << 20;

// The workers take the destination's rows in chunks of at least this many
// pixels, each the next chunk when it is done: with one fixed band per
// worker, the pass waited for its slowest worker, and a worker that woke
// late or shared its core with other work held up the whole pass.
constexpr int chunk_pixels = 1 << 15;

// Whether trunc(v) lies in lo..hi (lo >= 0); t receives it. Values that no
// int holds (and NaN) are outside before anything is converted.
inline bool truncates_into(float v, int lo, int hi, int& t) {
    if (!(v > -1.0f && v < 2147483648.0f)) return false;
    t = static_cast<int>(v);
    return t >= lo && t <= hi;
}

// Clipped colours, on the three bytes just written: white (all >= 254) and
// black (all <= 1) in red stripes, any other colour with a channel at 0 or
// 255 in red, green and blue stripes. Alpha stays.
inline void hatch_pixel(unsigned char* p, int stripe) {
    const int b = p[0], g = p[1], r = p[2];
    const bool odd = (stripe & 1) != 0;
    if (b >= 254 && g >= 254 && r >= 254) {
        p[2] = 255;
        p[1] = p[0] = odd ? 255 : 128;
    } else if (b <= 1 && g <= 1 && r <= 1) {
        p[2] = odd ? 0 : 128;
        p[1] = p[0] = 0;
    } else if (std::min({b, g, r}) == 0 || std::max({b, g, r}) == 255) {
        const int k = stripe % 3;
        p[2] = k == 0 ? 255 : 0;
        p[1] = k == 1 ? 255 : 0;
        p[0] = k == 2 ? 255 : 0;
    }
}

// Where each of `count` destination columns (or rows) comes from: the source
// column, or -1 where it lies outside lo..hi of the visible rectangle. The
// same for every row, so worked out once per pass rather than once per pixel.
std::vector<int> source_lines(int count, float scale, float offset, int lo, int hi) {
    std::vector<int> lines(std::size_t(std::max(count, 0)));
    lo = std::max(lo, 0);
    for (int i = 0; i < count; ++i) {
        int from = 0;
        const bool shown = lo <= hi && truncates_into(static_cast<float>(i) * scale + offset, lo, hi, from);
        lines[std::size_t(i)] = shown ? from : -1;
    }
    return lines;
}

bool has_pixels(const preview_source& s) {
    return s.pixels != nullptr && s.width > 0 && s.height > 0;
}

std::vector<int> source_columns(const preview_inputs& in, int width) {
    return source_lines(width, in.scale, in.offset_x, in.x0,
                        has_pixels(in.source) ? std::min(in.x2, in.source.width - 1) : -1);
}

std::vector<int> source_rows(const preview_inputs& in, int height) {
    return source_lines(height, in.scale, in.offset_y, in.y0,
                        has_pixels(in.source) ? std::min(in.y2, in.source.height - 1) : -1);
}

class pass {
public:
    // columns: source_columns of the destination's width.
    pass(const preview_inputs& in, bool final, const kv::lut_bgra8_steps* steps, const int* columns)
        : in_(in),
          steps_(steps),
          columns_(columns),
          hatch_(in.hatching && !final),
          display_(final || in.pick_mode != 0 ? nullptr : in.display_lut) {
        const preview_source& s = in.source;
        // The visible rectangle never reaches beyond the source image.
        x0_ = std::max(in.x0, 0);
        y0_ = std::max(in.y0, 0);
        x2_ = has_pixels(s) ? std::min(in.x2, s.width - 1) : -1;
        y2_ = has_pixels(s) ? std::min(in.y2, s.height - 1) : -1;
        // With scale 1 and a whole offset a row of the destination shows a
        // run of one source row: sx = x + offset, exactly as in floats while
        // both stay below 2^23.
        const float ox = in.offset_x;
        contiguous_ = in.scale == 1.0f && ox == std::trunc(ox) && std::fabs(ox) < 8388608.0f;
        offset_x_ = contiguous_ ? static_cast<int>(ox) : 0;
        KV_ASSERT(in.lut != nullptr || in.show_original);
    }

    // Destination pixels x = xa .. xb - 1 of row y.
    void row(unsigned char* dst, int y, int xa, int xb) const {
        int sy = 0;
        if (x0_ > x2_ || !truncates_into(static_cast<float>(y) * in_.scale + in_.offset_y, y0_, y2_, sy)) {
            std::memset(dst, 0, std::size_t(xb - xa) * 4);
            return;
        }
        const unsigned char* source_row = in_.source.pixels + int64_t(sy) * in_.source.bytes_per_line;
        if (contiguous_ && xb < 8388608)
            row_contiguous(dst, y, xa, xb, source_row);
        else
            row_scattered(dst, y, xa, xb, source_row);
    }

private:
    void require_four_bytes() const {
        if (in_.source.bytes_per_pixel != 4) throw kv::exception(unsupported_source_message);
    }

    void look_up(const unsigned char* from, unsigned char* to, int count) const {
        if (in_.show_original)
            std::memmove(to, from, std::size_t(count) * 4);
        else if (steps_)
            steps_->apply(from, to, std::size_t(count));
        else
            kv::lut_apply_bgra8(*in_.lut, from, to, std::size_t(count));
    }

    void finish(unsigned char* p, int x, int y) const {
        if (hatch_) hatch_pixel(p, (x + y) / 3);
        if (display_) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            v = (display_[v & 0xFFFFFFu] & 0xFFFFFFu) | (v & 0xFF000000u);
            std::memcpy(p, &v, 4);
        }
    }

    void row_contiguous(unsigned char* dst, int y, int xa, int xb, const unsigned char* source_row) const {
        const int va = static_cast<int>(std::clamp<int64_t>(int64_t(x0_) - offset_x_, xa, xb));
        const int vb = static_cast<int>(std::clamp<int64_t>(int64_t(x2_) - offset_x_ + 1, va, xb));
        std::memset(dst, 0, std::size_t(va - xa) * 4);
        std::memset(dst + std::size_t(vb - xa) * 4, 0, std::size_t(xb - vb) * 4);
        if (va == vb) return;
        require_four_bytes();
        unsigned char* out = dst + std::size_t(va - xa) * 4;
        look_up(source_row + std::size_t(va + offset_x_) * 4, out, vb - va);
        if (hatch_ || display_)
            for (int x = va; x < vb; ++x) finish(out + std::size_t(x - va) * 4, x, y);
    }

    // Each column's source from the column map, gathered into runs for the
    // lookup.
    void row_scattered(unsigned char* dst, int y, int xa, int xb, const unsigned char* source_row) const {
        alignas(32) unsigned char gathered[run_length * 4];
        for (int start = xa; start < xb; start += run_length) {
            const int n = std::min(run_length, xb - start);
            const int* from = columns_ + start;
            unsigned char* out = dst + std::size_t(start - xa) * 4;
            int shown = 0;
            for (int i = 0; i < n; ++i) {
                if (from[i] >= 0) {
                    if (shown++ == 0) require_four_bytes();
                    std::memcpy(gathered + 4 * i, source_row + std::size_t(from[i]) * 4, 4);
                } else {
                    std::memset(gathered + 4 * i, 0, 4);
                }
            }
            if (shown == 0) {
                std::memset(out, 0, std::size_t(n) * 4);
                continue;
            }
            look_up(gathered, out, n);
            if (shown < n || hatch_ || display_)
                for (int i = 0; i < n; ++i) {
                    unsigned char* p = out + 4 * i;
                    if (from[i] < 0)
                        std::memset(p, 0, 4);
                    else if (hatch_ || display_)
                        finish(p, start + i, y);
                }
        }
    }

    const preview_inputs& in_;
    const kv::lut_bgra8_steps* const steps_;
    const int* const columns_;
    const bool hatch_;
    const uint32_t* const display_;
    int x0_, y0_, x2_, y2_;
    bool contiguous_;
    int offset_x_;
};

}  // namespace

preview_source preview_source_of(const kv::image_freeimage& image) {
    preview_source s;
    s.width = image.width();
    s.height = image.height();
    s.bytes_per_pixel = image.bytes_per_pixel();
    s.pixels = s.height > 0 ? image.data_row(0) : nullptr;
    // Rows are addressed from row 0 by the distance to row 1, whichever
    // way the bitmap stores them.
    s.bytes_per_line = s.height > 1 ? image.data_row(1) - image.data_row(0) : image.bytes_per_line();
    return s;
}

namespace {

void calculate_band(const preview_inputs& in, kv::unified_pixel_iterator<kv::image_crossbreed> begin,
                    kv::unified_pixel_iterator<kv::image_crossbreed> end, bool final, const kv::lut_bgra8_steps* steps,
                    const int* columns) {
    if (begin == end) return;
    std::vector<int> own;
    if (!columns) {
        own = source_columns(in, begin.width);
        columns = own.data();
    }
    const pass p(in, final, steps, columns);
    const int32_t width = begin.width;
    kv::unified_pixel_iterator<kv::image_crossbreed> it = begin;
    while (it.current < end.current) {
        const int x = it.x(), y = it.y();
        const int64_t left_in_row = width - x;
        const int64_t left_in_range = (end.current - it.current) / 4;
        const int xe = static_cast<int>(x + std::min(left_in_row, left_in_range));
        p.row(it.current, y, x, xe);
        if (xe < width) break;
        it = kv::unified_pixel_iterator<kv::image_crossbreed>(it.first + (int64_t(y) + 1) * it.bytes_per_line, it.first,
                                                              width, 4, it.bytes_per_line);
    }
}

}  // namespace

void calculate_image(const preview_inputs& in, kv::unified_pixel_iterator<kv::image_crossbreed> begin,
                     kv::unified_pixel_iterator<kv::image_crossbreed> end, unsigned int, bool final) {
    calculate_band(in, begin, end, final, in.steps, nullptr);
}

void run_preview_pass(const preview_inputs& in, kv::image_unified<kv::image_crossbreed>& destination, bool final) {
    if (in.source.bytes_per_pixel != 4) throw kv::exception(unsupported_source_message);
    std::unique_ptr<kv::lut_bgra8_steps> steps;
    const kv::lut_bgra8_steps* table = in.show_original ? nullptr : in.steps;
    if (!table && !in.show_original && in.lut != nullptr && destination.image.count() >= steps_table_pixels) {
        steps = std::make_unique<kv::lut_bgra8_steps>(*in.lut);
        table = steps.get();
    }
    const int width = std::max(destination.image.width(), 1);
    const std::vector<int> columns = source_columns(in, destination.image.width());
    const int* map = columns.data();
    kv::image_threaded_process_in_chunks<kv::image_crossbreed>(
        destination, (chunk_pixels + width - 1) / width,
        [&in, final, table, map](kv::image_unified<kv::image_crossbreed>&,
                                 kv::unified_pixel_iterator<kv::image_crossbreed> b,
                                 kv::unified_pixel_iterator<kv::image_crossbreed> e,
                                 std::size_t) { calculate_band(in, b, e, final, table, map); });
}

namespace {

bool gathered_for(const preview_gather& g, const preview_inputs& in, uint64_t generation, int width, int height) {
    const preview_source& s = in.source;
    return g.valid && g.generation == generation && g.source.pixels == s.pixels && g.source.width == s.width &&
           g.source.height == s.height && g.source.bytes_per_pixel == s.bytes_per_pixel &&
           g.source.bytes_per_line == s.bytes_per_line && g.vx0 == in.x0 && g.vy0 == in.y0 && g.vx2 == in.x2 &&
           g.vy2 == in.y2 && g.offset_x == in.offset_x && g.offset_y == in.offset_y && g.scale == in.scale &&
           g.width == width && g.height == height;
}

// The first and last index that shows a source line (first -1 when none
// does); false when those indices form more than one run.
bool one_run(const std::vector<int>& lines, int& first, int& last) {
    first = -1;
    last = -1;
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[std::size_t(i)] >= 0) {
            if (first >= 0 && last != i - 1) return false;
            if (first < 0) first = i;
            last = i;
        }
    return true;
}

preview_source source_of(const kv::image_crossbreed& image) {
    preview_source s;
    s.width = image.width();
    s.height = image.height();
    s.bytes_per_pixel = 4;
    s.pixels = s.height > 0 ? image.constScanLine(0) : nullptr;
    s.bytes_per_line = image.bytesPerLine();
    return s;
}

// Gathers the source pixels (the pass with the original shown, as the
// final image: no lookup, hatching or display table) and finds the
// rectangle that shows them; false when the shown pixels form no rectangle.
bool gather(const preview_inputs& in, int width, int height, preview_gather& g, uint64_t generation) {
    g.valid = false;
    if (g.pixels.image.width() != width || g.pixels.image.height() != height)
        g.pixels = kv::image_unified<kv::image_crossbreed>(width, height, false);
    preview_inputs raw = in;
    raw.show_original = true;
    raw.steps = nullptr;
    run_preview_pass(raw, g.pixels, true);

    const preview_source& s = in.source;
    // No column shown makes the rows moot: the rectangle is empty below.
    if (!one_run(source_columns(in, width), g.x0, g.x2) || !one_run(source_rows(in, height), g.y0, g.y2)) return false;
    if (g.x0 < 0 || g.y0 < 0) g.x0 = 0, g.x2 = -1, g.y0 = 0, g.y2 = -1;
    // The look, the hatching and the display table keep alpha: what is
    // opaque here stays opaque in every pass from these pixels.
    std::atomic<bool> opaque{g.x0 <= g.x2};
    const int x0s = g.x0, y0s = g.y0, x2s = g.x2, y2s = g.y2;
    if (opaque)
        kv::image_threaded_process_in_chunks<kv::image_crossbreed>(
            g.pixels, (chunk_pixels + width - 1) / width,
            [&](kv::image_unified<kv::image_crossbreed>&, kv::unified_pixel_iterator<kv::image_crossbreed> b,
                kv::unified_pixel_iterator<kv::image_crossbreed> e, std::size_t) {
                // Chunks of whole rows.
                const int first_row = b.y(), end_row = first_row + int((e.current - b.current) / b.bytes_per_line);
                for (int y = std::max(first_row, y0s); y < end_row && y <= y2s; ++y) {
                    if (!opaque.load(std::memory_order_relaxed)) return;
                    const auto* row = reinterpret_cast<const uint32_t*>(b.first + int64_t(y) * b.bytes_per_line);
                    for (int x = x0s; x <= x2s; ++x)
                        if ((row[x] >> 24) != 0xFFu) {
                            opaque = false;
                            return;
                        }
                }
            });
    g.opaque = opaque;
    g.valid = true;
    g.generation = generation;
    g.source = s;
    g.vx0 = in.x0, g.vy0 = in.y0, g.vx2 = in.x2, g.vy2 = in.y2;
    g.offset_x = in.offset_x, g.offset_y = in.offset_y, g.scale = in.scale;
    g.width = width, g.height = height;
    return true;
}

}  // namespace

QRect run_gathered_pass(const preview_inputs& in, kv::image_unified<kv::image_crossbreed>& destination, bool final,
                        preview_gather& g, uint64_t generation) {
    if (in.source.bytes_per_pixel != 4) throw kv::exception(unsupported_source_message);
    const int width = destination.image.width(), height = destination.image.height();
    if (!gathered_for(g, in, generation, width, height) && !gather(in, width, height, g, generation)) {
        run_preview_pass(in, destination, final);
        return QRect();
    }
    // Destination pixel (x, y) shows gathered pixel (x, y): a mapping of
    // scale 1 without offset, visible where the source showed.
    preview_inputs from_gathered = in;
    from_gathered.source = source_of(g.pixels.image);
    from_gathered.x0 = g.x0, from_gathered.y0 = g.y0, from_gathered.x2 = g.x2, from_gathered.y2 = g.y2;
    from_gathered.offset_x = from_gathered.offset_y = 0.0f;
    from_gathered.scale = 1.0f;
    run_preview_pass(from_gathered, destination, final);
    return g.opaque ? QRect(QPoint(g.x0, g.y0), QPoint(g.x2, g.y2)) : QRect();
}
