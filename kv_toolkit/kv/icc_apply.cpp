#include "kv/icc_apply.h"

#include "kv/diagnostics.h"
#include "kv/image_threaded_process.h"
#include "kv/image_unified.h"

#include <iostream>

namespace kv {

void apply_icc_profile(image_unified<image_simple<4, unsigned char>>& image, cmsHTRANSFORM transform) {
    check_assertion(image.image.bytes_per_pixel() == 4, __FILE__, __LINE__, __PRETTY_FUNCTION__,
                    "bytes_per_pixel()==4");
    if (!transform) {
        std::cerr << "apply_icc_profile" << " No icc_profile_transform" << std::endl;
        return;
    }
    const int width = image.image.width();
    const int height = image.image.height();
    if (width < 1 || height < 1) return;
    const cmsUInt32Number stride = static_cast<cmsUInt32Number>(image.image.bytes_per_line());
    // Little CMS keeps its one-colour cache per call, so one transform serves
    // every band at once.
    image_threaded_process<image_simple<4, unsigned char>>(
        image, QRect(0, 0, width, height),
        [transform, width, stride](image_unified<image_simple<4, unsigned char>>& target, QRect band) {
            unsigned char* row = target.image.data_row(band.top());
            cmsDoTransformLineStride(transform, row, row, static_cast<cmsUInt32Number>(width),
                                     static_cast<cmsUInt32Number>(band.height()), stride, stride, 0, 0);
        });
}

}  // namespace kv
