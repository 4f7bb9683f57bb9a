#pragma once
// An owned block of plain elements from the C allocator and its length, for
// byte streams handed between the toolkit and code that expects malloc'ed
// memory. Moves, never copies; an empty block is a null pointer and 0.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace kv {

template <typename T>
class memory_plain {
    static_assert(std::is_trivially_copyable_v<T>, "plain elements only");

public:
    memory_plain() noexcept = default;
    // count elements, not initialised; std::bad_alloc when the C allocator
    // has no room (or the size overflows).
    explicit memory_plain(uint64_t count) { allocate(count); }
    // A copy of count elements from first.
    memory_plain(const T* first, uint64_t count) {
        allocate(count);
        if (count) std::memcpy(data_, first, std::size_t(count) * sizeof(T));
    }
    memory_plain(memory_plain&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
    memory_plain& operator=(memory_plain&& other) noexcept {
        if (this != &other) {
            reset();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
        }
        return *this;
    }
    memory_plain(const memory_plain&) = delete;
    memory_plain& operator=(const memory_plain&) = delete;
    ~memory_plain() { reset(); }

    T* data() const noexcept { return data_; }
    // In elements (bytes for memory_plain<char>).
    uint64_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }

    void reset() noexcept {
        std::free(data_);
        data_ = nullptr;
        size_ = 0;
    }

private:
    void allocate(uint64_t count) {
        if (count == 0) return;
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        data_ = static_cast<T*>(std::malloc(std::size_t(count) * sizeof(T)));
        if (!data_) throw std::bad_alloc();
        size_ = count;
    }

    T* data_ = nullptr;
    uint64_t size_ = 0;
};

}  // namespace kv
