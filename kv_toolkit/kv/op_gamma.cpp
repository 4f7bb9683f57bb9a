// Gamma: a table of every possible channel value is built once per call, and
// the passes replace each colour channel by its entry.

#include "kv/op_gamma.h"

#include "kv/diagnostics.h"
#include "kv/image_unified_containers.h"
#include "kv/image_rows.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <vector>

namespace kv {

namespace {

// Halves away from zero. An exponent of 0 or below can give infinite or
// out-of-range powers; they are held to the channel's range here, so that no
// entry is converted from a value it cannot take (NaN becomes 0).
template <typename Float>
Float limited(Float v, Float maximum) {
    if (!(v > Float(0))) return Float(0);
    return v < maximum ? v : maximum;
}

void make_table_8(float exponent, unsigned char* table) {
    for (int i = 0; i < 256; ++i) {
        const float v = std::round(std::pow(float(i) / 255.0f, exponent) * 255.0f);
        table[i] = static_cast<unsigned char>(limited(v, 255.0f));
    }
}

void make_table_16(float exponent, std::vector<int32_t>& table) {
    table.resize(65536);
    const double p = exponent;
    for (int i = 0; i < 65536; ++i) {
        const double v = std::round(std::pow(double(i) / 65535.0, p) * 65535.0);
        table[std::size_t(i)] = static_cast<int32_t>(limited(v, 65535.0));
    }
}

template <typename Impl>
using band_function =
    std::function<void(image_unified<Impl>&, unified_pixel_iterator<Impl>, unified_pixel_iterator<Impl>, std::size_t)>;

// Every byte of the band, row padding included.
template <typename Impl>
band_function<Impl> gamma_bytes(const unsigned char* table) {
    return [table](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end,
                   std::size_t) {
        for (unsigned char* p = begin.current; p < end.current; ++p) *p = table[*p];
    };
}

// Blue, green and red of 4-byte pixels; alpha stays.
template <typename Impl>
band_function<Impl> gamma_bpp4(const unsigned char* table) {
    return [table](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end,
                   std::size_t) {
        for (auto it = begin; it != end; ++it) {
            unsigned char* p = it.get();
            p[2] = table[p[2]];
            p[1] = table[p[1]];
            p[0] = table[p[0]];
        }
    };
}

// Red, green and blue 16-bit words of 8-byte pixels; alpha stays.
template <typename Impl>
band_function<Impl> gamma_bpp8(const int32_t* table) {
    return [table](image_unified<Impl>&, unified_pixel_iterator<Impl> begin, unified_pixel_iterator<Impl> end,
                   std::size_t) {
        for (auto it = begin; it != end; ++it) {
            unsigned char* p = it.get();
            for (int channel = 0; channel < 3; ++channel) {
                uint16_t v;
                std::memcpy(&v, p + 2 * channel, 2);
                v = static_cast<uint16_t>(table[v]);
                std::memcpy(p + 2 * channel, &v, 2);
            }
        }
    };
}

// The sizes each container's passes serve.
template <typename Impl>
bool gamma_serves(int bytes_per_pixel) {
    if constexpr (std::is_same_v<Impl, image_freeimage>)
        return bytes_per_pixel == 1 || bytes_per_pixel == 4 || bytes_per_pixel == 8;
    else
        return bytes_per_pixel == 1 || bytes_per_pixel == 4;
}

}  // namespace

template <typename Impl>
void image_unified<Impl>::gamma(float exponent) {
    scoped_timer timer("gamma");
    const int bytes = pixel_size_of(image);
    if (!gamma_serves<Impl>(bytes)) {
        std::cout << "gamma"
                  << " does not support images with " << bytes
                  << " bytes per pixel. Only 1, 4 or 8 bytes per pixel are supported." << std::endl;
        return;
    }

    if (bytes == 8) {
        std::vector<int32_t> table;
        make_table_16(exponent, table);
        timer.add_step("calc gamma lut 16bit");
        image_threaded_process<Impl>(*this, gamma_bpp8<Impl>(table.data()));
    } else {
        unsigned char table[256];
        make_table_8(exponent, table);
        timer.add_step("calc gamma lut 8bit");
        image_threaded_process<Impl>(*this, bytes == 1 ? gamma_bytes<Impl>(table) : gamma_bpp4<Impl>(table));
    }
    timer.add_step("apply lut");
}

#define KV_GAMMA(Impl) template void image_unified<Impl>::gamma(float);
KV_IMAGE_CONTAINERS(KV_GAMMA)
#undef KV_GAMMA

}  // namespace kv
