#pragma once
// Drawing on images, in place and on the calling thread: the members
// draw_line (plain and wide), draw_path and draw_polygon of
// kv::image_unified<Impl> for all five containers, and their helpers.
//
// - Plain draw_line: the segment clipped to the image, its pixels replaced
//   by the colour (Bresenham), both ends included.
// - Wide draw_line: the colour blended around the clipped segment with the
//   weight g (0..1024) falling linearly from full within width * hardness / 2
//   of it to none at width * (1 - hardness / 2); hardness 1 or more is a hard
//   edge at width / 2. A width above 1 fills the outline row by row; a
//   width below 4 draws the hard centre line on top (so 1 or less draws that
//   line alone). Given the previous point of a path (not (0, 0)) and a
//   previous width above 1 (negative previous values stand for this
//   segment's), a pixel takes the stronger coverage of the two segments
//   instead of being blended twice.
// - Blending: 1 and 3 bytes move each byte toward the colour by g / 1024; 4
//   bytes composite the colour, its alpha scaled by g / 1024, with
//   blend_over, and a colour of alpha 0 lowers only the alpha.
// - draw_path: wide lines between consecutive points (and back to the first
//   when closed), without joint handling.
// - draw_polygon: the even-odd fill, row by row, of the pixels a <= x < b
//   between pairs of edge crossings; the whole pixel or, with alpha only on
//   4-byte containers, just its alpha byte is replaced. Returns the number of
//   pixels written.
//
// Coordinates take any int: differences and products are formed in 64 bits
// or double. A width or hardness that is not finite draws nothing.
// Refused before any pixel changes, with the check "bpp_==4": a bitmap
// other than 32 bits per pixel and a crossbreed holding a QImage other than
// 32 bits.

#include "kv/image_unified.h"
#include "kv/pixel.h"

#include <cstdint>

namespace kv {

struct point_2d {
    int32_t x = 0;
    int32_t y = 0;
};

// The single-precision distance from P to the segment A-B.
float distance_point_line(int px, int py, int ax, int ay, int bx, int by);

// Cohen-Sutherland: clips the segment in place to 0..right x 0..bottom. True
// when it lies wholly outside, so that nothing is to be drawn.
bool clip_line(int& x0, int& y0, int& x1, int& y1, int right, int bottom);

// The source composited over the destination by the source's alpha (bytes
// B, G, R, A as in kv::pixel_argb).
pixel_argb blend_over(pixel_argb destination, pixel_argb source);

}  // namespace kv
