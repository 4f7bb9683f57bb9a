/*
 * Turns command-line text into parameter values. apply_value picks the parser by parameter type:
 * numbers for both slider kinds, words for checkboxes, an item number or name for popups, and a
 * hex or comma-separated colour. Numbers are read with from_chars and range-checked against the
 * slider's valid bounds unless out-of-range values are passed. Every refusal puts a message in
 * `why` and returns false, and the parameter is written only on success.
 */
#include "fxhost_values.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <type_traits>

namespace fxhost {

namespace {

// Numbers as typed: an optional sign (a '+' too), digits, locale-free.
template <class T>
bool parse_number(const std::string& s, T& out) {
    // from_chars takes no '+', so a single leading '+' is skipped: "+12" reads as 12. "+" alone
    // and "+-5" keep the '+' and fail.
    const bool plus = s.size() > 1 && s[0] == '+' && s[1] != '-';
    const char* begin = s.data() + (plus ? 1 : 0);
    const char* end = s.data() + s.size();
    auto r = std::from_chars(begin, end, out);
    // Empty text fails, and so does text with anything left after the number.
    return begin != end && r.ec == std::errc() && r.ptr == end;
}

std::string shown(double v) {
    char text[32];
    // Shortest round-trip form, so bounds print as "0" or "100" instead of with padded decimals.
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

bool parse_color(const std::string& s, PF_Pixel& out) {
    unsigned v[3] = {};
    // "#ff8000" reads as the pairs ff, 80, 00, giving red 255, green 128, blue 0. Each pair must
    // be two hex digits.
    if (s.size() == 7 && s[0] == '#') {
        for (int i = 0; i < 3; ++i) {
            auto r = std::from_chars(s.data() + 1 + 2 * i, s.data() + 3 + 2 * i, v[i], 16);
            if (r.ec != std::errc() || r.ptr != s.data() + 3 + 2 * i) return false;
        }
    } else {
        std::istringstream in(s);
        std::string part;
        for (int i = 0; i < 3; ++i)
            if (!std::getline(in, part, ',') || !parse_number(part, v[i]) || v[i] > 255) return false;
        // A fourth part is refused.
        if (std::getline(in, part, ',')) return false;
    }
    // PF_Pixel lists alpha first, so colours are always opaque.
    out = PF_Pixel{255, uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])};
    return true;
}

bool refuse(std::string& why, const std::string& reason) {
    why = reason;
    return false;
}

// A number of the slider's kind within [low, high] (or outside, when passed).
template <class T>
bool set_number(T& value, const std::string& text, double low, double high, bool pass_out_of_range, std::string& why) {
    T v{};
    // inf and nan parse as doubles but are refused as not finite. For a whole-number slider, "2.5"
    // fails the integer parse and then parses as a double, which gives the more specific message.
    if (!parse_number(text, v) || !std::isfinite(double(v))) {
        double any = 0;
        if (std::is_integral_v<T> && parse_number(text, any) && std::isfinite(any))
            return refuse(why, "'" + text + "' is not a whole number");
        return refuse(why, "'" + text + "' is not a number");
    }
    // For example, with bounds 0 and 100, "150" gives "150 is outside its range 0 to 100".
    if (!pass_out_of_range && (double(v) < low || double(v) > high))
        return refuse(why, text + " is outside its range " + shown(low) + " to " + shown(high));
    value = v;
    return true;
}

}  // namespace

bool apply_value(PF_ParamDef& def, const std::string& text, bool pass_out_of_range, std::string& why) {
    switch (def.param_type) {
        case PF_Param_FLOAT_SLIDER:
            return set_number(def.u.fs_d.value, text, def.u.fs_d.valid_min, def.u.fs_d.valid_max, pass_out_of_range,
                              why);
        case PF_Param_SLIDER:
            return set_number(def.u.sd.value, text, def.u.sd.valid_min, def.u.sd.valid_max, pass_out_of_range, why);
        case PF_Param_CHECKBOX:
            if (text == "1" || text == "on" || text == "true")
                def.u.bd.value = 1;
            else if (text == "0" || text == "off" || text == "false")
                def.u.bd.value = 0;
            else
                return refuse(why, "'" + text + "' is not on or off (on, off, 1, 0, true, false)");
            return true;
        case PF_Param_POPUP: {
            const std::string names = def.u.pd.u.namesptr ? def.u.pd.u.namesptr : "";
            A_long item = 0;
            // Digits are read as a 1-based item number before any name match, so an item whose
            // name is all digits cannot be chosen by name.
            if (parse_number(text, item)) {
                if (item < 1 || item > def.u.pd.num_choices)
                    return refuse(why, text + " is not an item (1 to " + std::to_string(def.u.pd.num_choices) + ": " +
                                           names + ")");
                def.u.pd.value = item;
                return true;
            }
            std::istringstream list(names);
            std::string name;
            // Names in the '|' list count from 1 and the first exact match wins, so "Grey" in
            // "Copy|Red only|Grey" gives 3.
            for (A_long i = 1; std::getline(list, name, '|'); ++i)
                if (name == text) {
                    def.u.pd.value = i;
                    return true;
                }
            return refuse(why, "'" + text + "' is not an item (" + names + ")");
        }
        case PF_Param_COLOR:
            if (!parse_color(text, def.u.cd.value))
                return refuse(why, "'" + text + "' is not a colour (#RRGGBB, or R,G,B from 0 to 255)");
            return true;
        // Layers and other parameter types have no text form.
        default:
            return refuse(why, "cannot be set from the command line");
    }
}

}  // namespace fxhost
