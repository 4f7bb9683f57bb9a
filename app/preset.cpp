#include "preset.h"

#include "kv/cone_item.h"
#include "kv/cone_point.h"

#include <cstddef>
#include <cstdint>

namespace {

using kv::json::type;
using kv::json::value;

const value* member_of(const value& object, const char* key) {
    const auto found = object.find_member(key);
    return found == object.members.end() ? nullptr : &found->value;
}

// The members that hold numbers and the values each may take: the range of
// the control or the point field it goes to. A stored number outside it was
// not written by the program and would only wrap into some other value.
struct integer_field {
    const char* key;
    std::int64_t min, max;
};

// In the order of the names below each table.
constexpr integer_field global_fields[] = {
    {"slider_chroma", -1000, 1000},        {"slider_luminance", -12500, 12500},  {"slider_contrast", -1000, 1000},
    {"boost_skintones_amount", -100, 100}, {"protect_skintones_amount", 0, 100}, {"skintone_hue_amount", -100, 100},
};
enum global_field : int { chroma, luminance, contrast, boost, protect, skin_hue };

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

// Why the member cannot be read as its field, or nothing. Integers and
// fractions outside the range, and what no number can stand for (the null
// that NaN, Infinity and other words read as), are faults; other kinds (a
// text, a fraction within the range) keep the field's default as they
// always did.
std::optional<std::string> field_fault(const value& object, const integer_field& f) {
    const value* v = member_of(object, f.key);
    if (!v) return std::nullopt;
    const std::string name = std::string("\"") + f.key + "\"";
    switch (v->tag) {
        case type::integer:
            if (v->integer < f.min || v->integer > f.max)
                return name + " is " + std::to_string(v->integer) + ", outside " + std::to_string(f.min) + ".." +
                       std::to_string(f.max);
            return std::nullopt;
        case type::floating:
            if (!(v->floating >= double(f.min) && v->floating <= double(f.max)))
                return name + " is a number outside " + std::to_string(f.min) + ".." + std::to_string(f.max);
            return std::nullopt;
        case type::null:
            return name + " is not a number";
        default:
            return std::nullopt;
    }
}

// Integer members within their field's range are taken as they are stored;
// any other kind keeps the fallback, so a hand-edited file with "radius":
// 1.5 loads with the default instead of a number the writer would never
// have made.
template <typename T>
void read_integer(const value& object, const integer_field& f, T& target) {
    if (const value* v = member_of(object, f.key);
        v && v->tag == type::integer && v->integer >= f.min && v->integer <= f.max)
        target = static_cast<T>(v->integer);
}

void read_boolean(const value& object, const char* key, bool& target) {
    if (const value* v = member_of(object, key); v && v->tag == type::boolean) target = v->boolean;
}

std::optional<bool> optional_boolean(const value& object, const char* key) {
    const value* v = member_of(object, key);
    if (!v) return std::nullopt;
    return v->tag == type::boolean && v->boolean;
}

int integer_or_zero(const value& object, global_field which) {
    int result = 0;
    read_integer(object, global_fields[which], result);
    return result;
}

bool is_point(const value& element) {
    return member_of(element, "color_original_r") != nullptr;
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
    read_integer(object, point_fields[original_r], point->color_original.r);
    read_integer(object, point_fields[original_g], point->color_original.g);
    read_integer(object, point_fields[original_b], point->color_original.b);
    point->color_original_initial = point->color_original;
    read_integer(object, point_fields[modified_r], point->color_modified.r);
    read_integer(object, point_fields[modified_g], point->color_modified.g);
    read_integer(object, point_fields[modified_b], point->color_modified.b);
    read_integer(object, point_fields[fall_off], point->falloff);
    read_integer(object, point_fields[radius], point->radius);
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
        if (!is_point(element)) {
            if (member_of(element, "slider_chroma") && sink.set_faders) {
                preset_faders f;
                f.chroma = integer_or_zero(element, chroma);
                f.luminance = integer_or_zero(element, luminance);
                f.contrast = integer_or_zero(element, contrast);
                f.boost_skin_tones = integer_or_zero(element, boost);
                f.protect_skin_tones = integer_or_zero(element, protect);
                f.skin_tone_hue = integer_or_zero(element, skin_hue);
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

std::optional<std::string> preset_fault(const value& preset) {
    if (preset.tag != type::array) return std::nullopt;
    for (std::size_t i = 0; i < preset.elements.size(); ++i) {
        const value& element = preset.elements[i];
        if (element.tag != type::object) continue;
        const auto check = [&](const auto& fields) -> std::optional<std::string> {
            for (const integer_field& f : fields)
                if (auto fault = field_fault(element, f)) return "element " + std::to_string(i) + ": " + *fault;
            return std::nullopt;
        };
        if (auto fault = is_point(element) ? check(point_fields) : check(global_fields)) return fault;
    }
    return std::nullopt;
}

std::string preset_text(const value& preset) {
    return preset.to_json(true, 0, "%f");
}
