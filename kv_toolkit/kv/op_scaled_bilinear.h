#pragma once
// Quality resize, image_unified<Impl>::scaled_bilinear(width, height).
//
// For kv::image_simple<1>, <4>, kv::image_crossbreed and kv::image_freeimage
// of 8 or 32 bits per pixel; every byte of a pixel (alpha too) is treated
// alike, without premultiplication. Sizes of 0 or less become 10.
//
// - Larger in either direction: every result pixel blends its four nearest
//   source pixels with 8-bit weights. 1-byte images place the samples at
//   (x * 1024 * W / w + w / W - 480) / 1024 in fixed point, 4-byte images at
//   x * W / w in single precision: the two rules sample differently.
// - Otherwise (equal sizes included): exact area averaging, first along the
//   rows into a w x H intermediate (each row's values rounded), then down
//   the columns; equal sizes copy the pixels.
//
// The result has no tags, cleared flags and no ICC profile. An empty source
// gives the result as made: opaque white for kv::image_crossbreed, 0 for the
// others. Refused on the caller's thread before anything is made: a bitmap
// other than 8 or 32 bits per pixel (check "bpp==1||bpp==4") and a
// crossbreed holding a QImage other than 32 bits per pixel (check
// "bpp_==4"). The same bytes come out for every worker count.

#include "kv/image_unified.h"
