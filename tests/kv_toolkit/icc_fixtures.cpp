#include "icc_fixtures.h"

#include <FreeImage.h>

namespace icc_fixtures {

std::vector<unsigned char> profile_bytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<unsigned char> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    return bytes;
}

std::vector<unsigned char> srgb_profile_bytes() {
    const profile_ptr srgb(cmsCreate_sRGBProfile(), &cmsCloseProfile);
    return profile_bytes(srgb.get());
}

void attach(kv::image_freeimage& image, std::vector<unsigned char>& bytes) {
    FIICCPROFILE record{};
    record.size = static_cast<DWORD>(bytes.size());
    record.data = bytes.data();
    image.set_icc_profile(&record);
}

std::vector<unsigned char> attached_bytes(const kv::image_freeimage& image) {
    const FIICCPROFILE* record = image.get_icc_profile();
    if (!record || !record->data) return {};
    const auto* p = static_cast<const unsigned char*>(record->data);
    return {p, p + record->size};
}

}  // namespace icc_fixtures
