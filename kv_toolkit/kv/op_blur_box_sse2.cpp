// Box blur kernels, 128-bit vectors.

#include "kv/op_separable.h"
#include "kv/op_separable_sse2.h"

#include <cstring>

namespace kv::detail {

// Sixteen byte columns per step. Their sums are scaled by the reciprocal rule.q and rounded by
// _mm_cvtps_epi32 (to nearest, ties to even, under the default rounding mode). Then they are
// packed to bytes and slid by enter minus leave; the count returned lets column_step do the rest.
std::size_t box_columns_sse2(const box_rule& rule, int32_t* sums, const unsigned char* enter,
                             const unsigned char* leave, const unsigned char*, unsigned char* out, std::size_t n) {
    const __m128 q = _mm_set1_ps(rule.q);
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        __m128i r[4];
        for (int k = 0; k < 4; ++k)
            r[k] = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sse2::load(sums + i + 4 * k)), q));
        sse2::store(out + i, sse2::pack_bytes(r));
        sse2::move_sums(sums + i, sse2::load(enter + i), sse2::load(leave + i));
    }
    return i;
}

// 128 bits hold one pixel's four sums; the AVX2 kernels use this row pass too.
std::size_t box_row_bpp4_sse2(const box_rule& rule, const int32_t first_sum[4], const unsigned char* in,
                              unsigned char* out, int32_t width, int32_t radius) {
    const __m128 q = _mm_set1_ps(rule.q);
    const __m128i zero = _mm_setzero_si128();
    // pixel(x) widens the four bytes of pixel x to four 32-bit lanes.
    auto pixel = [&](int64_t x) {
        int32_t word;
        std::memcpy(&word, in + 4 * x, 4);
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    };
    __m128i sum = sse2::load(first_sum);
    const int64_t last = width - 1;
    for (int64_t x = 0; x < width; ++x) {
        const __m128i r = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), q));
        const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(r, r), zero));
        std::memcpy(out + 4 * x, &word, 4);
        // The edge repeats: with radius 2 and width 5, x = 0 adds pixel 3 and takes off pixel 0,
        // which stands for position -2.
        const int64_t e = x + radius + 1 < last ? x + radius + 1 : last;
        const int64_t l = x - radius > 0 ? x - radius : 0;
        sum = _mm_add_epi32(sum, _mm_sub_epi32(pixel(e), pixel(l)));
    }
    // Every pixel is done here, so nothing is left over.
    return std::size_t(width);
}

}  // namespace kv::detail
