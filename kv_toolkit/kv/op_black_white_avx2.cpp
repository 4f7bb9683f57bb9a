#include "kv/op_black_white_kernels.h"

#include <immintrin.h>

namespace kv::detail {

namespace {

// Eight pixels. Unpacking and packing both work within each 128-bit lane,
// so the bytes come back in their order. The float limits come before the
// conversion, as in stretch_value: max_ps returns its second operand for NaN.
inline __m256i stretch_8(__m256i pixels, __m256 black, __m256 scale, __m256 maximum, __m256i alpha_mask) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo16 = _mm256_unpacklo_epi8(pixels, zero);
    const __m256i hi16 = _mm256_unpackhi_epi8(pixels, zero);
    __m256i q[4] = {_mm256_unpacklo_epi16(lo16, zero), _mm256_unpackhi_epi16(lo16, zero),
                    _mm256_unpacklo_epi16(hi16, zero), _mm256_unpackhi_epi16(hi16, zero)};
    for (__m256i& v : q) {
        __m256 r = _mm256_mul_ps(_mm256_sub_ps(_mm256_cvtepi32_ps(v), black), scale);
        r = _mm256_min_ps(_mm256_max_ps(r, _mm256_setzero_ps()), maximum);
        v = _mm256_cvttps_epi32(r);
    }
    const __m256i stretched = _mm256_packus_epi16(_mm256_packs_epi32(q[0], q[1]), _mm256_packs_epi32(q[2], q[3]));
    return _mm256_blendv_epi8(stretched, pixels, alpha_mask);
}

}  // namespace

std::size_t stretch_bpp4_avx2(unsigned char* first, unsigned char* last, float black, float scale) {
    const __m256 b = _mm256_set1_ps(black);
    const __m256 s = _mm256_set1_ps(scale);
    const __m256 maximum = _mm256_set1_ps(255.0f);
    const __m256i alpha_mask = _mm256_set1_epi32(int32_t(0xFF000000u));
    unsigned char* p = first;
    // Sixteen pixels per step.
    for (; last - p >= 64; p += 64) {
        for (int i = 0; i < 2; ++i) {
            auto* at = reinterpret_cast<__m256i*>(p + 32 * i);
            _mm256_storeu_si256(at, stretch_8(_mm256_loadu_si256(at), b, s, maximum, alpha_mask));
        }
    }
    return std::size_t(p - first) / 4;
}

}  // namespace kv::detail
