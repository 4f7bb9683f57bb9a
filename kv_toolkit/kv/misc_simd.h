#pragma once
// The text form of SIMD registers, for debugging kernels. Apart from
// kv/misc.h so that only the files that use vector types see
// <immintrin.h>.

#include "kv/misc.h"

#include <immintrin.h>

std::string stringify_m128i(__m128i value);
std::string stringify_m128i(const char* name, __m128i value);
void print_m128i(__m128i value);
#ifdef __AVX2__
// Only AVX2 units can hand over a 256-bit register. Each keeps its own
// private copy (static) that stores the lanes and leaves the text to the
// baseline code of kv/misc.cpp, so no inline copy built with -mavx2 is
// shared with the rest of the program.
static inline std::string stringify_m256i(__m256i value) {
    alignas(32) unsigned char bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), value);
    return kv::stringify_simd_lanes(bytes, 8);
}
static inline std::string stringify_m256i(const char* name, __m256i value) {
    alignas(32) unsigned char bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), value);
    return kv::stringify_simd_lanes(name, bytes, 8);
}
static inline void print_m256i(__m256i value) {
    alignas(32) unsigned char bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), value);
    kv::print_simd_lanes(bytes, 8);
}
#endif
