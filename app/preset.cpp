#include "preset.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"

#include <cstdint>

namespace {

using kv::json::type;
using kv::json::value;

const value* member_of(const value& object, const char* key) {
    const auto found = object.find_member(key);
    return found == object.members.end() ? nullptr : &found->value;
}

// Integer members are taken as they are stored; any other kind keeps the
// fallback, so a hand-edited file with "radius": 1.5 loads with the default
// instead of a number the writer would never have made.
template <typename T>
void read_integer(const value& object, const char* key, T& target) {
    if (const value* v = member_of(object, key); v && v->tag == type::integer)
        target = static_cast<T>(static_cast<std::uint64_t>(v->integer));
}

void read_boolean(const value& object, const char* key, bool& target) {
    if (const value* v = member_of(object, key); v && v->tag == type::boolean) target = v->boolean;
}

std::optional<bool> optional_boolean(const value& object, const char* key) {
    const value* v = member_of(object, key);
    if (!v) return std::nullopt;
    return v->tag == type::boolean && v->boolean;
}

int integer_or_zero(const value& object, const char* key) {
    const value* v = member_of(object, key);
    return v && v->tag == type::integer ? static_cast<int>(v->integer) : 0;
}

}  // namespace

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
    auto point = std::make_shared<kv::hcl_lut_cone_item>(cone, 0, 0, 0);
    read_integer(object, "color_original_r", point->color_original.r);
    read_integer(object, "color_original_g", point->color_original.g);
    read_integer(object, "color_original_b", point->color_original.b);
    point->color_original_initial = point->color_original;
    read_integer(object, "color_modified_r", point->color_modified.r);
    read_integer(object, "color_modified_g", point->color_modified.g);
    read_integer(object, "color_modified_b", point->color_modified.b);
    read_integer(object, "falloff", point->falloff);
    read_integer(object, "radius", point->radius);
    read_boolean(object, "disabled", point->disabled);
    read_boolean(object, "auto_radius", point->auto_radius);
    read_boolean(object, "show_influence", point->show_influence);
    point->setSelected(optional_boolean(object, "selected").value_or(false));
    return point;
}

int apply_preset(const value& preset, kv::huvola* cone, const preset_sink& sink) {
    if (preset.tag != type::array) return 0;
    int added = 0;
    for (const value& element : preset.elements) {
        if (element.tag != type::object) continue;
        if (!member_of(element, "color_original_r")) {
            if (member_of(element, "slider_chroma") && sink.set_faders) {
                preset_faders f;
                f.chroma = integer_or_zero(element, "slider_chroma");
                f.luminance = integer_or_zero(element, "slider_luminance");
                f.contrast = integer_or_zero(element, "slider_contrast");
                f.boost_skin_tones = integer_or_zero(element, "boost_skintones_amount");
                f.protect_skin_tones = integer_or_zero(element, "protect_skintones_amount");
                f.skin_tone_hue = integer_or_zero(element, "skintone_hue_amount");
                sink.set_faders(f);
            }
        } else {
            auto point = preset_point_from(element, cone);
            if (sink.add_point) sink.add_point(std::move(point));
            ++added;
        }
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
