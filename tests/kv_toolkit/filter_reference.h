#pragma once
// Plain references of the soft-edge filters for the tests: every window sum
// is added up afresh from its 2r + 1 samples, so they share no running sum
// with the code under test. Images are packed bytes, width x height x
// channels.

#include <cstdint>
#include <vector>

namespace filter_reference {

using bytes = std::vector<unsigned char>;

// Box blur: mean of 2r + 1 edge-repeated samples per channel, as
// S * float(1 / (2r + 1)) rounded to nearest, ties to even.
bytes box(const bytes& in, int width, int height, int channels, int radius, bool rows, bool columns);

// Stack blur of 4-byte pixels: floor(sum of (r + 1 - |j|) * sample / (r + 1)^2).
bytes tent(const bytes& in, int width, int height, int radius);

// Blur of transparent-adjacent pixels, 1 and 4 bytes per pixel; with
// row_only the row pass alone (into the temporary).
bytes transparent_adjacent_bpp1(const bytes& in, int width, int height, int radius, bool row_only = false);
bytes transparent_adjacent_bpp4(const bytes& in, int width, int height, int radius, bool row_only = false);

// Every pixel with a 0 in its (2r + 1)^2 square (inside the image) becomes 0.
bytes erosion(const bytes& in, int width, int height, int radius);

// The whole shadow chain on 4-byte pixels, one step after the other.
bytes shadow(const bytes& in, int width, int height, float strength, float shadow_blur, float mask_blur,
             float mask_shift, float mask_row_blur);

}  // namespace filter_reference
