// Box blur column kernel, 256-bit vectors. Only intrinsics and helpers of
// internal linkage here: an inline function of a shared header compiled in
// this file could be the copy the linker keeps for the SSE2 path too.

#include "kv/op_separable.h"
#include "kv/op_separable_avx2.h"

namespace kv::detail {

std::size_t box_columns_avx2(const box_rule& rule, int32_t* sums, const unsigned char* enter,
                             const unsigned char* leave, const unsigned char*, unsigned char* out, std::size_t n) {
    const __m256 q = _mm256_set1_ps(rule.q);
    std::size_t i = 0;
    for (; n - i >= 32; i += 32) {
        __m256i r[4];
        for (int k = 0; k < 4; ++k)
            r[k] = _mm256_cvtps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(avx2::load(sums + i + 8 * k)), q));
        avx2::store(out + i, avx2::pack_bytes(r));
        avx2::move_sums(sums + i, avx2::load(enter + i), avx2::load(leave + i));
    }
    return i;
}

}  // namespace kv::detail
