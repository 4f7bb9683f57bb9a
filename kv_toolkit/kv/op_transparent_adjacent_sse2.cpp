// Transparent-adjacent column kernels, 128-bit vectors.

#include "kv/op_separable.h"
#include "kv/op_separable_sse2.h"

namespace kv::detail {

// Sixteen one-byte columns per step, from four vectors of four sums. i never passes n, so n - i
// cannot wrap: with n = 40 the loop does columns 0 to 31 and returns 32, leaving eight.
std::size_t adjacent1_columns_sse2(const adjacent1_rule& rule, int32_t* sums, const unsigned char* enter,
                                   const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                                   std::size_t n) {
    // The value is (sum - c) * s2, truncated toward zero when it is converted back to an integer.
    const __m128 c = _mm_set1_ps(rule.c);
    const __m128 s2 = _mm_set1_ps(rule.s2);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        __m128i r[4];
        for (int k = 0; k < 4; ++k)
            r[k] = _mm_cvttps_epi32(_mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(sse2::load(sums + i + 4 * k)), c), s2));
        const __m128i value = sse2::pack_bytes(r);
        // Byte mask set where the centre byte is zero, marking the columns whose out byte must
        // stay as it is.
        const __m128i keep = _mm_cmpeq_epi8(sse2::load(centre + i), zero);
        // SSE2 has no byte blend, so the old byte is kept through AND with the mask and the new
        // one enters through ANDNOT.
        sse2::store(out + i, _mm_or_si128(_mm_and_si128(keep, sse2::load(out + i)), _mm_andnot_si128(keep, value)));
        // The sums move only after this step has read them.
        sse2::move_sums(sums + i, sse2::load(enter + i), sse2::load(leave + i));
    }
    return i;
}

std::size_t adjacent4_columns_sse2(const adjacent4_rule& rule, int32_t* sums, const unsigned char* enter,
                                   const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                                   std::size_t n) {
    const __m128i half = _mm_set1_epi32(rule.half);
    const __m128 scale = _mm_set1_ps(rule.scale);
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_set1_epi32(255);
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    std::size_t i = 0;
    // Four pixels per step; the alpha is (sum - half) * scale, rounded to the nearest integer
    // before it is clamped.
    for (; n - i >= 4; i += 4) {
        const __m128i s = sse2::load(sums + i);
        __m128i a = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(_mm_sub_epi32(s, half)), scale));
        // Held to 0 .. 255 without the SSE4.1 minimum and maximum.
        a = _mm_and_si128(a, _mm_cmpgt_epi32(a, zero));
        // Marks lanes above 255, which the next step replaces with 255; a signed compare works
        // because negatives were already zeroed.
        const __m128i over = _mm_cmpgt_epi32(a, top);
        a = _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, a));
        const __m128i pixels = sse2::load(centre + 4 * i);
        // Tests the top byte of each 0xAARRGGBB word: if the centre alpha is zero, the new alpha
        // is cleared as well.
        const __m128i transparent = _mm_cmpeq_epi32(_mm_srli_epi32(pixels, 24), zero);
        a = _mm_andnot_si128(transparent, _mm_slli_epi32(a, 24));
        // Colour bytes come from the centre pixel and the alpha from the shifted sum.
        sse2::store(out + 4 * i, _mm_or_si128(_mm_and_si128(pixels, colour), a));
        // After its use, each sum adds the entering alpha and subtracts the leaving alpha.
        sse2::store(sums + i, _mm_add_epi32(s, _mm_sub_epi32(_mm_srli_epi32(sse2::load(enter + 4 * i), 24),
                                                             _mm_srli_epi32(sse2::load(leave + 4 * i), 24))));
    }
    return i;
}

}  // namespace kv::detail
