#pragma once
// Vector steps shared by the 128-bit column kernels. Internal linkage on
// purpose (static): every kernel file gets its own copy, compiled with its
// own instruction set.

#include <emmintrin.h>

#include <cstdint>

namespace kv::detail::sse2 {

static inline __m128i load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
static inline void store(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Adds enter - leave (16 bytes each, widened) to four vectors of 32-bit
// sums at sums[0 .. 15].
static inline void move_sums(int32_t* sums, __m128i enter, __m128i leave) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(enter, zero), _mm_unpacklo_epi8(leave, zero));
    const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(enter, zero), _mm_unpackhi_epi8(leave, zero));
    // Each 16-bit difference doubled into a 32-bit lane and shifted down
    // keeps its sign.
    store(sums, _mm_add_epi32(load(sums), _mm_srai_epi32(_mm_unpacklo_epi16(lo, lo), 16)));
    store(sums + 4, _mm_add_epi32(load(sums + 4), _mm_srai_epi32(_mm_unpackhi_epi16(lo, lo), 16)));
    store(sums + 8, _mm_add_epi32(load(sums + 8), _mm_srai_epi32(_mm_unpacklo_epi16(hi, hi), 16)));
    store(sums + 12, _mm_add_epi32(load(sums + 12), _mm_srai_epi32(_mm_unpackhi_epi16(hi, hi), 16)));
}

// Four vectors of 32-bit values to 16 bytes, saturated to 0 .. 255.
static inline __m128i pack_bytes(const __m128i v[4]) {
    return _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3]));
}

}  // namespace kv::detail::sse2
