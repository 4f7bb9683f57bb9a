#pragma once
// ICC profile helpers around Little CMS: the built-in Adobe RGB (1998)
// profile, the profile text getter and the fixed-point conversions that the
// ICC header uses.

#include <QString>

#include <lcms2.h>

namespace kv {

// Registers the toolkit's resource collection `toolkit_data` (the built-in
// profiles under ":/data/icc"). Safe to call from any thread, any number of
// times; the image containers call it when the image libraries are set up.
void init_toolkit_data();

// A new handle of the built-in Adobe RGB (1998) profile, owned by the caller,
// or null (with a message on standard output when the resource is missing).
cmsHPROFILE load_adobe_rgb_profile();

// The profile's text of that kind in English (US); empty for a null profile
// or when the profile has no such text.
QString get_profile_info(cmsHPROFILE profile, cmsInfoType kind);

// The value with its four bytes in reverse order (ICC numbers are big-endian).
unsigned cmsAdjustEndianess32(unsigned value);
// An s15.16 fixed-point number as a double.
double cms15Fixed16toDouble(int value);
// A double as s15.16 fixed point, rounded half up.
int cmsDoubleTo15Fixed16(double value);

}  // namespace kv
