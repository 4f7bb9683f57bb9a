// The shadow's passes for the AVX2 kernel: 32 bytes or 8 pixels per step.
// Each returns how far it got; the caller does the rest by the scalar rules.

#include "kv/op_shadow.h"

#include <immintrin.h>

namespace kv::detail {

namespace {

std::size_t strength_avx2(unsigned char* mask, std::size_t n, float factor) {
    const __m256 f = _mm256_set1_ps(factor);
    const __m256 top = _mm256_set1_ps(255.0f);
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        const __m256i v = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i)));
        const __m256i r = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v), f), top));
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(r), _mm256_extracti128_si256(r, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(mask + i), _mm_packus_epi16(words, words));
    }
    return i;
}

std::size_t combine_avx2(unsigned char* shadow, const unsigned char* cutout, std::size_t n) {
    std::size_t i = 0;
    for (; n - i >= 32; i += 32) {
        auto* s = reinterpret_cast<__m256i*>(shadow + i);
        _mm256_storeu_si256(s, _mm256_subs_epu8(_mm256_loadu_si256(s),
                                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cutout + i))));
    }
    return i;
}

// floor(x / 255) for x < 65536 is (x * 0x8081) >> 23.
std::size_t apply_avx2(unsigned char* pixels, const unsigned char* shadow, std::size_t n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i magic = _mm256_set1_epi16(int16_t(0x8081));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    // Each pixel's alpha byte spread over its four bytes.
    const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7, 7,
                                            7, 11, 11, 11, 11, 15, 15, 15, 15);
    std::size_t i = 0;
    for (; n - i >= 8; i += 8) {
        auto* at = reinterpret_cast<__m256i*>(pixels + 4 * i);
        const __m256i p = _mm256_loadu_si256(at);
        const __m256i a = _mm256_shuffle_epi8(p, spread);
        auto scaled = [&](__m256i c, __m256i alpha) {
            return _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_mullo_epi16(c, alpha), magic), 7);
        };
        const __m256i lo = scaled(_mm256_unpacklo_epi8(p, zero), _mm256_unpacklo_epi8(a, zero));
        const __m256i hi = scaled(_mm256_unpackhi_epi8(p, zero), _mm256_unpackhi_epi8(a, zero));
        const __m256i colours = _mm256_and_si256(_mm256_packus_epi16(lo, hi), colour);
        // Alpha: a + shadow, saturated, in the top byte.
        const __m256i s =
            _mm256_slli_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(shadow + i))), 24);
        const __m256i alpha = _mm256_andnot_si256(colour, _mm256_adds_epu8(p, s));
        _mm256_storeu_si256(at, _mm256_or_si256(colours, alpha));
    }
    return i;
}

// A byte gather gains nothing over the scalar copy.
std::size_t alpha_copy_avx2(const unsigned char*, unsigned char*, std::size_t) {
    return 0;
}

}  // namespace

const shadow_passes& shadow_passes_avx2() {
    static const shadow_passes passes{&alpha_copy_avx2, &strength_avx2, &combine_avx2, &apply_avx2};
    return passes;
}

}  // namespace kv::detail
