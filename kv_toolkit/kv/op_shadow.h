#pragma once
// Artificial shadow: a soft dark halo made from a 4-byte image's alpha. The
// alpha is blurred into a halo and multiplied by the strength; a copy of the
// silhouette, moved up by mask_shift rows, widened along rows by
// mask_row_blur and softened by mask_blur, is cut out of it; what remains is
// added to the alpha, and the colours are multiplied by their own alpha, so
// that the shadow shows black.
//
// Contract:
// - The radii and the shift are trunc(float(max(w, h)) * fraction); a
//   fraction that is not a number counts as 0, a product beyond the int
//   range as the nearest int. A radius at or below 0 skips its blurs; a
//   radius above 1048576 throws kv::exception before anything is allocated.
// - strength at or below 0, or not a number: nothing changes; above 255 it
//   acts as 255.
// - Cut-out chain: box blur along rows (mask_row_blur), every non-zero byte
//   to 255, three box blurs (mask_blur). Shadow chain: two box blurs
//   (shadow_blur), min(255, byte * strength) truncated, one more box blur.
//   The two chains run at once on the kernel's own pool of two threads; the
//   call waits for both through a completion object of its own, so calls at
//   the same time do not wait for each other's tasks. An exception of a
//   chain reaches the caller after both have ended, the image unchanged.
// - Then shadow = max(0, shadow - cut-out); colours c become floor(c * a /
//   255) and alpha min(255, a + shadow).
// - The SSE2 and AVX2 kernels give the same bytes for every worker count.
// - The member checks "bytes_per_pixel()==4" (kv::image_simple<1> always
//   fails it; bitmaps pass at 32 bits); kv::image_crossbreed of another
//   depth than 32 bits fails "bpp_==4". The kernel is chosen per call by
//   kv::use_avx2(). The timer "shadow_artificial" and the two chains'
//   timers print their reports.

#include "kv/image_access.h"

#include <cstddef>

namespace kv {

void shadow_artificial_sse2(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur,
                            float mask_shift, float mask_row_blur);
void shadow_artificial_avx2(image_access<pixel_argb> view, float strength, float shadow_blur, float mask_blur,
                            float mask_shift, float mask_row_blur);

namespace detail {

// The per-byte and per-pixel passes of one instruction set, over runs of n.
// Each returns how many of the n it did; the caller does the rest by the
// scalar rules (op_shadow_passes.h), which give the same bytes.
struct shadow_passes {
    // mask[i] = alpha of pixel i.
    std::size_t (*alpha_copy)(const unsigned char* pixels, unsigned char* mask, std::size_t n);
    // mask[i] = trunc(min(mask[i] * strength, 255)), single precision; 0 < strength <= 255.
    std::size_t (*strength)(unsigned char* mask, std::size_t n, float strength);
    // shadow[i] = max(0, shadow[i] - cutout[i]).
    std::size_t (*combine)(unsigned char* shadow, const unsigned char* cutout, std::size_t n);
    // Colours to floor(c * a / 255), alpha to min(255, a + shadow[i]).
    std::size_t (*apply)(unsigned char* pixels, const unsigned char* shadow, std::size_t n);
};

const shadow_passes& shadow_passes_sse2();
const shadow_passes& shadow_passes_avx2();

// The derived integer of a fraction of the longer side.
int shadow_pixels(int longer_side, float fraction);

}  // namespace detail

}  // namespace kv
