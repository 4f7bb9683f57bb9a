#pragma once
// Stack blur: a separable tent filter of 2r + 1 taps with weights r + 1 - |j|
// (sum (r + 1)^2), run along the rows into a temporary and along the columns
// back, on the calling thread. All four bytes of a 4-byte pixel, alpha
// included, are filtered alike; samples beyond the image repeat the edge.
//
// Contract:
// - Each output is floor(weighted sum / (r + 1)^2), exact: the sums are
//   64-bit and kept by running sums, so a pixel costs the same for any
//   radius and no table grows with it.
// - The timer "blur" prints its report, also when radius <= 0 (which
//   changes nothing).
// - radius > 0 on an image without 4-byte pixels (kv::image_simple<1>, <3>,
//   a bitmap of other than 32 bits) throws kv::exception "ERROR: blur
//   currently only available for a bpp of 4."; a radius above 1048576 throws
//   "ERROR: radius above 1048576 is not supported."; both before anything
//   changes. kv::image_crossbreed of another depth than 32 bits fails the
//   check "bpp_==4".

#include "kv/image_rows.h"

namespace kv::detail {

// The stack blur of 4-byte rows.
void stack_blur_rows(const image_rows& image, int radius);

}  // namespace kv::detail
