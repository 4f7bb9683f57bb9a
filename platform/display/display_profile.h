#pragma once
// The ICC profile of a screen, as colour managers on X11 publish it: the
// property "_ICC_PROFILE" on the root window for the first screen and
// "_ICC_PROFILE_<n>" for screen n, holding the profile's bytes.
//
// The X server is the one named by the DISPLAY variable. Without a server, or
// without the property, a screen has no profile; callers then assume sRGB.

#include <string>
#include <vector>

namespace platform::display {

// "_ICC_PROFILE" for screen 0, "_ICC_PROFILE_<n>" for screen n > 0.
std::string icc_profile_property(int screen);

// The profile bytes published for the screen; empty when there is no X
// server, no such property, or the property is not a list of bytes.
std::vector<unsigned char> icc_profile(int screen);

}  // namespace platform::display
