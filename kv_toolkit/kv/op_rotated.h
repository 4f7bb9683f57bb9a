#pragma once
// Free rotation, image_unified<Impl>::rotated(degrees, bilinear).
//
// Turns the image about (W / 2, H / 2) by any angle (positive: clockwise as
// shown, rows top-down) on a canvas of the same size. Result pixel (x, y)
// comes from the source position, in single precision,
//   sx = (cx + (x - cx) * cos) + (y - cy) * sin
//   sy = (cy - (x - cx) * sin) + (y - cy) * cos
// where no position lies outside: indices are clamped, so the corners
// repeat the edge pixels. Nearest sampling rounds sx and sy with ties to
// even. Bilinear sampling blends the four pixels around the position; 1- and
// 4-byte pixels round the single-precision blend with ties to even,
// 3-byte pixels round every product of the blend on its own (see
// sample_bilinear_bpp3), so a white area stays white.
//
// For all five containers, with an SSE2 and an AVX2 kernel each. Every
// column of every row is rounded alike, so the bytes do not depend on the
// kernel nor on the worker count. A NaN position counts as 0; a non-finite
// angle therefore fills the result from pixel (0, 0).
//
// degrees == 0 returns a copy with tags and flags; any other angle a new
// image without tags, flags or ICC profile. Refused on the caller's thread
// before anything is made, with the check "bpp_==4": a bitmap other than
// 32 bits per pixel and a crossbreed holding a QImage other than 32 bits.

#include "kv/image_simple.h"
#include "kv/image_unified.h"

namespace kv {

// The three bytes (R, G, B) of the bilinear sample of `source` at (sx, sy):
// with r(v) = (int)((double)v + 0.5) of the single-precision product v,
// left = min(255, r(TL * (1 - fy)) + r(BL * fy)), right likewise from TR
// and BR, and the byte min(255, r(left * (1 - fx)) + r(right * fx)).
// Samples at floor(sx), floor(sx) + 1 and floor(sy), floor(sy) + 1,
// clamped into the image. Nothing is written for an empty source.
void sample_bilinear_bpp3(unsigned char* out, const image_simple<3, unsigned char>& source, float sx, float sy);

}  // namespace kv
