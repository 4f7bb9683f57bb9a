/*
 * Builds reference outputs for the soft-edge filters with plain nested loops: box and tent blurs,
 * alpha blurs beside transparent pixels, a square erosion, and a shadow chain made of box passes
 * and thresholds. Every sample is summed afresh through window_sum, which repeats edge samples via
 * clamp_to; only erosion skips samples outside the image instead. Two-pass filters run rows first
 * and feed that buffer to the column pass, and each pass reads only its input buffer, so values
 * written during a pass never reach their neighbours.
 */
#include "filter_reference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace filter_reference {

namespace {

// Repeats the edge sample: with size 5, index -2 reads 0 and index 6 reads 4.
int clamp_to(int64_t i, int size) {
    return int(std::clamp<int64_t>(i, 0, size - 1));
}

// Window sum along one axis of one channel.
int64_t window_sum(const bytes& in, int width, int height, int channels, int x, int y, int c, int radius,
                   bool along_rows) {
    int64_t sum = 0;
    // Sums 2r + 1 samples along one axis; with radius 1 at x = 0 the offsets -1, 0, 1 read x = 0,
    // 0, 1, so the edge sample counts twice.
    for (int64_t j = -radius; j <= radius; ++j) {
        const int sx = along_rows ? clamp_to(x + j, width) : x;
        const int sy = along_rows ? y : clamp_to(y + j, height);
        sum += in[(size_t(sy) * width + sx) * channels + c];
    }
    return sum;
}

unsigned char clamp_byte(long v) {
    return static_cast<unsigned char>(std::clamp<long>(v, 0, 255));
}

bytes box_pass(const bytes& in, int width, int height, int channels, int radius, bool along_rows) {
    bytes out(in.size());
    const float q = 1.0f / float(2 * radius + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                // The mean is the sum times a float reciprocal, which lrint then rounds; with
                // radius 1 and samples 10, 20, 40 the sum 70 gives about 23.33, so 23.
                const float v = float(window_sum(in, width, height, channels, x, y, c, radius, along_rows)) * q;
                out[(size_t(y) * width + x) * channels + c] = clamp_byte(std::lrint(v));
            }
    return out;
}

int64_t alpha_sum(const bytes& in, int width, int height, int x, int y, int radius, bool along_rows) {
    return window_sum(in, width, height, 4, x, y, 3, radius, along_rows);
}

}  // namespace

bytes box(const bytes& in, int width, int height, int channels, int radius, bool rows, bool columns) {
    bytes out = in;
    if (rows) out = box_pass(out, width, height, channels, radius, true);
    if (columns) out = box_pass(out, width, height, channels, radius, false);
    return out;
}

bytes tent(const bytes& in, int width, int height, int radius) {
    // The weights r + 1 - |j| add up to (r + 1)^2: with radius 1 they are 1, 2, 1 and d is 4, so
    // samples 0, 100, 200 give 400 / 4 = 100, with integer division rounding down.
    const int64_t d = int64_t(radius + 1) * (radius + 1);
    auto pass = [&](const bytes& from, bool along_rows) {
        bytes out(from.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c) {
                    int64_t sum = 0;
                    for (int64_t j = -radius; j <= radius; ++j) {
                        const int sx = along_rows ? clamp_to(x + j, width) : x;
                        const int sy = along_rows ? y : clamp_to(y + j, height);
                        sum += (radius + 1 - std::abs(j)) * int64_t(from[(size_t(sy) * width + sx) * 4 + c]);
                    }
                    out[(size_t(y) * width + x) * 4 + c] = static_cast<unsigned char>(sum / d);
                }
        return out;
    };
    return pass(pass(in, true), false);
}

bytes transparent_adjacent_bpp1(const bytes& in, int width, int height, int radius, bool row_only) {
    // n is the largest window sum, and s1 turns a sum into the window mean; c and s2 map a column
    // sum of n / 2 to 0 and of n to 255. With radius 1, n = 765, c = 382.5 and s2 = 2/3, so a full
    // column of 255 gives 255.
    const float n = float(255 * (2 * radius + 1));
    const float s1 = 255.0f / n, c = 0.5f * n, s2 = 255.0f / (n - c);
    bytes temp(in.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            const float mean = float(window_sum(in, width, height, 1, x, y, 0, radius, true)) * s1;
            // Zero pixels stay zero in the row pass; the rest take the mean, truncated.
            temp[i] = in[i] == 0 ? 0 : clamp_byte(long(mean));
        }
    if (row_only) return temp;
    bytes out = in;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            // Pixels whose row result is 0 keep their input value through the column pass.
            if (temp[i] == 0) continue;
            const float v = (float(window_sum(temp, width, height, 1, x, y, 0, radius, false)) - c) * s2;
            out[i] = clamp_byte(long(v));
        }
    return out;
}

bytes transparent_adjacent_bpp4(const bytes& in, int width, int height, int radius, bool row_only) {
    const int64_t full = 255 * (2 * radius + 1);
    // half is truncated to an integer: with radius 1, full is 765 and half 382, so scale is 255 /
    // 383 and a full window of 255 gives 255.
    const int64_t half = int64_t(float(full) * 0.5f);
    const float scale = 255.0f / float(full - half);
    auto pass = [&](const bytes& from, bool along_rows) {
        bytes out = from;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                unsigned char& a = out[(size_t(y) * width + x) * 4 + 3];
                // Only alpha changes; colour channels and fully transparent pixels are copied
                // unchanged.
                if (a == 0) continue;
                const int64_t s = alpha_sum(from, width, height, x, y, radius, along_rows);
                a = clamp_byte(std::lrint(float(s - half) * scale));
            }
        return out;
    };
    const bytes rows = pass(in, true);
    return row_only ? rows : pass(rows, false);
}

bytes erosion(const bytes& in, int width, int height, int radius) {
    bytes out = in;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool zero = false;
            for (int64_t dy = -radius; dy <= radius && !zero; ++dy)
                for (int64_t dx = -radius; dx <= radius && !zero; ++dx) {
                    const int64_t sx = x + dx, sy = y + dy;
                    // Unlike the blurs, samples outside the image are skipped rather than
                    // edge-repeated, so the image border by itself erodes nothing.
                    if (sx >= 0 && sx < width && sy >= 0 && sy < height && in[size_t(sy) * width + size_t(sx)] == 0)
                        zero = true;
                }
            if (zero) out[size_t(y) * width + x] = 0;
        }
    return out;
}

bytes shadow(const bytes& in, int width, int height, float strength, float shadow_blur, float mask_blur,
             float mask_shift, float mask_row_blur) {
    // A strength that is not above zero, NaN included, returns the input untouched.
    if (!(strength > 0.0f)) return in;
    strength = std::min(strength, 255.0f);
    const int longer = std::max(width, height);
    // Each fraction is taken of the longer side and truncated: for a 1000 x 500 image, 0.25 gives
    // 250 pixels.
    auto pixels = [longer](float fraction) { return int(std::trunc(float(longer) * fraction)); };
    const int offset = pixels(mask_shift), widen = pixels(mask_row_blur), cut = pixels(mask_blur),
              blur = pixels(shadow_blur);
    const size_t count = size_t(width) * height;
    bytes alpha(count);
    for (size_t i = 0; i < count; ++i) alpha[i] = in[4 * i + 3];

    bytes cutout(count, 0);
    // Row y of the cutout copies alpha row y + offset, so a positive offset moves the alpha up;
    // rows with no source stay 0.
    for (int y = 0; y < height; ++y)
        if (y + offset >= 0 && y + offset < height)
            std::copy_n(alpha.begin() + (std::ptrdiff_t(y) + offset) * width, width,
                        cutout.begin() + std::ptrdiff_t(y) * width);
    if (widen > 0) cutout = box(cutout, width, height, 1, widen, true, false);
    // After the optional horizontal widening, the cutout becomes strictly 0 or 255 before the
    // three full box passes soften it.
    for (auto& v : cutout) v = v != 0 ? 255 : 0;
    if (cut > 0)
        for (int k = 0; k < 3; ++k) cutout = box(cutout, width, height, 1, cut, true, true);

    bytes halo = alpha;
    if (blur > 0)
        for (int k = 0; k < 2; ++k) halo = box(halo, width, height, 1, blur, true, true);
    for (auto& v : halo) v = static_cast<unsigned char>(std::min(float(v) * strength, 255.0f));
    if (blur > 0) halo = box(halo, width, height, 1, blur, true, true);

    bytes out = in;
    for (size_t i = 0; i < count; ++i) {
        // The added alpha is the halo less the cutout, never below 0: alpha 0 with halo 100 and
        // cutout 40 becomes 60.
        const int s = std::max(0, int(halo[i]) - int(cutout[i]));
        const int a = in[4 * i + 3];
        // Colours are multiplied by the original alpha and truncated: 200 with alpha 128 gives
        // 100.
        for (int c = 0; c < 3; ++c) out[4 * i + c] = static_cast<unsigned char>(in[4 * i + c] * a / 255);
        out[4 * i + 3] = static_cast<unsigned char>(std::min(255, a + s));
    }
    return out;
}

}  // namespace filter_reference
