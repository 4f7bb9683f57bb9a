/*
 * Turns the window's controls and the cone's points into the preset array, and turns a preset back
 * into points and control values. Reading never trusts a member's kind or size: a wrong kind or an
 * out-of-range value leaves the default in place. apply_preset never touches the window directly;
 * it hands each element's contents to the optional callbacks of a preset_sink, in the order of the
 * elements.
 */
#include "preset.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

using kv::json::type;
using kv::json::value;

const value* member_of(const value& object, const char* key) {
    const auto found = object.find_member(key);
    // Returns null when the object has no member of that name.
    return found == object.members.end() ? nullptr : &found->value;
}

// The integer members of a point and the values each field can hold. A
// number outside them would wrap into some plausible other value (a
// colour's low 16 bits, the fall-off's low 8): it counts as missing instead.
struct integer_field {
    const char* key;
    std::int64_t min, max;
};

// Indexed by point_field, whose order must match these entries; point_fields[fall_off] is the
// "falloff" entry.
constexpr integer_field point_fields[] = {
    {"color_original_r", 0, 65535},
    {"color_original_g", 0, 65535},
    {"color_original_b", 0, 65535},
    {"color_modified_r", 0, 65535},
    {"color_modified_g", 0, 65535},
    {"color_modified_b", 0, 65535},
    {"falloff", 0, 255},
    {"radius", INT32_MIN, INT32_MAX},
};
enum point_field : int { original_r, original_g, original_b, modified_r, modified_g, modified_b, fall_off, radius };

// Integer members within their field's range are taken as they are stored;
// any other kind keeps the fallback, so a hand-edited file with "radius":
// 1.5 loads with the default instead of a number the writer would never
// have made.
template <typename T>
void read_integer(const value& object, const integer_field& f, T& target) {
    // For example, "falloff": 300 lies outside 0..255, so the target keeps its value instead of
    // becoming 300 mod 256 = 44.
    if (const value* v = member_of(object, f.key);
        v && v->tag == type::integer && v->integer >= f.min && v->integer <= f.max)
        target = static_cast<T>(v->integer);
}

void read_boolean(const value& object, const char* key, bool& target) {
    // A member of another kind, such as "disabled": 1, leaves the target as it was.
    if (const value* v = member_of(object, key); v && v->tag == type::boolean) target = v->boolean;
}

std::optional<bool> optional_boolean(const value& object, const char* key) {
    const value* v = member_of(object, key);
    // Absent gives nullopt, so the caller can leave a control untouched; a present member that is
    // not boolean, such as "selected": "yes", reads as false.
    if (!v) return std::nullopt;
    return v->tag == type::boolean && v->boolean;
}

// A fader position: the integer, saturated to int so that the fader holds
// its bound rather than a wrapped number (the fader clamps to its range);
// any other kind counts as 0.
int fader_position(const value& object, const char* key) {
    const value* v = member_of(object, key);
    if (!v || v->tag != type::integer) return 0;
    // For example, 5000000000 becomes 2147483647.
    return int(std::clamp<std::int64_t>(v->integer, INT_MIN, INT_MAX));
}

bool is_point(const value& element) {
    // The single member decides: an object with "color_original_r" counts as a point even when all
    // its other members are missing.
    return member_of(element, "color_original_r") != nullptr;
}

}  // namespace

// The selection is stored as the graphics item's selection state, which preset_point_from restores
// through setSelected.
value preset_point_object(const kv::hcl_lut_cone_item& point) {
    value object(type::object);
    kv::json::make_object(object,                                      //
                          "color_original_r", point.color_original.r,  //
                          "color_original_g", point.color_original.g,  //
                          "color_original_b", point.color_original.b,  //
                          "color_modified_r", point.color_modified.r,  //
                          "color_modified_g", point.color_modified.g,  //
                          "color_modified_b", point.color_modified.b,  //
                          "falloff", point.falloff,                    //
                          "radius", point.radius,                      //
                          "disabled", point.disabled,                  //
                          "auto_radius", point.auto_radius,            //
                          "show_influence", point.show_influence,      //
                          "selected", point.isSelected());
    return object;
}

// The global object comes first and the points follow in the order of cone.points. The x8 check
// boxes are stored as booleans under the "multiplier" keys.
value preset_from(const preset_controls& c, const kv::huvola& cone) {
    value preset(type::array);
    value global(type::object);
    kv::json::make_object(global,                                            //
                          "slider_chroma", c.chroma,                         //
                          "slider_luminance", c.luminance,                   //
                          "slider_contrast", c.contrast,                     //
                          "slider_chroma_multiplier", c.chroma_x8,           //
                          "slider_contrast_multiplier", c.contrast_x8,       //
                          "slider_luminance_multiplier", c.luminance_x8,     //
                          "boost_skintones_amount", c.boost_skin_tones,      //
                          "protect_skintones_amount", c.protect_skin_tones,  //
                          "skintone_hue_amount", c.skin_tone_hue);
    preset.elements.push_back(std::move(global));
    for (const auto& point : cone.points) preset.elements.push_back(preset_point_object(*point));
    return preset;
}

std::shared_ptr<kv::hcl_lut_cone_item> preset_point_from(const value& object, kv::huvola* cone) {
    // Starts as a new black point, which supplies every value that the object does not validly
    // give.
    auto point = std::make_shared<kv::hcl_lut_cone_item>(cone, 0, 0, 0);
    read_integer(object, point_fields[original_r], point->color_original.r);
    read_integer(object, point_fields[original_g], point->color_original.g);
    read_integer(object, point_fields[original_b], point->color_original.b);
    // The initial original colour is taken from the colour just read, before the modified colour
    // is read.
    point->color_original_initial = point->color_original;
    read_integer(object, point_fields[modified_r], point->color_modified.r);
    read_integer(object, point_fields[modified_g], point->color_modified.g);
    read_integer(object, point_fields[modified_b], point->color_modified.b);
    read_integer(object, point_fields[fall_off], point->falloff);
    read_integer(object, point_fields[radius], point->radius);
    read_boolean(object, "disabled", point->disabled);
    read_boolean(object, "auto_radius", point->auto_radius);
    read_boolean(object, "show_influence", point->show_influence);
    // A point without "selected" is loaded unselected.
    point->setSelected(optional_boolean(object, "selected").value_or(false));
    return point;
}

int apply_preset(const value& preset, kv::huvola* cone, const preset_sink& sink) {
    // A preset that is not an array adds no points and calls no callback.
    if (preset.tag != type::array) return 0;
    int added = 0;
    for (const value& element : preset.elements) {
        if (element.tag != type::object) continue;
        if (!is_point(element)) {
            // An object that is neither a point nor holds "slider_chroma" sets no faders, but it
            // still reaches the check boxes below.
            if (member_of(element, "slider_chroma") && sink.set_faders) {
                preset_faders f;
                f.chroma = fader_position(element, "slider_chroma");
                f.luminance = fader_position(element, "slider_luminance");
                f.contrast = fader_position(element, "slider_contrast");
                f.boost_skin_tones = fader_position(element, "boost_skintones_amount");
                f.protect_skin_tones = fader_position(element, "protect_skintones_amount");
                f.skin_tone_hue = fader_position(element, "skintone_hue_amount");
                sink.set_faders(f);
            }
        } else {
            auto point = preset_point_from(element, cone);
            if (sink.add_point) sink.add_point(std::move(point));
            // A point is counted even when the sink has no add_point.
            ++added;
        }
        // The check boxes are read from every object, points included, and set once for each
        // element that carries any of them, so a later element overrides an earlier one.
        const auto chroma = optional_boolean(element, "slider_chroma_multiplier");
        const auto contrast = optional_boolean(element, "slider_contrast_multiplier");
        const auto luminance = optional_boolean(element, "slider_luminance_multiplier");
        if ((chroma || contrast || luminance) && sink.set_multipliers)
            sink.set_multipliers(chroma, contrast, luminance);
    }
    return added;
}

std::string preset_text(const value& preset) {
    return preset.to_json(true, 0, "%f");
}
