#pragma once
// A photo-like test image shared by the benchmarks: low-frequency colour
// fields, separable, with grain of a few levels, opaque. B, G, R, A bytes
// per pixel, rows without padding; the same bytes on every run.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

inline std::vector<unsigned char> photo_source_bgra(int width, int height) {
    std::vector<unsigned char> source(std::size_t(width) * height * 4);
    std::vector<float> cx(std::size_t(width) * 3), cy(std::size_t(height) * 3);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c) cx[std::size_t(x) * 3 + c] = 60.0f * std::sin(x * 0.0011f * (c + 1) + c);
    for (int y = 0; y < height; ++y)
        for (int c = 0; c < 3; ++c) cy[std::size_t(y) * 3 + c] = 127.0f + 70.0f * std::cos(y * 0.0017f * (3 - c));
    uint32_t seed = 99;
    unsigned char* p = source.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, p += 4) {
            for (int c = 0; c < 3; ++c) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 29) - 4;
                const int v = int(cx[std::size_t(x) * 3 + c] + cy[std::size_t(y) * 3 + c]) + grain;
                p[2 - c] = static_cast<unsigned char>(std::clamp(v, 0, 255));
            }
            p[3] = 255;
        }
    return source;
}
