// Bilinear enlargement and area-averaging reduction.

#include "kv/op_scaled_bilinear.h"

#include "kv/diagnostics.h"
#include "kv/image_rows.h"
#include "kv/image_threaded_process.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace kv {

namespace {

// ---------------------------------------------------------------- enlarge

// The two source rows (or columns) a position falls between and the weight
// of the second, 0..255; the second repeats the first at the last index.
struct span {
    int64_t first;
    int64_t second;
    int weight;
};

inline span span_at(int64_t index, int weight, int64_t size) {
    index = std::min(index, size - 1);
    return {index, index < size - 1 ? index + 1 : index, weight};
}

// One-byte rule: positions in 1/1024 of a source pixel, from scale factors
// rounded to single precision and an offset of size ratio - 480. Positions
// are 64-bit, so no source size limits them.
struct fixed_axis {
    float scale;
    int64_t offset;
    int64_t size;

    fixed_axis(int64_t source, int64_t result)
        : scale(float(double(source) * 1024.0 / double(result))), offset(result / source - 480), size(source) {}

    span at(int64_t i) const {
        int64_t u = int64_t(float(i) * scale) + offset;
        if (u < 1) u = 0;
        return span_at(u >> 10, int((u >> 2) & 255), size);
    }
};

// Four-byte rule: positions i * (source / result) in single precision.
struct float_axis {
    float ratio;
    int64_t size;

    float_axis(int64_t source, int64_t result) : ratio(float(source) / float(result)), size(source) {}

    span at(int64_t i) const {
        const float p = ratio * float(i);
        const int64_t index = int64_t(p);
        return span_at(index, int((p - float(index)) * 256.0f), size);
    }
};

inline int blend(int tl, int tr, int bl, int br, int fx, int fy) {
    const int left = (tl * (256 - fy) + bl * fy) >> 8;
    const int right = (tr * (256 - fy) + br * fy) >> 8;
    return ((256 - fx) * left + fx * right) >> 8;
}

// Result row y of `Bytes`-byte pixels; the column spans are computed once
// per call.
template <int Bytes>
void enlarge_row(const const_image_rows& source, const image_rows& target, const std::vector<span>& columns,
                 const span& row, int64_t y) {
    const unsigned char* top = source.row(row.first);
    const unsigned char* bottom = source.row(row.second);
    unsigned char* to = target.row(y);
    for (int64_t x = 0; x < target.width; ++x, to += Bytes) {
        const span& c = columns[std::size_t(x)];
        for (int b = 0; b < Bytes; ++b)
            to[b] = static_cast<unsigned char>(blend(top[c.first * Bytes + b], top[c.second * Bytes + b],
                                                     bottom[c.first * Bytes + b], bottom[c.second * Bytes + b],
                                                     c.weight, row.weight));
    }
}

template <typename Axis>
std::vector<span> column_spans(int64_t source, int64_t result) {
    const Axis axis(source, result);
    std::vector<span> spans(static_cast<std::size_t>(result));
    for (int64_t x = 0; x < result; ++x) spans[std::size_t(x)] = axis.at(x);
    return spans;
}

// 1 byte per pixel: bands of rows of the pixel-range form.
template <typename Impl>
void enlarge_bpp1(image_unified<Impl>& result, const const_image_rows& source, const image_rows& target) {
    const std::vector<span> columns = column_spans<fixed_axis>(source.width, target.width);
    const fixed_axis rows(source.height, target.height);
    image_threaded_process<Impl>(result, [&](image_unified<Impl>&, unified_pixel_iterator<Impl> begin,
                                             unified_pixel_iterator<Impl> end, std::size_t) {
        for (int64_t y = begin.y(); y < end.y(); ++y) enlarge_row<1>(source, target, columns, rows.at(y), y);
    });
}

// 4 bytes per pixel: row stripes of the rectangle form.
template <typename Impl>
void enlarge_bpp4(image_unified<Impl>& result, const const_image_rows& source, const image_rows& target) {
    const std::vector<span> columns = column_spans<float_axis>(source.width, target.width);
    const float_axis rows(source.height, target.height);
    image_threaded_process<Impl>(result, QRect(0, 0, target.width, target.height),
                                 [&](image_unified<Impl>&, QRect stripe) {
                                     for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y)
                                         enlarge_row<4>(source, target, columns, rows.at(y), y);
                                 });
}

// ----------------------------------------------------------------- reduce

// How S input samples make D output samples (D <= S) by area: each input
// weighs D units, each output spans S. Output j adds whole inputs, then a
// share of the input split with output j + 1, which starts from the rest of
// that input. The plan is the same for every row (or column), so it is made
// once and the passes only follow it.
struct area_plan {
    struct output {
        int64_t first_whole;  // first input added whole
        int64_t whole_count;
        int64_t split;        // the input shared with the next output, or -1
        float split_share;    // its share in this output, rem / D
        float carry_share;    // its share in the next one, (D - rem) / D
    };
    std::vector<output> outputs;
    float ratio;  // D / S

    area_plan(int64_t S, int64_t D) : outputs(static_cast<std::size_t>(D)), ratio(float(D) / float(S)) {
        int64_t k = 0, rem = S;
        for (int64_t j = 0; j < D; ++j) {
            output& o = outputs[std::size_t(j)];
            o.first_whole = k;
            const int64_t whole = rem / D;
            k += whole;
            rem -= whole * D;
            o.whole_count = whole;
            if (rem > 0) {
                o.split = std::min(k, S - 1);
                o.split_share = float(rem) / float(D);
                o.carry_share = float(D - rem) / float(D);
                ++k;
                rem = rem - D + S;
            } else {
                o.split = -1;
                o.split_share = o.carry_share = 0.0f;
                rem = S;
            }
        }
    }
};

inline unsigned char rounded_byte(float ratio, float acc) {
    const float v = std::round(ratio * acc);
    return static_cast<unsigned char>(v < 255.0f ? v : 255.0f);
}

// `Bytes`-byte pixels of `count` lanes, each lane resampled on its own; input
// i of lane l is in(i)[l]. The accumulator of every lane goes through the
// additions of the one-line resampling in its order: the carried rest, the
// whole inputs, the split share.
template <typename In, typename Out>
void resample_lanes(const area_plan& plan, int64_t input_count, int64_t lanes, In in, Out out,
                    std::vector<float>& acc) {
    acc.assign(static_cast<std::size_t>(lanes), 0.0f);
    int64_t carried = -1;
    float carried_share = 0.0f;
    for (std::size_t j = 0; j < plan.outputs.size(); ++j) {
        const area_plan::output& o = plan.outputs[j];
        if (carried >= 0) {
            const unsigned char* p = in(carried);
            for (int64_t l = 0; l < lanes; ++l) acc[std::size_t(l)] = float(p[l]) * carried_share;
        } else {
            std::fill(acc.begin(), acc.end(), 0.0f);
        }
        for (int64_t i = o.first_whole; i < o.first_whole + o.whole_count; ++i) {
            const unsigned char* p = in(std::min(i, input_count - 1));
            for (int64_t l = 0; l < lanes; ++l) acc[std::size_t(l)] += float(p[l]);
        }
        if (o.split >= 0) {
            const unsigned char* p = in(o.split);
            for (int64_t l = 0; l < lanes; ++l) acc[std::size_t(l)] += float(p[l]) * o.split_share;
        }
        unsigned char* q = out(int64_t(j));
        for (int64_t l = 0; l < lanes; ++l) q[l] = rounded_byte(plan.ratio, acc[std::size_t(l)]);
        carried = o.split;
        carried_share = o.carry_share;
    }
}

template <typename Impl>
void reduce(image_unified<Impl>& result, const const_image_rows& source, const image_rows& target) {
    const int bytes = source.bytes_per_pixel;
    const int64_t w = target.width, h = target.height;
    // The intermediate: w x H pixels of the source's size, rows packed.
    std::vector<unsigned char> between(static_cast<std::size_t>(w * source.height * bytes));
    const int64_t between_pitch = w * bytes;
    unsigned char* const between_first = between.data();

    // Across: each row of the stripe from the source row into the
    // intermediate; the bytes of a pixel are its lanes.
    const area_plan across(source.width, w);
    image_threaded_process<Impl>(result, QRect(0, 0, int(w), source.height), [&](image_unified<Impl>&, QRect stripe) {
        std::vector<float> acc;
        for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y) {
            const unsigned char* from = source.row(y);
            unsigned char* to = between_first + y * between_pitch;
            resample_lanes(
                across, source.width, bytes, [&](int64_t i) { return from + i * bytes; },
                [&](int64_t j) { return to + j * bytes; }, acc);
        }
    });

    // Down: the columns of the stripe, read row after row so that every
    // byte of the stripe is one lane.
    const area_plan down(source.height, h);
    image_threaded_process<Impl>(
        result, QRect(0, 0, int(w), source.height),
        [&](image_unified<Impl>&, QRect stripe) {
            const int64_t offset = int64_t(stripe.left()) * bytes;
            const int64_t lanes = int64_t(stripe.width()) * bytes;
            std::vector<float> acc;
            resample_lanes(
                down, source.height, lanes, [&](int64_t i) { return between_first + i * between_pitch + offset; },
                [&](int64_t j) { return target.row(j) + offset; }, acc);
        },
        true);
}

// The result as made, before any pass.
template <typename Impl>
image_unified<Impl> made_result(int w, int h, int bytes) {
    if constexpr (std::is_same_v<Impl, image_freeimage>) {
        if (bytes == 1) return image_unified<image_freeimage>(image_freeimage(w, h, pixel<1, unsigned char>{{0}}));
        return image_unified<image_freeimage>(w, h, false);
    } else if constexpr (std::is_same_v<Impl, image_crossbreed>) {
        return image_unified<image_crossbreed>(image_crossbreed(w, h, pixel_argb(0xFFFFFFFFu)));
    } else {
        image_unified<Impl> result(w, h, false);
        return result;
    }
}

}  // namespace

template <typename Impl>
image_unified<Impl> image_unified<Impl>::scaled_bilinear(int width, int height) const {
    const const_image_rows source = rows_of(image);
    {
        // The plain containers and the crossbreed have their fixed size here;
        // a crossbreed of another real depth fails the check after this one.
        int bpp;
        if constexpr (std::is_same_v<Impl, image_freeimage>)
            bpp = image.bytes_per_pixel();
        else
            bpp = Impl::bytes_per_pixel();
        // clang-format off: the expression is the text of the check
        KV_ASSERT(bpp==1||bpp==4);
        // clang-format on
    }
    if constexpr (std::is_same_v<Impl, image_crossbreed>) check_word_pixels(source);

    const int w = width > 0 ? width : 10;
    const int h = height > 0 ? height : 10;
    image_unified<Impl> result = made_result<Impl>(w, h, pixel_size_of(image));
    const image_rows target = rows_of(result.image);
    if (target.empty()) return result;
    if (source.empty()) {
        // The plain containers are left with no pixel unset.
        if constexpr (!std::is_same_v<Impl, image_freeimage> && !std::is_same_v<Impl, image_crossbreed>)
            std::memset(target.first, 0, std::size_t(target.pitch * target.height));
        return result;
    }

    if (source.width < w || source.height < h) {
        scoped_timer timer("upscaling", true, uint64_t(w) * uint64_t(h) * uint64_t(source.bytes_per_pixel));
        if (source.bytes_per_pixel == 1)
            enlarge_bpp1(result, source, target);
        else
            enlarge_bpp4(result, source, target);
    } else {
        reduce(result, source, target);
    }
    return result;
}

template image_unified<image_simple<1, unsigned char>>
image_unified<image_simple<1, unsigned char>>::scaled_bilinear(int, int) const;
template image_unified<image_simple<4, unsigned char>>
image_unified<image_simple<4, unsigned char>>::scaled_bilinear(int, int) const;
template image_unified<image_crossbreed> image_unified<image_crossbreed>::scaled_bilinear(int, int) const;
template image_unified<image_freeimage> image_unified<image_freeimage>::scaled_bilinear(int, int) const;

}  // namespace kv
