/*
 * Serialises Little CMS profiles into byte vectors, attaches such bytes to an image through a
 * FreeImage ICC record and copies them back out, and blanks the header fields that differ between
 * otherwise equal profiles, so tests can compare profiles byte by byte.
 */
#include "icc_fixtures.h"

#include <FreeImage.h>

namespace icc_fixtures {

std::vector<unsigned char> profile_bytes(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    // With a null buffer this call only reports the needed size; the second call fills a buffer of
    // exactly that size.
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

std::vector<unsigned char> without_date_and_id(std::vector<unsigned char> bytes) {
    // Header bytes 24..35 hold the creation date, 84..99 the profile ID.
    for (std::size_t i = 24; i < 36 && i < bytes.size(); ++i) bytes[i] = 0;
    for (std::size_t i = 84; i < 100 && i < bytes.size(); ++i) bytes[i] = 0;
    return bytes;
}

}  // namespace icc_fixtures
