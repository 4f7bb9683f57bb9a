/*
 * Stretches bytes 0 to 2 of 4-byte pixels with SSE2, sixteen pixels per step, and returns the
 * pixel count so stretch_bpp4_rest can finish the tail. stretch_4 widens four pixels to 32-bit
 * lanes, runs stretch_value's float arithmetic on every byte, narrows back and puts each byte 3
 * back from the input.
 */
#include "kv/op_black_white_kernels.h"

#include <emmintrin.h>

namespace kv::detail {

namespace {

// Four pixels. The float limits come before the conversion, as in
// stretch_value: max_ps returns its second operand for NaN.
inline __m128i stretch_4(__m128i pixels, __m128 black, __m128 scale, __m128 maximum, __m128i alpha_mask) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo16 = _mm_unpacklo_epi8(pixels, zero);
    const __m128i hi16 = _mm_unpackhi_epi8(pixels, zero);
    // q[k] holds the four bytes of pixel k, one per 32-bit lane.
    __m128i q[4] = {_mm_unpacklo_epi16(lo16, zero), _mm_unpackhi_epi16(lo16, zero), _mm_unpacklo_epi16(hi16, zero),
                    _mm_unpackhi_epi16(hi16, zero)};
    for (__m128i& v : q) {
        __m128 r = _mm_mul_ps(_mm_sub_ps(_mm_cvtepi32_ps(v), black), scale);
        r = _mm_min_ps(_mm_max_ps(r, _mm_setzero_ps()), maximum);
        v = _mm_cvttps_epi32(r);
    }
    const __m128i stretched = _mm_packus_epi16(_mm_packs_epi32(q[0], q[1]), _mm_packs_epi32(q[2], q[3]));
    return _mm_or_si128(_mm_and_si128(pixels, alpha_mask), _mm_andnot_si128(alpha_mask, stretched));
}

}  // namespace

std::size_t stretch_bpp4_sse2(unsigned char* first, unsigned char* last, float black, float scale) {
    const __m128 b = _mm_set1_ps(black);
    const __m128 s = _mm_set1_ps(scale);
    const __m128 maximum = _mm_set1_ps(255.0f);
    const __m128i alpha_mask = _mm_set1_epi32(int32_t(0xFF000000u));
    unsigned char* p = first;
    // Sixteen pixels per step.
    for (; last - p >= 64; p += 64) {
        for (int i = 0; i < 4; ++i) {
            auto* at = reinterpret_cast<__m128i*>(p + 16 * i);
            _mm_storeu_si128(at, stretch_4(_mm_loadu_si128(at), b, s, maximum, alpha_mask));
        }
    }
    // With 70 pixels (280 bytes) the loop runs four times over 256 bytes and returns 64; the last
    // 6 pixels are left over.
    return std::size_t(p - first) / 4;
}

}  // namespace kv::detail
