#pragma once
// Blur of transparent-adjacent pixels: softens the border of the
// non-transparent area of a mask (1 byte: value 0 is transparent) or of an
// image's alpha (4 bytes: alpha 0 is transparent). A row pass into a
// temporary and a column pass back, each over a window of 2r + 1 samples
// with edge repetition; the window sums are stretched around one half, so
// that the more transparency lies within the radius the more transparent a
// pixel becomes.
//
// Contract:
// - 1 byte: row pass: temporary = 0 where the pixel is 0, else the window
//   mean S * (255 / N) (N = 255 * (2r + 1)), truncated. Column pass: where
//   the temporary is not 0, pixel = (S - N / 2) * (255 / (N - N / 2)),
//   truncated and held to 0..255; elsewhere the pixel keeps its value (so a
//   pixel whose row mean truncated to 0 keeps its value; transparent pixels
//   stay 0).
// - 4 bytes: only alpha is computed; the colour bytes never change. Both
//   passes: alpha 0 stays 0; other alphas become the ramp (S - H) * s
//   (H = (N - 1) / 2, s = 255 / (N - H), single precision) rounded to the
//   nearest integer and held to 0..255; an opaque area stays 255. A pixel
//   that the row pass made transparent ends transparent.
// - The same bytes for every worker count and for the SSE2 and AVX2
//   kernels. radius <= 0: nothing changes. A radius above 1048576 throws
//   kv::exception before anything changes.
// - The free templates check the pixel size ("img.bytes_per_pixel()==1",
//   "img.bytes_per_pixel()==4"); only kv::image_freeimage can fail it. The
//   member on a bitmap of neither 8 nor 32 bits throws kv::exception
//   "ERROR: blur_transparent_adjacent currently only available for a bpp of
//   4."; kv::image_crossbreed of another depth than 32 bits fails "bpp_==4".

#include "kv/image_rows.h"
#include "kv/image_unified.h"

namespace kv {

// T = kv::image_simple<1, unsigned char>, kv::image_freeimage.
template <typename T>
void blur_transparent_adjacent_bpp1(image_unified<T>& img, int radius);
// T = kv::image_simple<4, unsigned char>, kv::image_crossbreed, kv::image_freeimage.
template <typename T>
void blur_transparent_adjacent_bpp4(image_unified<T>& img, int radius);

void blur_transparent_adjacent_bpp1_sse2_simple1(image_unified<image_simple<1, unsigned char>>& img, int radius);
void blur_transparent_adjacent_bpp1_avx2_simple1(image_unified<image_simple<1, unsigned char>>& img, int radius);
void blur_transparent_adjacent_bpp1_sse2_freeimage(image_unified<image_freeimage>& img, int radius);
void blur_transparent_adjacent_bpp1_avx2_freeimage(image_unified<image_freeimage>& img, int radius);
void blur_transparent_adjacent_bpp4_sse2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius);
void blur_transparent_adjacent_bpp4_avx2_simple4(image_unified<image_simple<4, unsigned char>>& img, int radius);
void blur_transparent_adjacent_bpp4_sse2_crossbreed(image_unified<image_crossbreed>& img, int radius);
void blur_transparent_adjacent_bpp4_avx2_crossbreed(image_unified<image_crossbreed>& img, int radius);
void blur_transparent_adjacent_bpp4_sse2_freeimage(image_unified<image_freeimage>& img, int radius);
void blur_transparent_adjacent_bpp4_avx2_freeimage(image_unified<image_freeimage>& img, int radius);

namespace detail {
// The passes over 1- or 4-byte rows with the kernels of one instruction
// set; timer_name names the (silent) timer.
void transparent_adjacent_rows(const image_rows& image, int radius, bool avx2, const char* timer_name);
}  // namespace detail

}  // namespace kv
