// The profile and transform state of kv::image_freeimage.
#include "kv/image_freeimage.h"

#include "kv/icc_profile.h"

#include <FreeImage.h>
#include <lcms2.h>

#include <iostream>
#include <vector>

namespace kv {

void image_freeimage::close_profile() {
    icc_profile.reset();
}

void image_freeimage::destroy_transforms() {
    icc_profile_transform.reset();
    icc_profile_transform_reverse.reset();
}

void image_freeimage::create_transform(cms_handle from_profile, cms_handle to_profile, unsigned flags) {
    destroy_transforms();
    if (!from_profile) {
        std::cerr << "create_transform"
                  << " from_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    if (!to_profile) {
        std::cerr << "create_transform"
                  << " to_profile is nullptr. Can't create transform!" << std::endl;
        return;
    }
    // Up to 32 bits per pixel: B, G, R, A bytes. Above: the 16-bit words of
    // 64-bit bitmaps, which hold R, G, B, A.
    const bool wide = bitmap && FreeImage_GetBPP(bitmap) > 32;
    const cmsUInt32Number format = wide ? TYPE_RGBA_16 : TYPE_BGRA_8;
    // Little CMS leaves extra channels alone unless told to copy them, which
    // would lose alpha whenever a transform writes to another buffer.
    flags |= cmsFLAGS_COPY_ALPHA;
    icc_profile_transform.reset(cmsCreateTransform(from_profile, format, to_profile, format, INTENT_PERCEPTUAL, flags));
    if (!icc_profile_transform)
        std::cerr << "create_transform"
                  << " failed to create icc_profile_transform!" << std::endl;
    icc_profile_transform_reverse.reset(
        cmsCreateTransform(to_profile, format, from_profile, format, INTENT_PERCEPTUAL, flags));
    if (!icc_profile_transform_reverse)
        std::cerr << "create_transform"
                  << " failed to create icc_profile_transform_reverse!" << std::endl;
}

void image_freeimage::create_transform(cms_handle target_profile) {
    create_transform(icc_profile.get(), target_profile, 0);
}

void image_freeimage::create_dummy_transform() {
    create_transform(icc_profile.get(), icc_profile.get(), cmsFLAGS_NULLTRANSFORM);
}

void image_freeimage::set_icc_profile(const FIICCPROFILE* record) {
    if (!record || !record->data || record->size == 0) {
        set_icc_profile(nullptr);
        return;
    }
    // A private copy: the record may be this bitmap's own, which attaching
    // replaces.
    const auto* bytes = static_cast<const unsigned char*>(record->data);
    const std::vector<unsigned char> copy(bytes, bytes + record->size);
    if (bitmap) FreeImage_CreateICCProfile(bitmap, const_cast<unsigned char*>(copy.data()), long(copy.size()));
    open_profile_toward_srgb(copy.data(), copy.size());
}

void image_freeimage::set_icc_profile(cms_handle profile) {
    std::vector<unsigned char> bytes;
    cmsUInt32Number size = 0;
    // Serialised before anything is closed: the profile may be this image's
    // own.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) bytes.clear();
    }
    if (bytes.empty()) {
        // Transforms of a profile that is gone would convert from the wrong
        // colour space.
        if (bitmap) FreeImage_DestroyICCProfile(bitmap);
        close_profile();
        destroy_transforms();
        return;
    }
    if (bitmap) FreeImage_CreateICCProfile(bitmap, bytes.data(), long(bytes.size()));
    open_profile_toward_srgb(bytes.data(), bytes.size());
}

bool image_freeimage::profile_is_d50() const {
    if (!icc_profile || !bitmap) return false;
    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    // The header's PCS illuminant: three big-endian s15.16 numbers at byte
    // 68. Anything shorter than the header holds no illuminant.
    constexpr std::size_t illuminant_offset = 68;
    if (!record || !record->data || record->size < illuminant_offset + 12) return false;
    const auto* bytes = static_cast<const unsigned char*>(record->data) + illuminant_offset;
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    const double expected[3] = {d50->X, d50->Y, d50->Z};
    for (int i = 0; i < 3; ++i) {
        const unsigned char* b = bytes + 4 * i;
        const uint32_t stored = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        if (int32_t(stored) != cmsDoubleTo15Fixed16(expected[i])) return false;
    }
    return true;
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
    icc_profile.reset(cmsOpenProfileFromMem(bytes, cmsUInt32Number(size)));
    const cms_profile_ptr srgb(cmsCreate_sRGBProfile());
    create_transform(icc_profile.get(), srgb.get(), 0);
}

}  // namespace kv
