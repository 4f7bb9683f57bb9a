#pragma once
// The row kernels of rotation. A kernel writes result columns from `begin`
// on in whole groups (4 for SSE2, 8 for AVX2) and returns how many it wrote;
// op_rotated.cpp writes the rest of the row one pixel at a time with the
// same arithmetic, so which pixels a kernel takes changes no byte.

#include <cstdint>

namespace kv::detail {

// Positions beyond this are pulled in before any conversion to an integer;
// floats this large have no fraction, so no pixel changes.
constexpr float rotation_position_limit = 1073741824.0f;

struct rotation_job {
    const unsigned char* first;  // source row 0
    int64_t pitch;
    int32_t width;
    int32_t height;
    int32_t bytes;  // 1, 3 or 4
    bool bilinear;
    float s, c;    // sine and cosine of the angle
    float cx, cy;  // the centre, W / 2 and H / 2
    // The largest float that is not above W - 1 (H - 1): the clamp of a
    // nearest position before it is rounded.
    float last_x, last_y;
    // The source fits the 32-bit indices of AVX2 gathers.
    bool gather_indices_fit;
};

// Result row y, columns begin..end - 1, into `row` (the result row's first
// pixel). Returns the number of columns written from begin.
int64_t rotate_row_sse2(const rotation_job& job, int64_t y, int64_t begin, int64_t end, unsigned char* row);
int64_t rotate_row_avx2(const rotation_job& job, int64_t y, int64_t begin, int64_t end, unsigned char* row);

// The three-byte bilinear sample (kv::sample_bilinear_bpp3), for kernels.
void bilinear_bpp3(const rotation_job& job, float sx, float sy, unsigned char* out);

}  // namespace kv::detail
