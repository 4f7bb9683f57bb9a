#pragma once
// The effect as a video host knows it: once before it loads the library,
// from the registration resource in the bundle, and once after, from the
// component's name and version and from what global setup reports. Both are
// made from these constants (the build writes the resource with
// tools/plugin_registration), so a host never finds them at odds.

#include "fxhost_api.h"

#include <cstdint>

namespace kv1::registration {

constexpr const char* effect_name = "Huvola";
constexpr const char* vendor = "Kestrova";
// Hosts list effects under a category; ours go under the maker's name.
constexpr const char* category = vendor;
// The exported function the host calls; the resource names it for the host.
constexpr const char* entry_point = "EntryPointFunc";

// major, minor, patch, build
constexpr uint32_t version[4] = {3, 1, 0, 0};
constexpr A_u_long version_stage = PF_Stage_DEVELOP;

constexpr PF_OutFlags out_flags = PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_I_DO_DIALOG |
                                  PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_CUSTOM_UI | PF_OutFlag_DEEP_COLOR_AWARE |
                                  PF_OutFlag_SEND_UPDATE_PARAMS_UI;
constexpr PF_OutFlags2 out_flags2 =
    PF_OutFlag2_DOESNT_NEED_EMPTY_PIXELS | PF_OutFlag2_PPRO_DO_NOT_CLONE_SEQUENCE_DATA_FOR_RENDER |
    PF_OutFlag2_SUPPORTS_THREADED_RENDERING | PF_OutFlag2_MUTABLE_RENDER_SEQUENCE_DATA_SLOWER;

// A version as global setup reports it (`my_version`).
constexpr A_u_long packed_version(const uint32_t (&v)[4]) {
    return PF_Version(v[0], v[1], v[2], version_stage, v[3]);
}

static_assert(packed_version(version) == 0x188000u);
static_assert(out_flags == 0x06008430u && out_flags2 == 0x18008040u);

}  // namespace kv1::registration
