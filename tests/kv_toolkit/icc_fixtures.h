#pragma once
// Profile bytes and their attachment to images, for the tests of ICC
// handling.

#include "kv/image_freeimage.h"

#include <lcms2.h>

#include <memory>
#include <vector>

namespace icc_fixtures {

using profile_ptr = std::unique_ptr<void, decltype(&cmsCloseProfile)>;

// The profile serialised; the profile stays open.
std::vector<unsigned char> profile_bytes(cmsHPROFILE profile);
// Little CMS's built-in sRGB profile, serialised.
std::vector<unsigned char> srgb_profile_bytes();

// The bytes with the header's creation date and profile ID cleared: two
// profiles that Little CMS made at different moments compare equal by these.
std::vector<unsigned char> without_date_and_id(std::vector<unsigned char> bytes);

// Attaches the bytes through FreeImage's record, as the loader does.
void attach(kv::image_freeimage& image, std::vector<unsigned char>& bytes);
// The bytes attached to the image's bitmap (empty without).
std::vector<unsigned char> attached_bytes(const kv::image_freeimage& image);

}  // namespace icc_fixtures
