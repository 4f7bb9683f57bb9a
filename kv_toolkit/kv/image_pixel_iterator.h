#pragma once
// A position in the pixels of one container, as the pixel-range passes hand
// it to their stripe functions: begin and end of a band of whole rows.

#include <cstddef>
#include <cstdint>

namespace kv {

template <typename T>
struct unified_pixel_iterator {
    unsigned char* current = nullptr;
    unsigned char* first = nullptr;  // row 0, column 0
    int32_t width = 0;
    int32_t bytes_per_pixel = 1;
    // Rows are addressed by their pitch: 8-bit FreeImage bitmaps pad their
    // rows to 4 bytes, and a position derived from width alone would drift
    // by the padding on every row.
    int64_t bytes_per_line = 0;

    unified_pixel_iterator() = default;
    unified_pixel_iterator(unsigned char* at, unsigned char* first_pixel, int32_t image_width, int32_t pixel_bytes,
                           int64_t pitch)
        : current(at), first(first_pixel), width(image_width), bytes_per_pixel(pixel_bytes), bytes_per_line(pitch) {
        const int64_t d = offset();
        if (bytes_per_line > 0) {
            row_ = d / bytes_per_line;
            column_ = static_cast<int32_t>((d % bytes_per_line) / bytes_per_pixel);
        }
    }

    int64_t offset() const { return current - first; }
    int32_t x() const { return column_; }
    int32_t y() const { return static_cast<int32_t>(row_); }
    // Rows end exactly where the next begins, so a band can be walked with
    // plain pointers from begin.current to end.current.
    bool rows_are_packed() const { return bytes_per_line == int64_t(width) * bytes_per_pixel; }

    template <typename P = unsigned char>
    P* get() const {
        return reinterpret_cast<P*>(current);
    }

    // Steps to the next pixel, over the padding at the end of a row.
    unified_pixel_iterator& operator++() {
        current += bytes_per_pixel;
        if (++column_ >= width) {
            current += bytes_per_line - int64_t(width) * bytes_per_pixel;
            column_ = 0;
            ++row_;
        }
        return *this;
    }

    friend bool operator==(const unified_pixel_iterator& a, const unified_pixel_iterator& b) {
        return a.current == b.current;
    }
    friend bool operator!=(const unified_pixel_iterator& a, const unified_pixel_iterator& b) {
        return a.current != b.current;
    }

private:
    int64_t row_ = 0;
    int32_t column_ = 0;
};

}  // namespace kv
