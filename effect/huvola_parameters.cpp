/*
 * Implements the effect's own parameter classes: the hidden toggle and the bypass differ from
 * their bases only in the flag word they report, and the fall-off menu is an integral 1..3
 * parameter shown by name.
 */
#include "huvola_parameters.h"

namespace kv1 {

huvola_hidden_boolean_param::huvola_hidden_boolean_param(std::weak_ptr<icomponent_v1> component, std::string name,
                                                         bool default_value)
    : cparameter_boolean_v1(std::move(component), std::move(name), default_value) {}

uint32_t huvola_hidden_boolean_param::get_flags() {
    return 1;
}

uint32_t huvola_bypass_parameter::get_flags() {
    return 3;
}

huvola_mask_parameter::huvola_mask_parameter(std::weak_ptr<icomponent_v1> component, std::string name)
    : cparameter_integral_v1(std::move(component), std::move(name), 1, 3, 1) {}

// The base formats the value first, and its refusal stands; the name is then chosen by the offset
// from the minimum, e.g. value 2 with minimum 1 gives offset 1, "Steep".
bool huvola_mask_parameter::get_string_from_value(param_value value, std::string& text, int) {
    if (!cparameter_integral_v1::get_string_from_value(value, text, 2)) return false;
    static const char* const names[] = {"Smooth", "Steep", "Strong"};
    const int64_t offset = int64_t(value.value.i) - current.min.i;
    if (offset < 0 || offset > 2) return false;
    text = names[offset];
    return true;
}

}  // namespace kv1
