#pragma once
// Shrink from transparent: erosion of the non-zero area of a 1-byte image
// (a mask) by a square of side 2r + 1. Every pixel with a 0 within r pixels
// along both axes becomes 0; all other pixels keep their exact values. The
// outside of the image never counts as 0 (edge repetition), so the square
// around a 0 near the border is cut at the border.
//
// Contract:
// - A row pass writes a temporary 0/255 mask (255 where no 0 lies within r
//   along the row), a column pass clears every pixel with a 0 of the mask
//   within r along the column; both keep running counts of zeros, so a
//   pixel costs the same for any radius. The result is exact: the same
//   bytes for every worker count and both kernels.
// - radius <= 0: nothing changes. A radius above 1048576 throws
//   kv::exception before anything changes.
// - The member serves 1-byte images only: on kv::image_simple<4>,
//   kv::image_crossbreed, or a bitmap of other than 8 bits it throws
//   kv::exception "ERROR: shrink_from_transparent currently only available
//   for a bpp of 1." (radius > 0) before anything changes.
// - shrink_from_transparent_bpp4 does not erode: it runs the 4-byte blur of
//   transparent-adjacent pixels (kv/op_transparent_adjacent.h) and gives its
//   bytes.

#include "kv/image_unified.h"

namespace kv {

// T = kv::image_simple<1, unsigned char>, kv::image_freeimage; check
// "img.bytes_per_pixel()==1".
template <typename T>
void shrink_from_transparent_bpp1(image_unified<T>& img, int radius);
// T = kv::image_simple<4, unsigned char>, kv::image_crossbreed,
// kv::image_freeimage; check "img.bytes_per_pixel()==4".
template <typename T>
void shrink_from_transparent_bpp4(image_unified<T>& img, int radius);

void shrink_from_transparent_bpp1_sse2_simple1(image_unified<image_simple<1, unsigned char>>& img, int radius);
void shrink_from_transparent_bpp1_avx2_simple1(image_unified<image_simple<1, unsigned char>>& img, int radius);
void shrink_from_transparent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int radius);
void shrink_from_transparent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int radius);
void shrink_from_transparent_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius);
void shrink_from_transparent_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius);
void shrink_from_transparent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius);
void shrink_from_transparent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius);
void shrink_from_transparent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius);
void shrink_from_transparent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius);

}  // namespace kv
