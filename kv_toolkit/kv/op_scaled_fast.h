#pragma once
// Nearest-neighbour scaling: kv::image_unified::scaled_fast(width, height)
// and scaled_and_translated_fast(x0, y0, width, height, step, center).
//
// Contract:
// - Every result pixel copies one source pixel; nothing is filtered. For
//   kv::image_simple<1>, <4>, kv::image_crossbreed and kv::image_freeimage;
//   the 3-byte container has no form.
// - scaled_fast: result(x, y) = source(trunc(x * (sw / w)), trunc(y * (sh / h))),
//   in single precision and kept inside the source, with w, h at least 1; an empty source is
//   returned as it is. kv::image_freeimage keeps its own sampling (a rounded
//   position for 8-bit bitmaps, a fixed-point one for 32-bit bitmaps), makes
//   10 of a size of 0 or less and returns a source below 3 x 3 as it is.
// - scaled_and_translated_fast: result(x, y) = source(trunc(x * step + x0),
//   trunc(y * step + y0)), 0 where that lies outside the source; a size of 0
//   or less becomes 2 (kv::image_freeimage: 10). Only kv::image_freeimage
//   reads the centring flag (the source's centre on the result's centre),
//   prints a timer named after the call and its size, returns a blank result
//   for a source below 3 x 3, and throws kv::exception "ERROR: only 1 and 4
//   BPP supported" for other pixel sizes.
// - kv::image_crossbreed (and a kv::image_freeimage of more than one byte
//   per pixel in scaled_fast) is read as 32-bit words: another depth fails
//   the check "bpp_==4".
// - The results have no tags and cleared flags. The passes run on the worker
//   threads.

#include "kv/image_unified.h"
