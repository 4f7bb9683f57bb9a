#pragma once
// Fill and translation: kv::image_unified::fill(value) and
// translated(dx, dy, fill).
//
// Contract:
// - fill writes the value into every pixel; an empty image is left alone.
// - translated returns a new image of the same size: result(x, y) =
//   source(x + dx, y - dy), and the fill value where no source pixel lies. A
//   shift of (0, 0) returns a copy; any other result has no tags and cleared
//   flags (a kv::image_freeimage result is a new 32-bit bitmap without a
//   profile).
// - kv::image_crossbreed and kv::image_freeimage are addressed as 32-bit
//   words: another depth fails the check "bpp_==4" before anything changes.
// - Both run on the worker threads, one stripe of whole rows each; no timer,
//   no output.

#include "kv/image_unified.h"
