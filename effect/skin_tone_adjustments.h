#pragma once
// The two stages laid over the points' LUT on every rebuild: the skin-tone
// stage (boost, hue shift, protection) and the global stage (chroma,
// luminance, contrast). Both work on the 4,913 nodes, never on pixels.

#include "lut17.h"

namespace kv1 {

// protect 0..1, boost and hue -1..1 (the parameters divided by 100).
void apply_skin_tone_adjustments(lut17& lut, const lut17& sonnenbrand, const lut17& gelbsucht, float protect,
                                 float boost, float hue);

// Adds amount chroma percentage points to every node, weighted by mask
// (mode 1: by 1 - mask) and faded in between 1 and 7 percent chroma.
void lut_add_chroma_float(lut17& lut, int amount, int mode, lut17_mask mask);

// The parameter values as they stand (-100..100) and their x8 switches. It
// runs even when all are 0, and then still carries the 256/255 scale of the
// HCL round trip.
void apply_global_adjustments(lut17& lut, float contrast, bool contrast_x8, float chroma, bool chroma_x8,
                              float luminance, bool luminance_x8);

}  // namespace kv1
