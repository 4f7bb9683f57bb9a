// Shrink column kernel, 256-bit vectors (intrinsics and helpers of internal
// linkage only; see op_blur_box_avx2.cpp).

#include "kv/op_separable.h"
#include "kv/op_separable_avx2.h"

namespace kv::detail {

std::size_t shrink_columns_avx2(int32_t* sums, const unsigned char* enter, const unsigned char* leave,
                                unsigned char* out, std::size_t n) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi8(1);
    std::size_t i = 0;
    // Stops once fewer than 32 columns are left and returns how many it did; an n below 32 returns
    // 0, leaving every column to the scalar rule.
    for (; n - i >= 32; i += 32) {
        __m256i keep[4];
        for (int k = 0; k < 4; ++k)
            keep[k] = _mm256_srli_epi32(_mm256_cmpeq_epi32(avx2::load(sums + i + 8 * k), zero), 24);
        avx2::store(out + i, _mm256_and_si256(avx2::load(out + i), avx2::pack_bytes(keep)));
        avx2::move_sums(sums + i, _mm256_and_si256(_mm256_cmpeq_epi8(avx2::load(enter + i), zero), one),
                        _mm256_and_si256(_mm256_cmpeq_epi8(avx2::load(leave + i), zero), one));
    }
    return i;
}

}  // namespace kv::detail
