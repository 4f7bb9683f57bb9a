#pragma once
// Box blur: a separable mean of 2r + 1 taps, a pass along the rows into a
// temporary image and one along the columns back, each selectable; samples
// beyond the image repeat the edge pixel. Every channel of a pixel, alpha
// included, is filtered alike.
//
// Contract:
// - Every output of both passes is S / (2r + 1) computed as S times the
//   single-precision reciprocal, rounded to the nearest integer (ties to
//   even), so a constant area keeps its value; the bytes are the same for
//   every worker count and for the SSE2 and AVX2 kernels.
// - radius <= 0 or both flags clear: nothing changes and nothing is
//   allocated. A radius above 1048576 throws kv::exception "ERROR: radius
//   above 1048576 is not supported." before anything changes.
// - One pass only: that direction's filter; the tags, flags and ICC profile
//   of the image stay.
// - The row pass of 4-byte images runs on one worker, the other passes on
//   all of them. The call returns when both passes are done.
// - kv::image_crossbreed holding a QImage of another depth than 32 bits
//   fails the check "bpp_==4". The free templates check the pixel size with
//   the expression shown; only kv::image_freeimage can fail it.

#include "kv/image_rows.h"
#include "kv/image_unified.h"

namespace kv {

// T = kv::image_simple<1, unsigned char>; check
// "img.bytes_per_pixel()==1||img.bytes_per_pixel()==4".
template <typename T>
void blur_box_bpp1(image_unified<T>& img, int radius, bool rows, bool columns);
// T = kv::image_simple<4, unsigned char>, kv::image_crossbreed,
// kv::image_freeimage; check "img.bytes_per_pixel()==4".
template <typename T>
void blur_box_bpp4(image_unified<T>& img, int radius, bool rows, bool columns);

// The kernels the templates choose by kv::use_avx2(), for callers that want
// one instruction set.
void blur_box_bpp1_sse2(image_unified<image_simple<1, unsigned char>>& img, int radius, bool rows, bool columns);
void blur_box_bpp1_avx2(image_unified<image_simple<1, unsigned char>>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius, bool rows,
                                bool columns);
void blur_box_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius, bool rows,
                                bool columns);
void blur_box_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius, bool rows, bool columns);
void blur_box_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius, bool rows, bool columns);

namespace detail {
// The box blur of 1- or 4-byte rows, with the kernels of one instruction set.
void blur_box_rows(const image_rows& image, int radius, bool rows, bool columns, bool avx2);
}  // namespace detail

}  // namespace kv
