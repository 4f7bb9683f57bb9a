#pragma once
// A count of the whole-image copies the image containers make: deep copies,
// copies into another container and conversions to another depth, each
// noted with its size. The window promises to open a photograph with at most
// one copy after the decode; a test holds it to that with a counter, and a
// benchmark reports it. Counting costs one comparison per copy when no
// counter lives, and is safe from any thread.

#include <atomic>
#include <cstdint>

namespace kv {

class image_copy_counter {
public:
    // Counts the copies of at least min_pixels pixels made while it lives.
    // One counter at a time.
    explicit image_copy_counter(int64_t min_pixels);
    ~image_copy_counter();
    image_copy_counter(const image_copy_counter&) = delete;
    image_copy_counter& operator=(const image_copy_counter&) = delete;

    int64_t count() const { return count_.load(); }

    // Called by the containers for every copy they make.
    static void note(int width, int height);

private:
    const int64_t min_pixels_;
    std::atomic<int64_t> count_{0};
};

}  // namespace kv
