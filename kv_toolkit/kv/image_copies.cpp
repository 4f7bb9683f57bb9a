/*
 * Only one counter can be live at a time, and the atomic current holds it. The constructor claims
 * that slot, the destructor clears it only if this counter still holds it, and note adds to the
 * live counter.
 */
#include "kv/image_copies.h"

#include "kv/diagnostics.h"

namespace kv {

namespace {

std::atomic<image_copy_counter*> current{nullptr};

}  // namespace

image_copy_counter::image_copy_counter(int64_t min_pixels) : min_pixels_(min_pixels) {
    image_copy_counter* none = nullptr;
    const bool alone = current.compare_exchange_strong(none, this);
    check_assertion(alone, __FILE__, __LINE__, __PRETTY_FUNCTION__, "one image_copy_counter at a time");
}

image_copy_counter::~image_copy_counter() {
    image_copy_counter* self = this;
    current.compare_exchange_strong(self, nullptr);
}

void image_copy_counter::note(int width, int height) {
    image_copy_counter* counter = current.load();
    // The area is computed in 64 bits, so huge sizes do not overflow int.
    if (counter && int64_t(width) * height >= counter->min_pixels_) ++counter->count_;
}

}  // namespace kv
