#pragma once
// A look as one JSON value: an array whose first element holds the global
// faders and check boxes and whose further elements hold the cone points in
// list order. Presets on disk, the old settings store and the undo history
// all keep this value; this file turns the window's controls and the cone's
// points into it and back.

#include "kv/json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kv {
class huvola;
class hcl_lut_cone_item;
}  // namespace kv

// Raw fader positions and check box states as the global object stores them.
struct preset_controls {
    int chroma = 0;     // -1000..1000
    int luminance = 0;  // -12500..12500
    int contrast = 0;   // -1000..1000
    bool chroma_x8 = false;
    bool contrast_x8 = false;
    bool luminance_x8 = false;
    int boost_skin_tones = 0;    // -100..100
    int protect_skin_tones = 0;  // 0..100
    int skin_tone_hue = 0;       // -100..100
};

// The preset value of the controls and of every point of the cone (the
// selection is the point's graphics selection).
kv::json::value preset_from(const preset_controls& controls, const kv::huvola& cone);

// One point as its preset object.
kv::json::value preset_point_object(const kv::hcl_lut_cone_item& point);

// A new point of the cone from a point object; members that are missing,
// of another kind or outside what their field holds (colours 0..65535,
// fall-off 0..255, radius 32-bit: they are not wrapped into it) keep the
// values of a new black point. The point is not yet in the cone's list.
std::shared_ptr<kv::hcl_lut_cone_item> preset_point_from(const kv::json::value& object, kv::huvola* cone);

// The six fader positions of a global object.
struct preset_faders {
    int chroma = 0, luminance = 0, contrast = 0;
    int boost_skin_tones = 0, protect_skin_tones = 0, skin_tone_hue = 0;
};

// What applying a preset does to the window, in the order of the elements.
struct preset_sink {
    // A global object with "slider_chroma": the six positions (a member that
    // is missing or no integer counts as 0; an integer beyond int is
    // saturated, and the fader then holds it in its range).
    std::function<void(const preset_faders&)> set_faders;
    // Each point, silently added to the cone.
    std::function<void(std::shared_ptr<kv::hcl_lut_cone_item>)> add_point;
    // Any element, global or point, may carry the check boxes; each is set
    // only where its member is present.
    std::function<void(std::optional<bool> chroma_x8, std::optional<bool> contrast_x8,
                       std::optional<bool> luminance_x8)>
        set_multipliers;
};

// Walks the preset's elements in order (elements that are not objects are
// skipped) and hands what they hold to the sink. Returns how many points
// were added.
int apply_preset(const kv::json::value& preset, kv::huvola* cone, const preset_sink& sink);

// The text of a preset file and of the old settings store's values.
std::string preset_text(const kv::json::value& preset);
