// Two pixels per vector, one in each 128-bit half, each half laid out as in
// the SSE2 kernel: the four channels of a node pair side by side.

#include "kv/lut_lookup_kernels.h"

#include <immintrin.h>

namespace kv::detail {

namespace {

using node = bgra<unsigned short>;

inline __m256i lerp(__m256i lo, __m256i hi, __m256 f) {
    const __m256 d = _mm256_cvtepi32_ps(_mm256_sub_epi32(hi, lo));
    return _mm256_add_epi32(lo, _mm256_cvtps_epi32(_mm256_mul_ps(d, f)));
}

inline __m256i pair_of(const node* c0, const node* c1) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(c0))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(c1)), 1);
}

inline __m256i along_blue(const node* c0, const node* c1, __m256 f) {
    const __m256i pair = pair_of(c0, c1);
    const __m256i zero = _mm256_setzero_si256();
    return lerp(_mm256_unpacklo_epi16(pair, zero), _mm256_unpackhi_epi16(pair, zero), f);
}

inline __m256 fractions(const lut_byte_axes& ax, unsigned v0, unsigned v1) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(ax.fraction[v0])), _mm_load_ps(ax.fraction[v1]), 1);
}

// Pixels s and s + 4: the four channels of each result / 257, rounded down.
inline __m256i two_pixels(const node* nodes, const lut_byte_axes& ax, const unsigned char* s) {
    const unsigned b0 = s[0], g0 = s[1], r0 = s[2];
    const unsigned b1 = s[4], g1 = s[5], r1 = s[6];
    const node* c0 = nodes + (ax.red[r0] + ax.green[g0] + ax.blue[b0]);
    const node* c1 = nodes + (ax.red[r1] + ax.green[g1] + ax.blue[b1]);
    const __m256 fb = fractions(ax, b0, b1);
    const __m256 fr = fractions(ax, r0, r1);
    const __m256 fg = fractions(ax, g0, g1);
    const __m256i q0 = lerp(along_blue(c0, c1, fb), along_blue(c0 + 289, c1 + 289, fb), fr);
    const __m256i q1 = lerp(along_blue(c0 + 17, c1 + 17, fb), along_blue(c0 + 306, c1 + 306, fb), fr);
    const __m256i v = lerp(q0, q1, fg);
    return _mm256_srli_epi32(_mm256_sub_epi32(v, _mm256_srli_epi32(v, 8)), 8);
}

// The same on a blue-step table: in each half the node pair along green at
// the red cell and at the next one, so the red and green steps are left.
inline __m256i two_pixels_from_steps(const node* steps, const lut_byte_axes& ax, const unsigned char* s) {
    const unsigned b0 = s[0], g0 = s[1], r0 = s[2];
    const unsigned b1 = s[4], g1 = s[5], r1 = s[6];
    const node* c0 = steps + (b0 * 289 + ax.green[r0] + ax.blue[g0]);
    const node* c1 = steps + (b1 * 289 + ax.green[r1] + ax.blue[g1]);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lower = pair_of(c0, c1);
    const __m256i upper = pair_of(c0 + 17, c1 + 17);
    const __m256 fr = fractions(ax, r0, r1);
    const __m256i q0 = lerp(_mm256_unpacklo_epi16(lower, zero), _mm256_unpacklo_epi16(upper, zero), fr);
    const __m256i q1 = lerp(_mm256_unpackhi_epi16(lower, zero), _mm256_unpackhi_epi16(upper, zero), fr);
    const __m256i v = lerp(q0, q1, fractions(ax, g0, g1));
    return _mm256_srli_epi32(_mm256_sub_epi32(v, _mm256_srli_epi32(v, 8)), 8);
}

// Eight pixels at a time; the source's alpha stays.
template <typename PairFn>
inline std::size_t in_eights(const unsigned char* src, unsigned char* dst, std::size_t count, PairFn pair) {
    const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
    // The packs below leave the pixels in the order 0 2 4 6 | 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const std::size_t groups = count / 8;
    for (std::size_t i = 0; i < groups; ++i, src += 32, dst += 32) {
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
        const __m256i p01 = pair(src);
        const __m256i p23 = pair(src + 8);
        const __m256i p45 = pair(src + 16);
        const __m256i p67 = pair(src + 24);
        const __m256i bytes = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(_mm256_packs_epi32(p01, p23), _mm256_packs_epi32(p45, p67)), order);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                            _mm256_or_si256(_mm256_andnot_si256(alpha, bytes), _mm256_and_si256(alpha, source)));
    }
    return groups * 8;
}

}  // namespace

std::size_t lut_apply_bgra8_avx2(const lut_rgba_17x17x17<unsigned short>& lut, const unsigned char* src,
                                 unsigned char* dst, std::size_t count) {
    const node* nodes = lut.data();
    const lut_byte_axes& ax = byte_axes();
    return in_eights(src, dst, count, [nodes, &ax](const unsigned char* s) { return two_pixels(nodes, ax, s); });
}

std::size_t lut_steps_bgra8_avx2(const node* steps, const unsigned char* src, unsigned char* dst, std::size_t count) {
    const lut_byte_axes& ax = byte_axes();
    return in_eights(src, dst, count,
                     [steps, &ax](const unsigned char* s) { return two_pixels_from_steps(steps, ax, s); });
}

}  // namespace kv::detail
