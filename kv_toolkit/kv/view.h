#pragma once
// A non-owning range of elements (a pointer to the first and a count), and
// the toolkit's name for its string type. The range never reads past its
// length, so texts that are not zero-terminated can be handed around safely.

#include <string>

namespace kv {

using string = std::string;

template <typename T>
struct view {
    const T* data = nullptr;
    unsigned long length = 0;

    constexpr view() = default;
    constexpr view(const T* first, unsigned long count) : data(first), length(count) {}
    // The string must outlive the view.
    template <typename Traits, typename Allocator>
    view(const std::basic_string<T, Traits, Allocator>& text) : data(text.data()), length(text.size()) {}

    constexpr const T& operator[](unsigned long index) const { return data[index]; }
    constexpr unsigned long size() const { return length; }
    constexpr const T* begin() const { return data; }
    constexpr const T* end() const { return data + length; }
};

}  // namespace kv
