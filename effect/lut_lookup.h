#pragma once
// Trilinear lookup of one colour in the effect's LUT.

#include "lut17.h"

namespace kv1 {

// red, green and blue are limited to 0..1 (NaN to 0) so that no input can
// index outside the LUT; the result's alpha is the LUT's interpolated alpha.
lut17_node lookup_lut17(const lut17& lut, float red, float green, float blue);

}  // namespace kv1
