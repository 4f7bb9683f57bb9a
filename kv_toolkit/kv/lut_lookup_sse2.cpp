// One pixel per vector: the four channels of a node pair side by side, so
// every interpolation step of lookup_16bit is one vector step.

#include "kv/lut_lookup_kernels.h"

#include <emmintrin.h>

namespace kv::detail {

namespace {

using node = bgra<unsigned short>;

// lo + round((hi - lo) * f): the difference exact in integers, the product
// single precision, rounded to nearest with ties to even (the default
// rounding of the conversion, as in the one-pixel lookup).
inline __m128i lerp(__m128i lo, __m128i hi, __m128 f) {
    const __m128 d = _mm_cvtepi32_ps(_mm_sub_epi32(hi, lo));
    return _mm_add_epi32(lo, _mm_cvtps_epi32(_mm_mul_ps(d, f)));
}

// The node at c and its neighbour along blue.
inline __m128i along_blue(const node* c, __m128 f) {
    const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i zero = _mm_setzero_si128();
    return lerp(_mm_unpacklo_epi16(pair, zero), _mm_unpackhi_epi16(pair, zero), f);
}

// The four channels of one pixel's result / 257, rounded down.
inline __m128i one_pixel(const node* nodes, const lut_byte_axes& ax, const unsigned char* s) {
    const unsigned b = s[0], g = s[1], r = s[2];
    const node* c = nodes + (ax.red[r] + ax.green[g] + ax.blue[b]);
    const __m128 fb = _mm_load_ps(ax.fraction[b]);
    const __m128 fr = _mm_load_ps(ax.fraction[r]);
    const __m128 fg = _mm_load_ps(ax.fraction[g]);
    const __m128i q0 = lerp(along_blue(c, fb), along_blue(c + 289, fb), fr);
    const __m128i q1 = lerp(along_blue(c + 17, fb), along_blue(c + 306, fb), fr);
    const __m128i v = lerp(q0, q1, fg);
    return _mm_srli_epi32(_mm_sub_epi32(v, _mm_srli_epi32(v, 8)), 8);
}

// The same on a blue-step table: the node pairs along green at the red cell
// and the next one, so the red step and the green step are left.
inline __m128i one_pixel_from_steps(const node* steps, const lut_byte_axes& ax, const unsigned char* s) {
    const unsigned b = s[0], g = s[1], r = s[2];
    const node* c = steps + (b * 289 + ax.green[r] + ax.blue[g]);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c));
    const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + 17));
    const __m128 fr = _mm_load_ps(ax.fraction[r]);
    const __m128i q0 = lerp(_mm_unpacklo_epi16(lower, zero), _mm_unpacklo_epi16(upper, zero), fr);
    const __m128i q1 = lerp(_mm_unpackhi_epi16(lower, zero), _mm_unpackhi_epi16(upper, zero), fr);
    const __m128i v = lerp(q0, q1, _mm_load_ps(ax.fraction[g]));
    return _mm_srli_epi32(_mm_sub_epi32(v, _mm_srli_epi32(v, 8)), 8);
}

// Four pixels at a time; the source's alpha stays.
template <typename PixelFn>
inline std::size_t in_fours(const unsigned char* src, unsigned char* dst, std::size_t count, PixelFn pixel) {
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    const std::size_t groups = count / 4;
    for (std::size_t i = 0; i < groups; ++i, src += 16, dst += 16) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const __m128i p0 = pixel(src);
        const __m128i p1 = pixel(src + 4);
        const __m128i p2 = pixel(src + 8);
        const __m128i p3 = pixel(src + 12);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                         _mm_or_si128(_mm_andnot_si128(alpha, bytes), _mm_and_si128(alpha, source)));
    }
    return groups * 4;
}

}  // namespace

std::size_t lut_apply_bgra8_sse2(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src,
                                 unsigned char* dst, std::size_t count) {
    const node* nodes = lut.data();
    const lut_byte_axes& ax = byte_axes();
    return in_fours(src, dst, count, [nodes, &ax](const unsigned char* s) { return one_pixel(nodes, ax, s); });
}

std::size_t lut_steps_bgra8_sse2(const node* steps, const unsigned char* src, unsigned char* dst, std::size_t count) {
    const lut_byte_axes& ax = byte_axes();
    return in_fours(src, dst, count,
                    [steps, &ax](const unsigned char* s) { return one_pixel_from_steps(steps, ax, s); });
}

}  // namespace kv::detail
