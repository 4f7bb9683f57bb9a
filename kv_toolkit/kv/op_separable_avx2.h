#pragma once
// Vector steps shared by the 256-bit column kernels. Internal linkage on
// purpose (static), see op_separable_sse2.h.

#include <immintrin.h>

#include <cstdint>

namespace kv::detail::avx2 {

static inline __m256i load(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
static inline void store(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

// Adds enter - leave (32 bytes each, widened) to the 32-bit sums at
// sums[0 .. 31].
static inline void move_sums(int32_t* sums, __m256i enter, __m256i leave) {
    const __m128i e[2] = {_mm256_castsi256_si128(enter), _mm256_extracti128_si256(enter, 1)};
    const __m128i l[2] = {_mm256_castsi256_si128(leave), _mm256_extracti128_si256(leave, 1)};
    for (int k = 0; k < 4; ++k) {
        const __m128i ek = (k & 1) ? _mm_srli_si128(e[k / 2], 8) : e[k / 2];
        const __m128i lk = (k & 1) ? _mm_srli_si128(l[k / 2], 8) : l[k / 2];
        const __m256i d = _mm256_sub_epi32(_mm256_cvtepu8_epi32(ek), _mm256_cvtepu8_epi32(lk));
        store(sums + 8 * k, _mm256_add_epi32(load(sums + 8 * k), d));
    }
}

// Four vectors of 32-bit values to 32 bytes in order, saturated to 0 .. 255:
// packs and packus work within each 128-bit lane, the permutation puts the
// dwords back in order.
static inline __m256i pack_bytes(const __m256i v[4]) {
    const __m256i packed = _mm256_packus_epi16(_mm256_packs_epi32(v[0], v[1]), _mm256_packs_epi32(v[2], v[3]));
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

}  // namespace kv::detail::avx2
