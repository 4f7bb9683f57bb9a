/*
 * Implements the shared test fixtures: scoped switches for the worker count and for the SIMD
 * kernels, pattern images for the crossbreed and FreeImage containers, and the bytes of the sRGB
 * profile. Each switch undoes itself in its destructor.
 */
#include "image_op_fixtures.h"

#include "kv/global_storage.h"
#include "kv/simd.h"

#include <lcms2.h>

#include <stdexcept>

namespace image_op_test {

namespace {
using storage = kv::global_storage<std::string, int>;
constexpr const char* core_count_key = "custom_core_count";
}  // namespace

worker_count_override::worker_count_override(int count) {
    storage::erase(core_count_key);
    storage::set(core_count_key, count);
}

worker_count_override::~worker_count_override() {
    // Erases the count rather than restoring an earlier one, so nested overrides leave no count
    // behind at all.
    storage::erase(core_count_key);
}

// Keeps the earlier kernel choice so that the destructor can put it back.
sse2_forced::sse2_forced() : before_(kv::chosen_kernels()) {
    kv::choose_kernels(kv::kernel_choice::sse2);
}
sse2_forced::~sse2_forced() {
    kv::choose_kernels(before_);
}

crossbreed crossbreed_pattern(int width, int height, QImage::Format format, int seed) {
    crossbreed image(QImage(width, height, format));
    write_pattern(image, seed);
    return image;
}

bitmap bitmap_pattern(int width, int height, int bytes_per_pixel, int seed) {
    bitmap image(width, height, false);
    // The bitmap starts with 4 bytes per pixel, so only other sizes need the change.
    if (bytes_per_pixel != 4) image.image.set_bytes_per_pixel(bytes_per_pixel);
    // A size the bitmap cannot take, such as 5, leaves a different size, and the check throws.
    if (image.image.bytes_per_pixel() != bytes_per_pixel) throw std::logic_error("no such bitmap");
    write_pattern(image, seed);
    return image;
}

std::vector<unsigned char> srgb_profile_bytes() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // With a null buffer the call only reports the size, which the second call then fills.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

}  // namespace image_op_test
