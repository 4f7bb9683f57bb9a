// Rotation, eight result columns per step, the four neighbours of 1- and
// 4-byte pixels gathered. Three-byte pixels are left to the one-pixel code
// (no gather reads three bytes), and so are sources too large for 32-bit
// gather indices.

#include "kv/op_rotated_kernels.h"

#include <immintrin.h>

#include <cstring>

namespace kv::detail {

namespace {

// The ordered compare is all ones except in NaN lanes, so the AND turns NaN into +0, as the scalar
// limited does; the same clamp follows.
inline __m256 limited(__m256 v) {
    const __m256 limit = _mm256_set1_ps(rotation_position_limit);
    v = _mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q));
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_sub_ps(_mm256_setzero_ps(), limit)), limit);
}

inline __m256i clamp_index(__m256i i, int32_t size) {
    return _mm256_min_epi32(_mm256_max_epi32(i, _mm256_setzero_si256()), _mm256_set1_epi32(size - 1));
}

// Same operations in the same order as the scalar blended. The caller's _mm256_cvtps_epi32 rounds
// in the current mode, ties to even by default, matching std::nearbyint.
inline __m256 blend(__m256 tl, __m256 tr, __m256 bl, __m256 br, __m256 fx, __m256 fy) {
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 gy = _mm256_sub_ps(one, fy);
    const __m256 left = _mm256_add_ps(_mm256_mul_ps(gy, tl), _mm256_mul_ps(fy, bl));
    const __m256 right = _mm256_add_ps(_mm256_mul_ps(gy, tr), _mm256_mul_ps(fy, br));
    const __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, fx), left), _mm256_mul_ps(fx, right));
    return _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(255.0f));
}

// Returns byte shift / 8 of each 32-bit lane as a float 0..255.
inline __m256 channel(__m256i words, int shift) {
    return _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(words, shift), _mm256_set1_epi32(255)));
}

// Eight values 0..255 of 32-bit lanes to eight bytes.
inline void store_bytes(unsigned char* out, __m256i v) {
    // Packing the two 128-bit halves in turn keeps lanes 0..7 in order, which 256-bit packs would
    // interleave. The values are 0..255, so neither saturation changes one.
    const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
    const __m128i b = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), b);
}

}  // namespace

int64_t rotate_row_avx2(const rotation_job& job, int64_t y, int64_t begin, int64_t end, unsigned char* row) {
    // Returning 0 hands the whole row to rotate_row_rest.
    if (job.bytes == 3 || !job.gather_indices_fit) return 0;
    // Only whole groups of eight are written, and up to seven columns are left to the one-pixel
    // code. Example: begin 0, end 21 gives 2 groups, 16 columns.
    const int64_t groups = (end - begin) / 8;
    const float dy = float(y) - job.cy;
    const __m256 ys = _mm256_set1_ps(dy * job.s), yc = _mm256_set1_ps(dy * job.c);
    const __m256 c = _mm256_set1_ps(job.c), s = _mm256_set1_ps(job.s);
    const __m256 cx = _mm256_set1_ps(job.cx), cy = _mm256_set1_ps(job.cy);
    // With bytes == 3 already turned away, the case other than 32-bit words is one byte per pixel.
    const bool words = job.bytes == 4;
    // Gather indices: 32-bit pixels in words, 1-byte pixels in bytes (a
    // 32-bit read of which the low byte counts; the block's spare bytes
    // cover the last pixel's three).
    const __m256i stride = _mm256_set1_epi32(int32_t(words ? job.pitch / 4 : job.pitch));
    const int* base = reinterpret_cast<const int*>(job.first);
    const __m256i low_byte = _mm256_set1_epi32(255);

    for (int64_t g = 0; g < groups; ++g) {
        // Positions are built in the scalar order, (cx + dx * c) + dy * s, with lane i at column x
        // + i.
        const int32_t x = int32_t(begin + 8 * g);
        const __m256 dx = _mm256_sub_ps(
            _mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7))), cx);
        const __m256 sx = _mm256_add_ps(_mm256_add_ps(cx, _mm256_mul_ps(dx, c)), ys);
        const __m256 sy = _mm256_add_ps(_mm256_sub_ps(cy, _mm256_mul_ps(dx, s)), yc);
        unsigned char* out = row + int64_t(x) * job.bytes;

        if (!job.bilinear) {
            const __m256 nx =
                _mm256_min_ps(_mm256_max_ps(limited(sx), _mm256_setzero_ps()), _mm256_set1_ps(job.last_x));
            const __m256 ny =
                _mm256_min_ps(_mm256_max_ps(limited(sy), _mm256_setzero_ps()), _mm256_set1_ps(job.last_y));
            // The row-major index iy * stride + ix is computed in 32 bits; gather_indices_fit
            // keeps it below INT_MAX.
            const __m256i index =
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_cvtps_epi32(ny), stride), _mm256_cvtps_epi32(nx));
            if (words) {
                // Scale 4 treats the index as a word number. Scale 1 below reads four bytes at a
                // byte offset, and only the low byte is kept.
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_i32gather_epi32(base, index, 4));
            } else {
                store_bytes(out, _mm256_and_si256(_mm256_i32gather_epi32(base, index, 1), low_byte));
            }
            continue;
        }

        const __m256 lx = limited(sx), ly = limited(sy);
        const __m256 fx0 = _mm256_floor_ps(lx), fy0 = _mm256_floor_ps(ly);
        const __m256 fx = _mm256_sub_ps(lx, fx0), fy = _mm256_sub_ps(ly, fy0);
        // The floors are whole numbers within plus or minus 2^30, so truncation converts them
        // exactly and without overflow.
        const __m256i ix = _mm256_cvttps_epi32(fx0), iy = _mm256_cvttps_epi32(fy0);
        const __m256i one = _mm256_set1_epi32(1);
        // Each neighbour index is clamped on its own, so at an edge both columns or both rows are
        // the same, as in neighbours_at.
        const __m256i x0 = clamp_index(ix, job.width), x1 = clamp_index(_mm256_add_epi32(ix, one), job.width);
        const __m256i top = _mm256_mullo_epi32(clamp_index(iy, job.height), stride);
        const __m256i bottom = _mm256_mullo_epi32(clamp_index(_mm256_add_epi32(iy, one), job.height), stride);
        __m256i tl, tr, bl, br;
        if (words) {
            tl = _mm256_i32gather_epi32(base, _mm256_add_epi32(top, x0), 4);
            tr = _mm256_i32gather_epi32(base, _mm256_add_epi32(top, x1), 4);
            bl = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottom, x0), 4);
            br = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottom, x1), 4);
        } else {
            tl = _mm256_i32gather_epi32(base, _mm256_add_epi32(top, x0), 1);
            tr = _mm256_i32gather_epi32(base, _mm256_add_epi32(top, x1), 1);
            bl = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottom, x0), 1);
            br = _mm256_i32gather_epi32(base, _mm256_add_epi32(bottom, x1), 1);
        }
        if (words) {
            __m256i result = _mm256_setzero_si256();
            // The four channels are blended separately and put back at their shifts. Each is at
            // most 255, so the ORs do not overlap.
            for (int shift = 0; shift < 32; shift += 8) {
                const __m256 v =
                    blend(channel(tl, shift), channel(tr, shift), channel(bl, shift), channel(br, shift), fx, fy);
                result = _mm256_or_si256(result, _mm256_slli_epi32(_mm256_cvtps_epi32(v), shift));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), result);
        } else {
            const __m256 v = blend(channel(tl, 0), channel(tr, 0), channel(bl, 0), channel(br, 0), fx, fy);
            store_bytes(out, _mm256_cvtps_epi32(v));
        }
    }
    return 8 * groups;
}

}  // namespace kv::detail
