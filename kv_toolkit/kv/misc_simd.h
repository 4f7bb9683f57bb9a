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
std::string stringify_m256i(__m256i value);
std::string stringify_m256i(const char* name, __m256i value);
void print_m256i(__m256i value);
#endif
