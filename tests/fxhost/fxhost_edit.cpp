#include "fxhost_edit.h"

#include "macos_window.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace fxhost {

PF_Err edit(host& h, instance& inst, AEGP_WorldType type, int width, int height) {
    const PF_Err rendered = h.render(inst, type, width, height);
    if (rendered != PF_Err_NONE) return rendered;
    platform::macos::window_order_out(static_cast<platform::macos::window_ref>(h.make_main_window()));
    // The tests' viewer transform is a curve they can predict; a person
    // grading needs the colours the render gives, or the picture would be
    // washed out until the eyedropper turns the conversion off.
    h.set_view_has_transform(false);
    return h.do_dialog(inst);
}

namespace {

template <class T>
std::string number(T value) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// The pop-up's item: its text when that names it alone and does not read
// as a number, else its number.
std::string popup_item(const PF_ParamDef& def) {
    std::vector<std::string> names;
    std::istringstream list(def.u.pd.u.namesptr ? def.u.pd.u.namesptr : "");
    for (std::string name; std::getline(list, name, '|');) names.push_back(name);
    const A_long item = def.u.pd.value;
    if (item < 1 || size_t(item) > names.size()) return number(item);
    const std::string& text = names[size_t(item - 1)];
    long long as_number = 0;
    const bool numeric =
        std::from_chars(text.data(), text.data() + text.size(), as_number).ptr == text.data() + text.size();
    int same = 0;
    for (const std::string& n : names) same += n == text;
    return text.empty() || numeric || same > 1 ? number(item) : text;
}

// A number outside its parameter's range reaches the plug-in only with
// --clamp, and the plug-in renders with it kept at the range's end: that is
// the value to print, so that the line reads back without --clamp.
template <class T, class B>
T in_range(T value, B low, B high) {
    if (value < low) return T(low);
    if (value > high) return T(high);
    return value;
}

}  // namespace

std::vector<std::string> parameter_lines(const instance& inst) {
    std::vector<std::string> lines;
    for (size_t i = 1; i < inst.params.size(); ++i) {
        const PF_ParamDef& def = inst.params[i];
        std::string value;
        switch (def.param_type) {
            case PF_Param_FLOAT_SLIDER:
                value = number(in_range(def.u.fs_d.value, def.u.fs_d.valid_min, def.u.fs_d.valid_max));
                break;
            case PF_Param_SLIDER:
                value = number(in_range(def.u.sd.value, def.u.sd.valid_min, def.u.sd.valid_max));
                break;
            case PF_Param_CHECKBOX:
                value = def.u.bd.value ? "on" : "off";
                break;
            case PF_Param_POPUP:
                value = popup_item(def);
                break;
            case PF_Param_COLOR: {
                char hex[8];
                std::snprintf(hex, sizeof hex, "#%02X%02X%02X", def.u.cd.value.red, def.u.cd.value.green,
                              def.u.cd.value.blue);
                value = hex;
                break;
            }
            default:
                continue;
        }
        lines.push_back(std::string(def.name, strnlen(def.name, sizeof def.name)) + "=" + value);
    }
    return lines;
}

}  // namespace fxhost
