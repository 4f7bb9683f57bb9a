// Transparent-adjacent column kernels, 256-bit vectors (intrinsics and
// helpers of internal linkage only; see op_blur_box_avx2.cpp).

#include "kv/op_separable.h"
#include "kv/op_separable_avx2.h"

namespace kv::detail {

// Thirty-two one-byte columns per step, from four vectors of eight sums. Because i grows only
// while at least 32 columns remain, n - i cannot wrap: with n = 70 the loop does columns 0 to 63
// and returns 64, so the last six columns are not touched.
std::size_t adjacent1_columns_avx2(const adjacent1_rule& rule, int32_t* sums, const unsigned char* enter,
                                   const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                                   std::size_t n) {
    // Each column's value is (sum - c) * s2 in single precision, and the conversion in the loop
    // below truncates it toward zero.
    const __m256 c = _mm256_set1_ps(rule.c);
    const __m256 s2 = _mm256_set1_ps(rule.s2);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; n - i >= 32; i += 32) {
        __m256i r[4];
        for (int k = 0; k < 4; ++k)
            r[k] = _mm256_cvttps_epi32(
                _mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(avx2::load(sums + i + 8 * k)), c), s2));
        // Columns whose centre byte is zero keep the byte already in out; every other column takes
        // the computed value.
        const __m256i keep = _mm256_cmpeq_epi8(avx2::load(centre + i), zero);
        avx2::store(out + i, _mm256_blendv_epi8(avx2::pack_bytes(r), avx2::load(out + i), keep));
        // The sums change only after this step has read them for its output.
        avx2::move_sums(sums + i, avx2::load(enter + i), avx2::load(leave + i));
    }
    // The count of columns done, always a multiple of 32.
    return i;
}

std::size_t adjacent4_columns_avx2(const adjacent4_rule& rule, int32_t* sums, const unsigned char* enter,
                                   const unsigned char* leave, const unsigned char* centre, unsigned char* out,
                                   std::size_t n) {
    const __m256i half = _mm256_set1_epi32(rule.half);
    const __m256 scale = _mm256_set1_ps(rule.scale);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i top = _mm256_set1_epi32(255);
    // Masks the three colour bytes of a 0xAARRGGBB word, so only the alpha byte is rebuilt.
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        const __m256i s = avx2::load(sums + i);
        // Eight pixels per step. The alpha is (sum - half) * scale, rounded rather than truncated,
        // then held to 0 .. 255; for example, sum - half = 300 and scale = 0.5 give 150.
        __m256i a = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_sub_epi32(s, half)), scale));
        a = _mm256_min_epi32(_mm256_max_epi32(a, zero), top);
        const __m256i pixels = avx2::load(centre + 4 * i);
        // A centre pixel with alpha zero stays fully transparent, whatever its sum.
        const __m256i transparent = _mm256_cmpeq_epi32(_mm256_srli_epi32(pixels, 24), zero);
        a = _mm256_andnot_si256(transparent, _mm256_slli_epi32(a, 24));
        avx2::store(out + 4 * i, _mm256_or_si256(_mm256_and_si256(pixels, colour), a));
        // Each sum gains the alpha of the entering pixel and loses the alpha of the leaving one,
        // after it was used above.
        avx2::store(sums + i, _mm256_add_epi32(s, _mm256_sub_epi32(_mm256_srli_epi32(avx2::load(enter + 4 * i), 24),
                                                                   _mm256_srli_epi32(avx2::load(leave + 4 * i), 24))));
    }
    return i;
}

}  // namespace kv::detail
