// Bilinear enlargement and area-averaging reduction.

#include "kv/op_scaled_bilinear.h"
#include "kv/image_unified_containers.h"

#include "kv/diagnostics.h"
#include "kv/image_rows.h"
#include "kv/image_threaded_process.h"
#include "kv/simd.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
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
// rounded to single precision and an offset of size ratio - 480. The offset
// is 480/1024, not the 512 of a half pixel: it is how this rule has always
// placed its samples, and it is kept so that results stay as they were.
// Positions are 64-bit, so no source size limits them.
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

inline __m128i word_at(const unsigned char* p) {
    int32_t w;
    std::memcpy(&w, p, 4);
    return _mm_cvtsi32_si128(w);
}

// The vector kernels of this file are SSE2 only (the AVX2 choice takes them
// too). Each does what it can from the start and returns how many units it
// did; the scalar code after it does the rest with the same arithmetic.

// v = (top * (256 - fy) + bottom * fy) >> 8 for n bytes, 16 per SSE2 step
// in 16-bit lanes (the sum is at most 255 * 256).
int64_t blend_rows_sse2(const unsigned char* top, const unsigned char* bottom, unsigned char* v, int64_t n, int fy) {
    int64_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i wb = _mm_set1_epi16(short(fy)), wt = _mm_set1_epi16(short(256 - fy));
    for (; i + 16 <= n; i += 16) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + i));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), wt),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), wt),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + i),
                         _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
    }
    return i;
}

using blend_kernel = int64_t (*)(const unsigned char*, const unsigned char*, unsigned char*, int64_t, int);

inline void blend_rows(blend_kernel kernel, const unsigned char* top, const unsigned char* bottom, unsigned char* v,
                       int64_t n, int fy) {
    for (int64_t i = kernel(top, bottom, v, n, fy); i < n; ++i)
        v[i] = static_cast<unsigned char>((top[i] * (256 - fy) + bottom[i] * fy) >> 8);
}

// Result pixels x = 0 .. width - 1 of a 4-byte row from the blended row v:
// two pixels per step in 16-bit lanes (256 * 255 fits).
int64_t between_pixels_bpp4_sse2(const unsigned char* v, const span* columns, unsigned char* to, int64_t width) {
    int64_t x = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; x + 2 <= width; x += 2, to += 8) {
        const span& c0 = columns[x];
        const span& c1 = columns[x + 1];
        const __m128i left =
            _mm_unpacklo_epi8(_mm_unpacklo_epi32(word_at(v + c0.first * 4), word_at(v + c1.first * 4)), zero);
        const __m128i right =
            _mm_unpacklo_epi8(_mm_unpacklo_epi32(word_at(v + c0.second * 4), word_at(v + c1.second * 4)), zero);
        const __m128i fx = _mm_set_epi16(short(c1.weight), short(c1.weight), short(c1.weight), short(c1.weight),
                                         short(c0.weight), short(c0.weight), short(c0.weight), short(c0.weight));
        const __m128i gx = _mm_sub_epi16(_mm_set1_epi16(256), fx);
        const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(gx, left), _mm_mullo_epi16(fx, right));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero));
    }
    return x;
}

using between_kernel = int64_t (*)(const unsigned char*, const span*, unsigned char*, int64_t);

// Result rows, `Bytes`-byte pixels. The blend takes the two source rows
// first (left and right are vertical blends of one source column each), so
// a row blends every source column once into `between` and then each result
// pixel from two of those; rows that fall on the same source rows with the
// same weight share that work. The integer arithmetic is the rule's own.
template <int Bytes>
class row_enlarger {
public:
    row_enlarger(const const_image_rows& source, const image_rows& target, const std::vector<span>& columns)
        : source_(source),
          target_(target),
          columns_(columns),
          between_(static_cast<std::size_t>(int64_t(source.width) * Bytes)),
          blend_(choose_kernel<blend_kernel>(&blend_rows_sse2, &blend_rows_sse2)),
          pixels_(choose_kernel<between_kernel>(&between_pixels_bpp4_sse2, &between_pixels_bpp4_sse2)) {}

    void row(const span& r, int64_t y) {
        if (!(r.first == last_.first && r.second == last_.second && r.weight == last_.weight)) {
            const unsigned char* top = source_.row(r.first);
            const unsigned char* bottom = source_.row(r.second);
            blend_rows(blend_, top, bottom, between_.data(), int64_t(source_.width) * Bytes, r.weight);
            last_ = r;
        }
        const unsigned char* v = between_.data();
        unsigned char* to = target_.row(y);
        int64_t x = 0;
        if constexpr (Bytes == 4) {
            x = pixels_(v, columns_.data(), to, target_.width);
            to += x * Bytes;
        }
        for (; x < target_.width; ++x, to += Bytes) {
            const span& c = columns_[std::size_t(x)];
            const unsigned char* left = v + c.first * Bytes;
            const unsigned char* right = v + c.second * Bytes;
            const int fx = c.weight;
            for (int b = 0; b < Bytes; ++b)
                to[b] = static_cast<unsigned char>(((256 - fx) * left[b] + fx * right[b]) >> 8);
        }
    }

private:
    const const_image_rows& source_;
    const image_rows& target_;
    const std::vector<span>& columns_;
    std::vector<unsigned char> between_;
    blend_kernel blend_;
    between_kernel pixels_;
    span last_{-1, -1, -1};
};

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
        row_enlarger<1> enlarger(source, target, columns);
        for (int64_t y = begin.y(); y < end.y(); ++y) enlarger.row(rows.at(y), y);
    });
}

// 4 bytes per pixel: row stripes of the rectangle form.
template <typename Impl>
void enlarge_bpp4(image_unified<Impl>& result, const const_image_rows& source, const image_rows& target) {
    const std::vector<span> columns = column_spans<float_axis>(source.width, target.width);
    const float_axis rows(source.height, target.height);
    image_threaded_process<Impl>(result, QRect(0, 0, target.width, target.height),
                                 [&](image_unified<Impl>&, QRect stripe) {
                                     row_enlarger<4> enlarger(source, target, columns);
                                     for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y)
                                         enlarger.row(rows.at(y), y);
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
        int64_t split;      // the input shared with the next output, or -1
        float split_share;  // its share in this output, rem / D
        float carry_share;  // its share in the next one, (D - rem) / D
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

// roundf of a value in 0..255 (halves away from zero), without the library
// call: the whole part and whether the rest reaches one half.
inline unsigned char rounded_byte(float ratio, float acc) {
    const float v = ratio * acc;
    if (!(v < 255.0f)) return 255;
    if (!(v > 0.0f)) return 0;
    const int whole = int(v);
    return static_cast<unsigned char>(whole + (v - float(whole) >= 0.5f ? 1 : 0));
}

// The steps of the resampling on n lanes side by side: float arrays of
// accumulators and rows of bytes. Four lanes per SSE2 step, the same
// single-precision operations in the same order as one lane at a time, so a
// lane's result does not depend on its neighbours.
inline __m128 four_bytes(const unsigned char* p) {
    int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_cvtepi32_ps(_mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero));
}

// acc = p * share
int64_t lanes_start_sse2(float* acc, const unsigned char* p, int64_t n, float share) {
    int64_t l = 0;
    const __m128 s = _mm_set1_ps(share);
    for (; l + 4 <= n; l += 4) _mm_storeu_ps(acc + l, _mm_mul_ps(four_bytes(p + l), s));
    return l;
}

// acc += p * share
int64_t lanes_add_share_sse2(float* acc, const unsigned char* p, int64_t n, float share) {
    int64_t l = 0;
    const __m128 s = _mm_set1_ps(share);
    for (; l + 4 <= n; l += 4)
        _mm_storeu_ps(acc + l, _mm_add_ps(_mm_loadu_ps(acc + l), _mm_mul_ps(four_bytes(p + l), s)));
    return l;
}

// acc += p
int64_t lanes_add_sse2(float* acc, const unsigned char* p, int64_t n, float) {
    int64_t l = 0;
    for (; l + 4 <= n; l += 4) _mm_storeu_ps(acc + l, _mm_add_ps(_mm_loadu_ps(acc + l), four_bytes(p + l)));
    return l;
}

// rounded_byte(ratio, acc) of four lanes, stored as four bytes.
inline void four_rounded_bytes(__m128 ratio, __m128 acc, unsigned char* q) {
    const __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(ratio, acc), _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(v);
    const __m128 rest = _mm_sub_ps(v, _mm_cvtepi32_ps(whole));
    const __m128i up = _mm_and_si128(_mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f))), _mm_set1_epi32(1));
    const __m128i bytes = _mm_add_epi32(whole, up);
    const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(bytes, bytes), bytes));
    std::memcpy(q, &word, 4);
}

// q = rounded_byte(ratio, acc)
int64_t lanes_out_sse2(const float* acc, unsigned char* q, int64_t n, float ratio) {
    int64_t l = 0;
    const __m128 r = _mm_set1_ps(ratio);
    for (; l + 4 <= n; l += 4) four_rounded_bytes(r, _mm_loadu_ps(acc + l), q + l);
    return l;
}

// The lane steps of one kernel choice, each followed by its scalar rest.
struct lane_steps {
    using accumulate = int64_t (*)(float*, const unsigned char*, int64_t, float);
    using output = int64_t (*)(const float*, unsigned char*, int64_t, float);
    accumulate start_kernel = choose_kernel<accumulate>(&lanes_start_sse2, &lanes_start_sse2);
    accumulate add_kernel = choose_kernel<accumulate>(&lanes_add_sse2, &lanes_add_sse2);
    accumulate add_share_kernel = choose_kernel<accumulate>(&lanes_add_share_sse2, &lanes_add_share_sse2);
    output out_kernel = choose_kernel<output>(&lanes_out_sse2, &lanes_out_sse2);

    void start(float* acc, const unsigned char* p, int64_t n, float share) const {
        for (int64_t l = start_kernel(acc, p, n, share); l < n; ++l) acc[l] = float(p[l]) * share;
    }
    void add(float* acc, const unsigned char* p, int64_t n) const {
        for (int64_t l = add_kernel(acc, p, n, 0.0f); l < n; ++l) acc[l] += float(p[l]);
    }
    void add_share(float* acc, const unsigned char* p, int64_t n, float share) const {
        for (int64_t l = add_share_kernel(acc, p, n, share); l < n; ++l) acc[l] += float(p[l]) * share;
    }
    void out(const float* acc, unsigned char* q, int64_t n, float ratio) const {
        for (int64_t l = out_kernel(acc, q, n, ratio); l < n; ++l) q[l] = rounded_byte(ratio, acc[l]);
    }
};

// n lanes, each resampled on its own; input i of lane l is in(i)[l]. Every
// accumulator goes through the additions of the one-line resampling in its
// order: the carried rest, the whole inputs, the split share.
template <typename In, typename Out>
void resample_lanes(const area_plan& plan, int64_t input_count, int64_t n, In in, Out out, std::vector<float>& lanes) {
    lanes.assign(static_cast<std::size_t>(n), 0.0f);
    float* acc = lanes.data();
    const lane_steps steps;
    int64_t carried = -1;
    float carried_share = 0.0f;
    for (std::size_t j = 0; j < plan.outputs.size(); ++j) {
        const area_plan::output& o = plan.outputs[j];
        if (carried >= 0)
            steps.start(acc, in(carried), n, carried_share);
        else
            std::fill(acc, acc + n, 0.0f);
        for (int64_t i = o.first_whole; i < o.first_whole + o.whole_count; ++i)
            steps.add(acc, in(std::min(i, input_count - 1)), n);
        if (o.split >= 0) steps.add_share(acc, in(o.split), n, o.split_share);
        steps.out(acc, out(int64_t(j)), n, plan.ratio);
        carried = o.split;
        carried_share = o.carry_share;
    }
}

// One source row into one intermediate row, along the plan: the lanes of
// resample_lanes, with the accumulator of a pixel kept in a register (one
// SSE2 vector for the four bytes of a 4-byte pixel). It takes the whole row
// and returns its width.
int64_t across_row_bpp4_sse2(const area_plan& plan, int64_t count, const unsigned char* from, unsigned char* to) {
    const __m128 ratio = _mm_set1_ps(plan.ratio);
    __m128 acc = _mm_setzero_ps();
    for (std::size_t j = 0; j < plan.outputs.size(); ++j) {
        const area_plan::output& o = plan.outputs[j];
        const int64_t end = o.first_whole + o.whole_count;
        for (int64_t i = o.first_whole; i < end; ++i)
            acc = _mm_add_ps(acc, four_bytes(from + 4 * std::min(i, count - 1)));
        __m128 split = _mm_setzero_ps();
        if (o.split >= 0) {
            split = four_bytes(from + 4 * o.split);
            acc = _mm_add_ps(acc, _mm_mul_ps(split, _mm_set1_ps(o.split_share)));
        }
        four_rounded_bytes(ratio, acc, to + 4 * j);
        acc = o.split >= 0 ? _mm_mul_ps(split, _mm_set1_ps(o.carry_share)) : _mm_setzero_ps();
    }
    return int64_t(plan.outputs.size());
}

// One channel of a row of `Bytes`-byte pixels, one lane at a time with the
// same single-precision steps as the kernel's lanes.
template <int Bytes>
void across_row_channel(const area_plan& plan, int64_t count, const unsigned char* from, unsigned char* to) {
    float acc = 0.0f;
    for (std::size_t j = 0; j < plan.outputs.size(); ++j) {
        const area_plan::output& o = plan.outputs[j];
        const int64_t end = o.first_whole + o.whole_count;
        for (int64_t i = o.first_whole; i < end; ++i) acc += float(from[Bytes * std::min(i, count - 1)]);
        float split = 0.0f;
        if (o.split >= 0) {
            split = float(from[Bytes * o.split]);
            acc += split * o.split_share;
        }
        to[Bytes * j] = rounded_byte(plan.ratio, acc);
        acc = o.split >= 0 ? split * o.carry_share : 0.0f;
    }
}

using across_kernel = int64_t (*)(const area_plan&, int64_t, const unsigned char*, unsigned char*);

inline void across_row_bpp4(across_kernel kernel, const area_plan& plan, int64_t count, const unsigned char* from,
                            unsigned char* to) {
    if (kernel(plan, count, from, to) == int64_t(plan.outputs.size())) return;
    for (int c = 0; c < 4; ++c) across_row_channel<4>(plan, count, from + c, to + c);
}

template <typename Impl>
void reduce(image_unified<Impl>& result, const const_image_rows& source, const image_rows& target) {
    const int bytes = source.bytes_per_pixel;
    const int64_t w = target.width, h = target.height;
    // The intermediate: w x H pixels of the source's size, rows packed.
    // Every byte is written by the first pass before the second reads it.
    const std::unique_ptr<unsigned char[]> between(new unsigned char[std::size_t(w * source.height * bytes)]);
    const int64_t between_pitch = w * bytes;
    unsigned char* const between_first = between.get();

    // Across: each row of the stripe from the source row into the
    // intermediate; the bytes of a pixel are its lanes.
    const area_plan across(source.width, w);
    const across_kernel kernel = choose_kernel<across_kernel>(&across_row_bpp4_sse2, &across_row_bpp4_sse2);
    image_threaded_process<Impl>(result, QRect(0, 0, int(w), source.height), [&](image_unified<Impl>&, QRect stripe) {
        for (int64_t y = stripe.top(); y <= stripe.bottom(); ++y) {
            const unsigned char* from = source.row(y);
            unsigned char* to = between_first + y * between_pitch;
            if (bytes == 4)
                across_row_bpp4(kernel, across, source.width, from, to);
            else
                across_row_channel<1>(across, source.width, from, to);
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
        // the expression is the text of the check: unformatted
        // clang-format off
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

#define KV_SCALED_BILINEAR(Impl) template image_unified<Impl> image_unified<Impl>::scaled_bilinear(int, int) const;
KV_IMAGE_CONTAINERS_1_OR_4(KV_SCALED_BILINEAR)
#undef KV_SCALED_BILINEAR

}  // namespace kv
