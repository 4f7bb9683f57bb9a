#pragma once
// Memory for the pixels of large bitmaps, mapped from the system instead of
// taken from FreeImage, which clears every bitmap it allocates: mapped pages
// arrive zeroed without a pass over them, and blocks of 2 MiB and more are
// advised as huge pages, so the first write costs one page fault per 2 MiB
// rather than one per 4 KiB, on whichever worker writes there first.
//
// kv::image_freeimage owns such a block beside a bitmap whose pixels lie in
// it (see image_freeimage::blank_like).

#include <cstddef>

namespace kv {

class mapped_pixels {
public:
    mapped_pixels() = default;
    // At least `bytes` zeroed bytes, aligned to 64; empty when the system
    // refuses the mapping or bytes is 0.
    explicit mapped_pixels(std::size_t bytes);
    ~mapped_pixels();
    mapped_pixels(mapped_pixels&& other) noexcept;
    mapped_pixels& operator=(mapped_pixels&& other) noexcept;
    mapped_pixels(const mapped_pixels&) = delete;
    mapped_pixels& operator=(const mapped_pixels&) = delete;

    unsigned char* data() const { return data_; }
    explicit operator bool() const { return data_ != nullptr; }

    // Bitmaps below this size keep FreeImage's own memory: for them a
    // mapping of their own saves nothing.
    static constexpr std::size_t smallest = std::size_t(1) << 20;

private:
    void release() noexcept;

    void* base_ = nullptr;
    std::size_t mapped_ = 0;
    unsigned char* data_ = nullptr;
};

}  // namespace kv
