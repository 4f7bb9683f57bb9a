// The 256-bit register texts need AVX2 code; the rest of misc stays baseline.
#include "kv/misc_simd.h"

#include <iostream>


std::string stringify_m256i(__m256i value) {
    alignas(32) unsigned char bytes[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(bytes), value);
    return kv::stringify_simd_lanes(bytes, 8);
}

std::string stringify_m256i(const char* name, __m256i value) {
    return std::string(name) + ": " + stringify_m256i(value) + " ";
}

void print_m256i(__m256i value) { std::cout << stringify_m256i(value) << std::endl; }
