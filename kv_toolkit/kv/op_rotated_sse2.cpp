// Rotation, four result columns per step. Positions, floors and fractions
// are computed for the group at once; the pixels are read one lane at a
// time (SSE2 has no gather) and blended four lanes per vector.

#include "kv/op_rotated_kernels.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

namespace kv::detail {

namespace {

struct group {
    __m128 sx, sy;
};

// NaN becomes 0, the rest is held to +-limit.
inline __m128 limited(__m128 v) {
    const __m128 limit = _mm_set1_ps(rotation_position_limit);
    // cmpord is false only in NaN lanes, and the AND makes those lanes +0.
    v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
    return _mm_min_ps(_mm_max_ps(v, _mm_sub_ps(_mm_setzero_ps(), limit)), limit);
}

// floor of a whole-number-limited value: truncation, one less where that
// went up.
inline __m128 floored(__m128 v) {
    const __m128 t = _mm_cvtepi32_ps(_mm_cvttps_epi32(v));
    // Truncation runs toward zero, so a negative fraction comes out one too high. -2.5 truncates
    // to -2, which is above -2.5, so 1 is taken off to give -3. The value is within plus or minus
    // 2^30, so the int32 conversion does not overflow.
    return _mm_sub_ps(t, _mm_and_ps(_mm_cmpgt_ps(t, v), _mm_set1_ps(1.0f)));
}

// The same steps in the same order as the scalar blended and the AVX2 blend.
inline __m128 blend(__m128 tl, __m128 tr, __m128 bl, __m128 br, __m128 fx, __m128 fy) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 gy = _mm_sub_ps(one, fy);
    const __m128 left = _mm_add_ps(_mm_mul_ps(gy, tl), _mm_mul_ps(fy, bl));
    const __m128 right = _mm_add_ps(_mm_mul_ps(gy, tr), _mm_mul_ps(fy, br));
    const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(one, fx), left), _mm_mul_ps(fx, right));
    // Held to 0..255, then rounded with ties to even.
    return _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
}

inline __m128 channel(__m128i words, int shift) {
    return _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(words, shift), _mm_set1_epi32(255)));
}

// memcpy reads the four bytes at any alignment.
inline uint32_t word_at(const unsigned char* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// Clamps in 32 bits; ix + 1 cannot overflow because positions were limited to plus or minus 2^30.
inline int64_t clamp_index(int32_t i, int32_t size) {
    return std::clamp<int32_t>(i, 0, size - 1);
}

}  // namespace

// Unlike the AVX2 kernel, it takes every pixel size and source size, since its reads go through
// 64-bit pointer arithmetic rather than gather indices.
int64_t rotate_row_sse2(const rotation_job& job, int64_t y, int64_t begin, int64_t end, unsigned char* row) {
    const int64_t groups = (end - begin) / 4;
    const float dy = float(y) - job.cy;
    const __m128 ys = _mm_set1_ps(dy * job.s), yc = _mm_set1_ps(dy * job.c);
    const __m128 c = _mm_set1_ps(job.c), s = _mm_set1_ps(job.s);
    const __m128 cx = _mm_set1_ps(job.cx), cy = _mm_set1_ps(job.cy);
    const int64_t bytes = job.bytes;
    // Aligned to 16 for the _mm_store_si128 and _mm_store_ps spills.
    alignas(16) int32_t ix[4], iy[4];
    alignas(16) float px[4], py[4];

    for (int64_t g = 0; g < groups; ++g) {
        const int32_t x = int32_t(begin + 4 * g);
        // _mm_set_epi32 lists lanes from high to low, so lane i is column x + i.
        const __m128 dx = _mm_sub_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_set_epi32(3, 2, 1, 0))), cx);
        const __m128 sx = _mm_add_ps(_mm_add_ps(cx, _mm_mul_ps(dx, c)), ys);
        const __m128 sy = _mm_add_ps(_mm_sub_ps(cy, _mm_mul_ps(dx, s)), yc);
        unsigned char* out = row + int64_t(x) * bytes;

        if (!job.bilinear) {
            const __m128 nx = _mm_min_ps(_mm_max_ps(limited(sx), _mm_setzero_ps()), _mm_set1_ps(job.last_x));
            const __m128 ny = _mm_min_ps(_mm_max_ps(limited(sy), _mm_setzero_ps()), _mm_set1_ps(job.last_y));
            // _mm_cvtps_epi32 rounds with ties to even by default, like rounded_half_even. The
            // clamps to 0..last_x keep the index inside.
            _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_cvtps_epi32(nx));
            _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_cvtps_epi32(ny));
            // A memcpy of job.bytes per lane serves 1-, 3- and 4-byte pixels alike.
            for (int i = 0; i < 4; ++i)
                std::memcpy(out + i * bytes, job.first + int64_t(iy[i]) * job.pitch + int64_t(ix[i]) * bytes,
                            std::size_t(bytes));
            continue;
        }
        if (bytes == 3) {
            _mm_store_ps(px, sx);
            _mm_store_ps(py, sy);
            // Raw positions are passed, and bilinear_bpp3 limits them itself, so each lane equals
            // the one-pixel result.
            for (int i = 0; i < 4; ++i) bilinear_bpp3(job, px[i], py[i], out + 3 * i);
            continue;
        }

        const __m128 lx = limited(sx), ly = limited(sy);
        const __m128 fx0 = floored(lx), fy0 = floored(ly);
        const __m128 fx = _mm_sub_ps(lx, fx0), fy = _mm_sub_ps(ly, fy0);
        _mm_store_si128(reinterpret_cast<__m128i*>(ix), _mm_cvttps_epi32(fx0));
        _mm_store_si128(reinterpret_cast<__m128i*>(iy), _mm_cvttps_epi32(fy0));
        // The four neighbours of the four pixels, gathered by hand into
        // registers (no round trip through memory).
        uint32_t tl[4], tr[4], bl[4], br[4];
        // Per lane, this takes the clamped neighbours exactly as neighbours_at picks them. 4-byte
        // pixels are read as whole words and one-byte pixels are zero-extended.
        for (int i = 0; i < 4; ++i) {
            const int64_t x0 = clamp_index(ix[i], job.width), x1 = clamp_index(ix[i] + 1, job.width);
            const unsigned char* top = job.first + clamp_index(iy[i], job.height) * job.pitch;
            const unsigned char* bottom = job.first + clamp_index(iy[i] + 1, job.height) * job.pitch;
            if (bytes == 4) {
                tl[i] = word_at(top + 4 * x0);
                tr[i] = word_at(top + 4 * x1);
                bl[i] = word_at(bottom + 4 * x0);
                br[i] = word_at(bottom + 4 * x1);
            } else {
                tl[i] = top[x0];
                tr[i] = top[x1];
                bl[i] = bottom[x0];
                br[i] = bottom[x1];
            }
        }
        // Lane i holds w[i], since _mm_set_epi32 takes its arguments high lane first.
        auto lanes = [](const uint32_t* w) { return _mm_set_epi32(int(w[3]), int(w[2]), int(w[1]), int(w[0])); };
        const __m128i wtl = lanes(tl), wtr = lanes(tr), wbl = lanes(bl), wbr = lanes(br);
        if (bytes == 4) {
            __m128i words = _mm_setzero_si128();
            // Channels at shifts 0, 8, 16 and 24 are blended one by one and ORed back into their
            // byte.
            for (int shift = 0; shift < 32; shift += 8) {
                const __m128 v =
                    blend(channel(wtl, shift), channel(wtr, shift), channel(wbl, shift), channel(wbr, shift), fx, fy);
                words = _mm_or_si128(words, _mm_slli_epi32(_mm_cvtps_epi32(v), shift));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
        } else {
            const __m128 v = blend(channel(wtl, 0), channel(wtr, 0), channel(wbl, 0), channel(wbr, 0), fx, fy);
            // Two saturating packs bring the four 0..255 values down to bytes in the low 32 bits,
            // which the memcpy writes as the four results.
            const __m128i b =
                _mm_packus_epi16(_mm_packs_epi32(_mm_cvtps_epi32(v), _mm_setzero_si128()), _mm_setzero_si128());
            const int32_t four = _mm_cvtsi128_si32(b);
            std::memcpy(out, &four, 4);
        }
    }
    // Always a multiple of four; up to three columns remain for rotate_row_rest.
    return 4 * groups;
}

}  // namespace kv::detail
