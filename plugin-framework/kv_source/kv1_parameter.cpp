/*
 * Implements parameters that each hold one tagged param_value, check and clamp every incoming
 * value, and tell the host and the owning component's view about accepted changes. All checking
 * lives in cparameter_v1::set_param_value. The typed subclasses fill range and default in their
 * constructors, copy current into previous, and send each typed setter through set_param_value by
 * editing only the value slot of a copy of current. Host and component are held as weak pointers,
 * so once either is gone no notification reaches it. get_string_from_value and
 * get_value_from_string convert in both directions, and each checks the given record against its
 * own range, not the parameter's.
 */
#include "kv_source/kv1_parameter.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kv1 {

// The interface id is the FNV-1a hash of this name, as the uid constructor computes it.
const uid cparameter_v1::ifc_id{"cparameter_v1"};

namespace {

// A closed range. Any comparison with NaN is false, so a NaN channel fails here.
bool in_unit(float c) {
    return c >= 0.0f && c <= 1.0f;
}

// Whether the record's value lies in its own range (NaN never does).
bool record_valid(const param_value& v, const param_bound& min, const param_bound& max) {
    switch (v.type) {
        case param_continuous:
            return min.f <= v.value.f && v.value.f <= max.f;
        case param_integral:
            return min.i <= v.value.i && v.value.i <= max.i;
        case param_boolean:
            return true;
        case param_color:
            return in_unit(v.value.argb.alpha) && in_unit(v.value.argb.red) && in_unit(v.value.argb.green) &&
                   in_unit(v.value.argb.blue);
        // param_unset and every unknown tag are never valid, so set_param_value and both string
        // converters refuse them.
        default:
            return false;
    }
}

// White space of the C locale, whatever the process locale is.
bool c_space(char c) {
    // Tab through carriage return are the control spaces of the C locale. std::isspace would
    // consult the process locale instead.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns the first character that is not a space, or end when there is none.
const char* skip_space(const char* p, const char* end) {
    while (p < end && c_space(*p)) ++p;
    return p;
}

// -1 marks any character that is not a hex digit. The colour parser skips such characters.
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// The host is looked up only once, here. If the owner is already gone, host stays empty and no
// event is ever sent. id hashes name, which works because name is declared before id. The range
// and value stay zero-filled until a subclass sets them.
cparameter_v1::cparameter_v1(std::weak_ptr<icomponent_v1> owner, std::string parameter_name, param_type type)
    : component(std::move(owner)), name(std::move(parameter_name)), id(name) {
    if (auto c = component.lock()) host = c->get_host();
    current.type = type;
}

bool cparameter_v1::query_interface(const std::string& interface_name, iobject** out) {
    return answer_interface(this, ifc_id, interface_name, out);
}

std::string cparameter_v1::get_name() {
    return name;
}
uid cparameter_v1::get_uid() {
    return id;
}
param_type cparameter_v1::get_type() {
    return current.type;
}

// Only a real change notifies the host. Setting the same state again sends nothing.
void cparameter_v1::set_enabled(bool e) {
    if (e == enabled) return;
    enabled = e;
    if (auto h = host.lock()) h->notify(event{event_enabled_changed, id, {}, {}});
}

bool cparameter_v1::get_enabled() {
    return enabled;
}
param_value cparameter_v1::get_param_value() {
    return current;
}
param_value cparameter_v1::get_previous_param_value() {
    return previous;
}

void cparameter_v1::set_param_value(param_value v, bool from_host) {
    // A value of another type is ignored silently, with no event.
    if (v.type != current.type) return;
    // Starting from current means type, default and range come from the parameter. Zeroing the
    // slot keeps the bytes the type leaves unused at zero.
    param_value next = current;
    std::memset(next.value.bytes, 0, sizeof(next.value.bytes));
    switch (current.type) {
        case param_continuous: {
            // A NaN has no place in the range; the parameter keeps its value.
            float x = v.value.f;
            if (std::isnan(x)) return;
            // Example: with range 0..10, an input of 12 becomes 10 and -3 becomes 0.
            if (x < current.min.f) x = current.min.f;
            if (x > current.max.f) x = current.max.f;
            next.value.f = x;
            break;
        }
        case param_integral: {
            int32_t x = v.value.i;
            if (x < current.min.i) x = current.min.i;
            if (x > current.max.i) x = current.max.i;
            next.value.i = x;
            break;
        }
        case param_boolean:
            // Any non-zero byte is stored as 1, so two true values compare equal in slots_equal.
            next.value.b = v.value.b != 0 ? 1 : 0;
            break;
        case param_color:
            // Not clamped: a channel pinned to 0 or 1 would make another
            // colour than the one given. The check below refuses the whole
            // colour when a channel lies outside 0..1 or is NaN.
            next.value.argb = v.value.argb;
            break;
        default:
            return;
    }
    // The enabled check comes after conversion. A disabled parameter keeps its value and sends
    // nothing.
    if (!enabled) return;
    // Numbers are already inside the range at this point, so this check mostly refuses colours. It
    // also refuses a float range with a NaN bound.
    if (!record_valid(next, current.min, current.max)) return;
    previous = current;
    current = next;
    // is_reset is cleared only by a value that differs from the default. reset_to_default sets it
    // again afterwards.
    if (!slots_equal(current.type, current.value, current.default_value)) is_reset = false;
    // The host hears of every accepted set, even one that leaves the value unchanged. The view is
    // updated only when the value actually moved.
    if (auto h = host.lock()) h->notify(event{from_host ? event_value_from_host : event_value_from_plugin, id, {}, {}});
    if (slots_equal(current.type, current.value, previous.value)) return;
    if (auto c = component.lock())
        if (auto view = c->get_view()) view->set_control_from_parameter(shared_from_this(), from_host);
}

// Dirty means the last accepted set changed the value. Right after construction previous equals
// current, so a new parameter is clean.
bool cparameter_v1::is_dirty() {
    if (current.type != previous.type) return true;
    return !slots_equal(current.type, current.value, previous.value);
}

// Goes through set_param_value, so the default is clamped, refused when disabled, and announced.
// is_reset becomes true even when that set was refused.
void cparameter_v1::reset_to_default() {
    param_value v = current;
    v.value = current.default_value;
    set_param_value(v, false);
    is_reset = true;
}

bool cparameter_v1::get_is_reset() {
    return is_reset;
}

bool cparameter_v1::get_is_default() {
    return slots_equal(current.type, current.value, current.default_value);
}

bool cparameter_v1::get_string_from_value(param_value v, std::string& text, int precision) {
    // v is checked against its own min and max. An out-of-range or unset record gives false and
    // leaves text untouched.
    if (v.type != current.type || v.type > param_color) return false;
    if (!record_valid(v, v.min, v.max)) return false;
    char buffer[64];
    char* const end = buffer + sizeof(buffer);
    std::to_chars_result r{buffer, std::errc()};
    switch (v.type) {
        case param_continuous: {
            float x = v.value.f;
            if (x < v.min.f) x = v.min.f;
            if (x > v.max.f) x = v.max.f;
            // A negative precision means 6 significant digits in general format, e.g. 0.5 gives
            // "0.5" and 1234567 gives "1.23457e+06".
            r = std::to_chars(buffer, end, x, std::chars_format::general, precision < 0 ? 6 : precision);
            break;
        }
        case param_integral: {
            int32_t x = v.value.i;
            if (x < v.min.i) x = v.min.i;
            if (x > v.max.i) x = v.max.i;
            r = std::to_chars(buffer, end, x);
            break;
        }
        case param_boolean: {
            // Lowercase words, the same two that get_value_from_string accepts.
            const char* word = v.value.b ? "true" : "false";
            r.ptr = buffer + std::strlen(word);
            std::memcpy(buffer, word, r.ptr - buffer);
            break;
        }
        case param_color: {
            static const char digits[] = "0123456789abcdef";
            const float channels[4] = {v.value.argb.alpha, v.value.argb.red, v.value.argb.green, v.value.argb.blue};
            char* p = buffer;
            *p++ = '#';
            for (float c : channels) {
                // Each channel is scaled by 255 and truncated, then written as two lowercase hex
                // digits in alpha, red, green, blue order. Example: alpha 1, red 0.5, green 0,
                // blue 1 gives 255, 127, 0, 255, i.e. "#ff7f00ff".
                const unsigned byte = static_cast<unsigned>(c * 255.0f);
                *p++ = digits[(byte >> 4) & 15];
                *p++ = digits[byte & 15];
            }
            r.ptr = p;
            break;
        }
        default:
            return false;
    }
    // Only a to_chars failure, such as running out of the 64-byte buffer, reaches here. text then
    // reads "invalid".
    if (r.ec != std::errc()) {
        text = "invalid";
        return false;
    }
    text.assign(buffer, r.ptr);
    return true;
}

bool cparameter_v1::get_value_from_string(std::string text, param_value& v) {
    // The parsed result goes only into v's value slot, so v must already carry the type and range,
    // e.g. a copy from get_param_value.
    if (v.type != current.type || v.type > param_color) return false;
    if (!record_valid(v, v.min, v.max)) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    switch (v.type) {
        case param_continuous: {
            float x = 0.0f;
            // Leading C-locale space is skipped and anything after the number is ignored, so "
            // 3.5abc" reads as 3.5 before clamping.
            const auto r = std::from_chars(skip_space(begin, end), end, x);
            // "nan" reads as a float but is no value of the range.
            if (r.ec != std::errc() || std::isnan(x)) return false;
            if (x < v.min.f) x = v.min.f;
            if (x > v.max.f) x = v.max.f;
            v.value.f = x;
            return true;
        }
        case param_integral: {
            int32_t x = 0;
            const auto r = std::from_chars(skip_space(begin, end), end, x);
            // Text beyond the int32 range makes from_chars report an error, so it is refused
            // rather than clamped.
            if (r.ec != std::errc()) return false;
            if (x < v.min.i) x = v.min.i;
            if (x > v.max.i) x = v.max.i;
            v.value.i = x;
            return true;
        }
        case param_boolean:
            // Only the exact lowercase words are accepted, with no surrounding space.
            if (text == "true")
                v.value.b = 1;
            else if (text == "false")
                v.value.b = 0;
            else
                return false;
            return true;
        case param_color: {
            uint64_t n = 0;
            bool any = false;
            // Non-hex characters are skipped, so "#FF8000FF" and "ff 80 00 ff" read alike. Fewer
            // digits fill the low bytes, e.g. "ff" gives blue 1 and the other channels 0.
            for (char c : text) {
                const int d = hex_digit(c);
                if (d < 0) continue;
                any = true;
                n = (n << 4) | static_cast<uint64_t>(d);
                // Leading zeros still pass. Only a value above 32 bits is refused.
                if (n > 0xFFFFFFFFull) return false;
            }
            if (!any) return false;
            // Each byte maps back to 0..1 by dividing by 255, e.g. 0x7f gives about 0.498.
            v.value.argb.alpha = float((n >> 24) & 255) / 255.0f;
            v.value.argb.red = float((n >> 16) & 255) / 255.0f;
            v.value.argb.green = float((n >> 8) & 255) / 255.0f;
            v.value.argb.blue = float(n & 255) / 255.0f;
            return true;
        }
        default:
            return false;
    }
}

uint32_t cparameter_v1::get_flags() {
    return 0;
}

// ---- typed parameters ----

namespace {

template <class T>
void clamp_into(T& value, T min, T max) {
    // The min is applied first and the max second, so with min 5 and max 2 a value of 0 becomes 5
    // and then 2.
    if (min > value) value = min;
    if (value > max) value = max;
}

}  // namespace

cparameter_continuous_v1::cparameter_continuous_v1(std::weak_ptr<icomponent_v1> owner, std::string parameter_name,
                                                   float min, float max, float default_value)
    : cparameter_v1(std::move(owner), std::move(parameter_name), param_continuous) {
    current.default_value.f = default_value;
    current.value.f = default_value;
    current.min.f = min;
    current.max.f = max;
    // Only the value is clamped; default_value keeps exactly what was passed in.
    clamp_into(current.value.f, min, max);
    // Copying current into previous makes a new parameter not dirty.
    previous = current;
}

float cparameter_continuous_v1::get_value() {
    return current.value.f;
}

void cparameter_continuous_v1::set_value(float x, bool from_host) {
    param_value v = get_param_value();
    v.value.f = x;
    cparameter_v1::set_param_value(v, from_host);
}

float cparameter_continuous_v1::get_value_normalized() {
    // Example: with range 0..10 and value 2.5, this returns 0.25.
    return (current.value.f - current.min.f) / (current.max.f - current.min.f);
}

void cparameter_continuous_v1::set_value_normalized(float n, bool from_host) {
    param_value v = get_param_value();
    // The inverse mapping: 0.25 over range 0..10 gives 2.5. set_param_value then clamps the result
    // of any n outside 0..1.
    v.value.f = (v.max.f - v.min.f) * n + v.min.f;
    cparameter_v1::set_param_value(v, from_host);
}

cparameter_integral_v1::cparameter_integral_v1(std::weak_ptr<icomponent_v1> owner, std::string parameter_name, int min,
                                               int max, int default_value)
    : cparameter_v1(std::move(owner), std::move(parameter_name), param_integral) {
    current.default_value.i = default_value;
    current.value.i = default_value;
    current.min.i = min;
    current.max.i = max;
    clamp_into(current.value.i, min, max);
    previous = current;
}

int cparameter_integral_v1::get_value() {
    return current.value.i;
}

void cparameter_integral_v1::set_value(int x, bool from_host) {
    param_value v = get_param_value();
    v.value.i = x;
    cparameter_v1::set_param_value(v, from_host);
}

float cparameter_integral_v1::get_value_normalized() {
    // Example: with range -5..5 and value 0, this returns 0.5.
    return float(current.value.i - current.min.i) / float(current.max.i - current.min.i);
}

void cparameter_integral_v1::set_value_normalized(float n, bool from_host) {
    param_value v = get_param_value();
    // The cast below truncates toward zero, e.g. n 0.57 over range 0..10 gives 5.7 and then 5.
    const float x = float(v.max.i - v.min.i) * n + float(v.min.i);
    // An out-of-range float has no int; the nearest bound is what clamping would give.
    if (!(x == x)) return;
    // These bounds are written as floats because 2147483647 has no exact float value; the literal
    // rounds to 2^31.
    if (x >= 2147483647.0f)
        v.value.i = INT32_MAX;
    else if (x <= -2147483648.0f)
        v.value.i = INT32_MIN;
    else
        v.value.i = static_cast<int32_t>(x);
    cparameter_v1::set_param_value(v, from_host);
}

cparameter_boolean_v1::cparameter_boolean_v1(std::weak_ptr<icomponent_v1> owner, std::string parameter_name,
                                             bool default_value)
    : cparameter_v1(std::move(owner), std::move(parameter_name), param_boolean) {
    // Stored as byte 0 or 1, the form set_param_value also keeps.
    current.default_value.b = default_value ? 1 : 0;
    current.value.b = default_value ? 1 : 0;
    previous = current;
}

bool cparameter_boolean_v1::get_value() {
    return current.value.b != 0;
}

void cparameter_boolean_v1::set_value(bool x, bool from_host) {
    param_value v = get_param_value();
    v.value.b = x ? 1 : 0;
    cparameter_v1::set_param_value(v, from_host);
}

float cparameter_boolean_v1::get_value_normalized() {
    return current.value.b ? 1.0f : 0.0f;
}

void cparameter_boolean_v1::set_value_normalized(float n, bool from_host) {
    // The test is strictly greater than 0.5, so exactly 0.5 gives false.
    set_value(n > 0.5f, from_host);
}

cparameter_color_v1::cparameter_color_v1(std::weak_ptr<icomponent_v1> owner, std::string parameter_name,
                                         param_argb default_value)
    : cparameter_v1(std::move(owner), std::move(parameter_name), param_color) {
    // The default colour is not checked, so a channel outside 0..1 is stored as given.
    current.default_value.argb = default_value;
    current.value.argb = default_value;
    previous = current;
}

param_argb cparameter_color_v1::get_value() {
    return current.value.argb;
}

void cparameter_color_v1::set_value(param_argb x, bool from_host) {
    param_value v = get_param_value();
    v.value.argb = x;
    cparameter_v1::set_param_value(v, from_host);
}

}  // namespace kv1
