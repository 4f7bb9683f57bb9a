/*
 * Fills the identity LUT blue fastest, so the counter n equals lut17_index(r, g, b); 0.0625 is
 * exactly 1/16, so node 16 is 1.0.
 */
#include "lut17.h"

namespace kv1 {

void fill_identity(lut17& lut) {
    int n = 0;
    for (int r = 0; r < lut17_edge; ++r)
        for (int g = 0; g < lut17_edge; ++g)
            for (int b = 0; b < lut17_edge; ++b) lut[n++] = {1.0f, r * 0.0625f, g * 0.0625f, b * 0.0625f};
}

}  // namespace kv1
