// The profile and transform state of kv::image_freeimage.
#include "kv/image_freeimage.h"

#include <FreeImage.h>
#include <lcms2.h>

#include <iostream>
#include <vector>

namespace kv {

void image_freeimage::close_profile() {
    if (icc_profile) cmsCloseProfile(icc_profile);
    icc_profile = nullptr;
}

void image_freeimage::destroy_transforms() {
    if (icc_profile_transform) cmsDeleteTransform(icc_profile_transform);
    if (icc_profile_transform_reverse) cmsDeleteTransform(icc_profile_transform_reverse);
    icc_profile_transform = nullptr;
    icc_profile_transform_reverse = nullptr;
}

void image_freeimage::create_transform(cms_handle from_profile, cms_handle to_profile, unsigned flags) {
    destroy_transforms();
    if (!from_profile) {
        std::cerr << "create_transform" << " from_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    if (!to_profile) {
        std::cerr << "create_transform" << " to_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    // Up to 32 bits per pixel: B, G, R, A bytes. Above: the 16-bit words of
    // 64-bit bitmaps, which hold R, G, B, A.
    const bool wide = bitmap && FreeImage_GetBPP(bitmap) > 32;
    const cmsUInt32Number format = wide ? TYPE_RGBA_16 : TYPE_BGRA_8;
    icc_profile_transform =
        cmsCreateTransform(from_profile, format, to_profile, format, INTENT_PERCEPTUAL, flags);
    if (!icc_profile_transform) std::cerr << "create_transform" << " failed to create icc_profile_transform!" << std::endl;
    icc_profile_transform_reverse =
        cmsCreateTransform(to_profile, format, from_profile, format, INTENT_PERCEPTUAL, flags);
    if (!icc_profile_transform_reverse)
        std::cerr << "create_transform" << " failed to create icc_profile_transform_reverse!" << std::endl;
}

void image_freeimage::create_transform(cms_handle target_profile) {
    create_transform(icc_profile, target_profile, 0);
}

void image_freeimage::set_icc_profile(const FIICCPROFILE* record) {
    if (!record || !record->data || record->size == 0) {
        if (bitmap) FreeImage_DestroyICCProfile(bitmap);
        close_profile();
        return;
    }
    // A private copy: the record may be this bitmap's own, which attaching
    // replaces.
    const auto* bytes = static_cast<const unsigned char*>(record->data);
    const std::vector<unsigned char> copy(bytes, bytes + record->size);
    if (bitmap) FreeImage_CreateICCProfile(bitmap, const_cast<unsigned char*>(copy.data()), long(copy.size()));
    open_profile_toward_srgb(copy.data(), copy.size());
}

void image_freeimage::adopt_attached_profile() {
    destroy_transforms();
    close_profile();
    const FIICCPROFILE* record = get_icc_profile();
    if (!record || !record->data || record->size == 0) return;
    open_profile_toward_srgb(record->data, record->size);
}

void image_freeimage::open_profile_toward_srgb(const void* bytes, std::size_t size) {
    close_profile();
    icc_profile = cmsOpenProfileFromMem(bytes, cmsUInt32Number(size));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    create_transform(icc_profile, srgb, 0);
    if (srgb) cmsCloseProfile(srgb);
}

}  // namespace kv
