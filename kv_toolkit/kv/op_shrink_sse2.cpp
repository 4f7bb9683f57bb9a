// Shrink column kernel, 128-bit vectors: the sums count the zeros of the mask.

#include "kv/op_separable.h"
#include "kv/op_separable_sse2.h"

namespace kv::detail {

std::size_t shrink_columns_sse2(int32_t* sums, const unsigned char* enter, const unsigned char* leave,
                                unsigned char* out, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    std::size_t i = 0;
    for (; n - i >= 16; i += 16) {
        // 255 where no zero lies in the window.
        __m128i keep[4];
        for (int k = 0; k < 4; ++k) keep[k] = _mm_srli_epi32(_mm_cmpeq_epi32(sse2::load(sums + i + 4 * k), zero), 24);
        sse2::store(out + i, _mm_and_si128(sse2::load(out + i), sse2::pack_bytes(keep)));
        sse2::move_sums(sums + i, _mm_and_si128(_mm_cmpeq_epi8(sse2::load(enter + i), zero), one),
                        _mm_and_si128(_mm_cmpeq_epi8(sse2::load(leave + i), zero), one));
    }
    return i;
}

}  // namespace kv::detail
