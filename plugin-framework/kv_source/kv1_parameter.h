#pragma once
// Named, typed parameters that report every accepted change.

#include "kv_source/kv1_interfaces.h"

namespace kv1 {

class cparameter_v1 : public iparameter_v1 {
public:
    static const uid ifc_id;

    cparameter_v1(std::weak_ptr<icomponent_v1> component, std::string name, param_type type);
    ~cparameter_v1() override = default;

    bool query_interface(const std::string& name, iobject** out) override;
    std::string get_name() override;
    uid get_uid() override;
    param_type get_type() override;
    void set_enabled(bool enabled) override;
    bool get_enabled() override;
    param_value get_param_value() override;
    // Takes only the value slot of v: the parameter keeps its own type,
    // default and range, so a stored record cannot replace them. Numbers are
    // clamped into the range; colours are never clamped: one with a channel
    // outside 0..1 is refused. A refused value (also a NaN number or a NaN
    // colour channel) leaves the old one and sends nothing.
    void set_param_value(param_value v, bool from_host) override;
    param_value get_previous_param_value() override;
    bool is_dirty() override;
    void reset_to_default() override;
    bool get_is_reset() override;
    bool get_is_default() override;
    bool get_string_from_value(param_value v, std::string& text, int precision) override;
    bool get_value_from_string(std::string text, param_value& v) override;
    uint32_t get_flags() override;

protected:
    std::weak_ptr<icomponent_v1> component;
    param_value current;
    param_value previous;
    std::string name;
    uid id;
    std::weak_ptr<ihost_v1> host;
    bool enabled = true;
    bool is_reset = true;
};

class cparameter_continuous_v1 : public cparameter_v1 {
public:
    cparameter_continuous_v1(std::weak_ptr<icomponent_v1> component, std::string name, float min, float max,
                             float default_value);
    virtual float get_value();
    virtual void set_value(float x, bool from_host);
    virtual float get_value_normalized();
    virtual void set_value_normalized(float n, bool from_host);
};

class cparameter_integral_v1 : public cparameter_v1 {
public:
    cparameter_integral_v1(std::weak_ptr<icomponent_v1> component, std::string name, int min, int max,
                           int default_value);
    virtual int get_value();
    virtual void set_value(int x, bool from_host);
    virtual float get_value_normalized();
    virtual void set_value_normalized(float n, bool from_host);
};

class cparameter_boolean_v1 : public cparameter_v1 {
public:
    cparameter_boolean_v1(std::weak_ptr<icomponent_v1> component, std::string name, bool default_value);
    virtual bool get_value();
    virtual void set_value(bool x, bool from_host);
    virtual float get_value_normalized();
    virtual void set_value_normalized(float n, bool from_host);
};

class cparameter_color_v1 : public cparameter_v1 {
public:
    cparameter_color_v1(std::weak_ptr<icomponent_v1> component, std::string name, param_argb default_value);
    virtual param_argb get_value();
    virtual void set_value(param_argb x, bool from_host);
};

}  // namespace kv1
