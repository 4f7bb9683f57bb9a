/*
 * Converts pixel rows in place with a Little CMS transform: apply_icc_profile checks the 4-byte
 * image and passes its first row, size and pitch to transform_rows, which gives the rows and
 * worker_count() to detail::run_range_pass and runs one strided transform call per band it
 * receives.
 */
#include "kv/icc_apply.h"

#include "kv/diagnostics.h"
#include "kv/global_storage.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"

#include <iostream>

namespace kv {

void apply_icc_profile(image_unified<image_simple<4, unsigned char>>& image, cmsHTRANSFORM transform) {
    check_assertion(image.image.bytes_per_pixel() == 4, __FILE__, __LINE__, __PRETTY_FUNCTION__,
                    "bytes_per_pixel()==4");
    if (!transform) {
        std::cerr << "apply_icc_profile"
                  << " No icc_profile_transform" << std::endl;
        return;
    }
    const int width = image.image.width();
    const int height = image.image.height();
    // An empty image returns before data_row(0) is read.
    if (width < 1 || height < 1) return;
    transform_rows(transform, image.image.data_row(0), width, height, image.image.bytes_per_line());
}

void transform_rows(cmsHTRANSFORM transform, unsigned char* first, int width, int height, int64_t pitch) {
    if (!transform || !first || width < 1 || height < 1) return;
    const auto stride = static_cast<cmsUInt32Number>(pitch);
    detail::run_range_pass(worker_count(), first, height, pitch,
                           [transform, width, stride, pitch](unsigned char* begin, unsigned char* end) {
                               // A band arrives as bytes: 3 rows of pitch 4096 span 12288.
                               const auto rows = static_cast<cmsUInt32Number>((end - begin) / pitch);
                               if (rows == 0) return;
                               // Same pointer and stride in and out, so the conversion happens in
                               // place.
                               cmsDoTransformLineStride(transform, begin, begin, static_cast<cmsUInt32Number>(width),
                                                        rows, stride, stride, 0, 0);
                           });
}

}  // namespace kv
