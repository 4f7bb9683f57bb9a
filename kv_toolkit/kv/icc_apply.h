#pragma once
// Colour-converting a table of 4-byte pixels in place: the display transform
// of the program is such a table of every 24-bit colour, converted once per
// image load instead of once per frame.

#include "kv/image_simple.h"

#include <lcms2.h>

#include <cstdint>

namespace kv {

template <typename Impl>
class image_unified;

// Passes every pixel (B, G, R, A) through the transform in place, spread over
// the workers in bands of whole rows; the bytes are those of one pass over
// all rows. A null transform leaves the pixels as they are and says so on
// standard error ("apply_icc_profile No icc_profile_transform").
void apply_icc_profile(image_unified<image_simple<4, unsigned char>>& image, cmsHTRANSFORM transform);

// The same for rows of any pixel format the transform reads and writes:
// `height` rows of `width` pixels, `pitch` bytes apart from `first`, in place.
// Little CMS keeps its one-colour cache per call, so one transform serves
// every band at once, and the bytes are those of one call over all rows.
void transform_rows(cmsHTRANSFORM transform, unsigned char* first, int width, int height, int64_t pitch);

}  // namespace kv
