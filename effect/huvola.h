#pragma once
// The cone effect: 52 parameters, the LUT built from them on every frame
// setup, and the per-pixel lookup in it.

#include "cone_fill.h"
#include "kv_source/kv1_aex_render.h"
#include "kv_source/kv1_component.h"
#include "kv_source/kv1_parameter.h"
#include "lut17.h"

#include <memory>

namespace kv1 {

class huvola_ui;

// Hands out the effect's LUT for export and presets.
class lut_exporter : public iobject {
public:
    static const uid ifc_id;
    virtual bool get_lut(lut_argb_variable* out) = 0;
};

// About a megabyte of tables: always made with new and owned by a shared_ptr.
class huvola : public ccomponent_v1, public lut_exporter, public pixel_routines {
public:
    huvola();
    ~huvola() override;

    bool query_interface(const std::string& name, iobject** out) override;
    std::shared_ptr<iview_v1> create_view() override;
    void init_component() override;
    bool set_state(std::vector<uint8_t>& state, bool from_host) override;
    void notify(event e) override;
    void lookup_color(int x, int y, const param_argb& in, param_argb& out) override;
    bool get_lut(lut_argb_variable* out) override;
    PF_IteratePixel8Func pixel8() const override;
    PF_IteratePixel16Func pixel16() const override;

    void update_autoradius();

    const lut17& current_lut() const { return lut; }

private:
    struct point_parameters {
        std::shared_ptr<cparameter_boolean_v1> enabled;
        std::shared_ptr<cparameter_boolean_v1> mask;
        std::shared_ptr<cparameter_color_v1> source;
        std::shared_ptr<cparameter_color_v1> target;
        std::shared_ptr<cparameter_boolean_v1> auto_radius;
        std::shared_ptr<cparameter_continuous_v1> radius;
        std::shared_ptr<cparameter_integral_v1> fall_off;
    };

    void rebuild();
    void follow_points(uid changed);
    std::shared_ptr<huvola_ui> open_view();

    point_parameters points[6];
    std::shared_ptr<cparameter_boolean_v1> bypass;
    std::shared_ptr<cparameter_continuous_v1> protect_skin_tones;
    std::shared_ptr<cparameter_continuous_v1> boost_skin_tones;
    std::shared_ptr<cparameter_continuous_v1> global_contrast;
    std::shared_ptr<cparameter_boolean_v1> global_contrast_x8;
    std::shared_ptr<cparameter_continuous_v1> global_chroma;
    std::shared_ptr<cparameter_boolean_v1> global_chroma_x8;
    std::shared_ptr<cparameter_continuous_v1> global_luminance;
    std::shared_ptr<cparameter_boolean_v1> global_luminance_x8;
    std::shared_ptr<cparameter_continuous_v1> skin_tone_hue;

    lut17 lut;
    falloff_tables falloff;
    lut17 skintone_lut_sonnenbrand;
    lut17 skintone_lut_gelbsucht;
};

// The adapter's seam: a new effect component.
std::shared_ptr<icomponent_v1> make_effect_component();

}  // namespace kv1

// For hosts that load components directly; the caller owns the result.
// Null when the component cannot be made.
extern "C" __attribute__((visibility("default"))) kv1::icomponent_v1* create_ccomponent();
