#include "fuzz_target.h"

#include "kv/icc_profile.h"
#include "kv/image_freeimage.h"

#include <FreeImage.h>
#include <lcms2.h>

// Profile bytes as an image file brings them: attached to an image, opened,
// asked for its illuminant and description, and its transforms run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kv::image_freeimage::init();
        return true;
    }();
    (void)ready;
    kv::image_freeimage image(4, 3, kv::pixel_argb{0x80402010u});
    FIICCPROFILE record{};
    record.size = DWORD(size);
    record.data = const_cast<uint8_t*>(data);
    image.set_icc_profile(&record);
    (void)image.profile_is_d50();
    if (cmsHPROFILE profile = size ? cmsOpenProfileFromMem(data, cmsUInt32Number(size)) : nullptr) {
        (void)kv::get_profile_info(profile, cmsInfoDescription);
        cmsCloseProfile(profile);
    }
    for (void* transform : {image.get_icc_profile_transform(), image.get_icc_profile_transform_reverse()})
        if (transform)
            for (int y = 0; y < image.height(); ++y)
                cmsDoTransform(transform, image.data_row(y), image.data_row(y), cmsUInt32Number(image.width()));
    return 0;
}
