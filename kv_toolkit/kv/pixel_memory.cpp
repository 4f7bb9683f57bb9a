/*
 * Maps private anonymous pages for pixel data. A request of 2 MiB or more gets one extra huge
 * page, so the data can start on the next 2 MiB boundary, and that range is advised for huge
 * pages. base_ and mapped_ keep the real mapping for munmap, while data_ is the aligned start. A
 * move hands all three over and leaves the source empty.
 */
#include "kv/pixel_memory.h"

#include <cstdint>
#include <utility>

#include <sys/mman.h>

namespace kv {

namespace {

constexpr std::size_t huge_page = std::size_t(2) << 20;

}  // namespace

mapped_pixels::mapped_pixels(std::size_t bytes) {
    if (bytes == 0) return;
    const bool huge = bytes >= huge_page;
    // A huge page needs a 2 MiB boundary: map one more and start there.
    const std::size_t rounded = (bytes + huge_page - 1) / huge_page * huge_page;
    // Below 2 MiB the exact size is mapped; mmap returns page-aligned memory, which is already
    // aligned to 64.
    const std::size_t length = huge ? rounded + huge_page : bytes;
    void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // On failure all three fields stay null, and operator bool reports false.
    if (base == MAP_FAILED) return;
    base_ = base;
    mapped_ = length;
    auto address = reinterpret_cast<std::uintptr_t>(base);
    if (huge) {
        address = (address + huge_page - 1) / huge_page * huge_page;
        // Only advice: without huge pages the memory works as well.
        ::madvise(reinterpret_cast<void*>(address), rounded, MADV_HUGEPAGE);
    }
    data_ = reinterpret_cast<unsigned char*>(address);
}

mapped_pixels::~mapped_pixels() {
    release();
}

mapped_pixels::mapped_pixels(mapped_pixels&& other) noexcept
    : base_(std::exchange(other.base_, nullptr)),
      mapped_(std::exchange(other.mapped_, 0)),
      data_(std::exchange(other.data_, nullptr)) {}

mapped_pixels& mapped_pixels::operator=(mapped_pixels&& other) noexcept {
    if (this != &other) {
        // The self-move check keeps a block from unmapping itself.
        release();
        base_ = std::exchange(other.base_, nullptr);
        mapped_ = std::exchange(other.mapped_, 0);
        data_ = std::exchange(other.data_, nullptr);
    }
    return *this;
}

void mapped_pixels::release() noexcept {
    // Unmaps from the unaligned base with the full mapped length, not from data_.
    if (base_) ::munmap(base_, mapped_);
    base_ = nullptr;
    mapped_ = 0;
    data_ = nullptr;
}

}  // namespace kv
