#include "display_table.h"

#include "kv/image_threaded_process.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace {

constexpr int64_t colours = int64_t(1) << 24;

// The neutral value of table pixel i.
inline uint32_t neutral(int64_t i) {
    return i < colours ? 0xFF000000u | static_cast<uint32_t>(i) : 0u;
}

// fn(table, first row, end row) on the workers, in bands of whole rows:
// 64 MiB take a while on one.
template <typename F>
void in_bands(display_table& table, F fn) {
    const int width = table.image.width(), height = table.image.height();
    if (width < 1 || height < 1) return;
    kv::image_threaded_process<kv::image_simple<4, unsigned char>>(
        table, QRect(0, 0, width, height),
        [&fn](display_table& t, QRect band) { fn(t, band.top(), band.bottom() + 1); });
}

}  // namespace

void fill_neutral_table(display_table& table) {
    const int width = table.image.width();
    in_bands(table, [width](display_table& t, int top, int end) {
        auto* pixels = reinterpret_cast<uint32_t*>(t.image.data());
        for (int64_t i = int64_t(top) * width; i < int64_t(end) * width; ++i) pixels[i] = neutral(i);
    });
}

void fill_transformed_table(display_table& table, cmsHTRANSFORM transform) {
    if (!transform) {
        fill_neutral_table(table);
        return;
    }
    // Little CMS gives each colour the same result wherever it lies and
    // whatever came before it, so a row made neutral on the side and
    // converted into the table is the table converted in place.
    const int width = table.image.width();
    in_bands(table, [width, transform](display_table& t, int top, int end) {
        std::vector<uint32_t> row(static_cast<std::size_t>(width));
        for (int y = top; y < end; ++y) {
            for (int x = 0; x < width; ++x) row[std::size_t(x)] = neutral(int64_t(y) * width + x);
            cmsDoTransform(transform, row.data(), t.image.data() + int64_t(y) * width * 4, cmsUInt32Number(width));
        }
    });
}

bool table_is_neutral(const display_table& table) {
    const int width = table.image.width(), height = table.image.height();
    if (int64_t(width) * height < colours) return false;
    std::atomic<bool> neutral_so_far{true};
    // Read only; the pass takes a mutable image.
    auto& readable = const_cast<display_table&>(table);
    in_bands(readable, [width, &neutral_so_far](display_table& t, int top, int end) {
        const auto* pixels = reinterpret_cast<const uint32_t*>(t.image.data());
        for (int y = top; y < end && neutral_so_far.load(std::memory_order_relaxed); ++y) {
            const int64_t first = int64_t(y) * width, last = std::min<int64_t>(first + width, colours);
            for (int64_t i = first; i < last; ++i)
                if ((pixels[i] & 0xFFFFFFu) != static_cast<uint32_t>(i)) {
                    neutral_so_far = false;
                    break;
                }
        }
    });
    return neutral_so_far;
}
