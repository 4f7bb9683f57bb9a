#pragma once
// The effect's own parameter classes: hidden toggles and the fall-off menu.

#include "kv_source/kv1_parameter.h"

namespace kv1 {

// A point's Mask toggle: edited only in the editor, so the host shows none.
class huvola_hidden_boolean_param : public cparameter_boolean_v1 {
public:
    huvola_hidden_boolean_param(std::weak_ptr<icomponent_v1> component, std::string name, bool default_value);
    uint32_t get_flags() override;
};

// "Global Bypass": hidden and the component's bypass switch.
class huvola_bypass_parameter : public huvola_hidden_boolean_param {
public:
    using huvola_hidden_boolean_param::huvola_hidden_boolean_param;
    uint32_t get_flags() override;
};

// Fall Off 1..3, shown as "Smooth", "Steep", "Strong".
class huvola_mask_parameter : public cparameter_integral_v1 {
public:
    huvola_mask_parameter(std::weak_ptr<icomponent_v1> component, std::string name);
    bool get_string_from_value(param_value value, std::string& text, int precision) override;
};

}  // namespace kv1
