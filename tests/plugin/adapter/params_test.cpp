// Registration of the parameters and the copies of values between the host's
// definitions and the component.
#include "adapter_support.h"

#include <gtest/gtest.h>

#include <cstring>

using adapter_test::host_fixture;
using fxhost::host_kind;

namespace {

// Reads the component's current value for the parameter of that name.
kv1::param_value value_of(kv1::icomponent_v1& c, const std::string& name) {
    return c.get_parameter(name)->get_param_value();
}

// The definition the host keeps for a parameter name.
const PF_ParamDef& def_of(host_fixture& f, fxhost::instance& inst, const std::string& name) {
    // The host's list keeps index 0 for its input layer, so any component parameter must be found
    // at 1 or above.
    const int k = f.host.param_index(inst, name);
    EXPECT_GT(k, 0) << name;
    // A failed lookup has already been reported by the EXPECT above; falling back to element 0
    // keeps the returned reference valid.
    return inst.params[size_t(k > 0 ? k : 0)];
}

}  // namespace

// 53 host definitions: the input layer at 0 followed by the 52 component parameters at i + 1.
TEST(AdapterParams, TheFiftyTwoDefinitions) {
    host_fixture f;
    const fxhost::command_result r = f.host.params_setup();
    ASSERT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.out.num_params, 53);
    fxhost::instance& inst = f.host.add_instance();
    ASSERT_EQ(inst.params.size(), 53u);
    const std::vector<std::string> names = kv1_test::effect_parameter_names();
    struct expected {
        const char* prefix;
        PF_ParamType type;
        PF_ParamUIFlags ui;
    };
    // The first prefix that matches decides the row, so the order matters: "Global Bypass" and
    // "Global Contrast x8" must come before the bare "Global", which would match them too.
    const expected table[] = {
        {"Enabled ", PF_Param_CHECKBOX, 0},
        {"Mask ", PF_Param_CHECKBOX, PF_PUI_NO_ECW_UI},
        {"Source Color ", PF_Param_COLOR, 0},
        {"Target Color ", PF_Param_COLOR, 0},
        {"Auto Radius ", PF_Param_CHECKBOX, 0},
        {"Radius ", PF_Param_FLOAT_SLIDER, 0},
        {"Fall Off ", PF_Param_POPUP, 0},
        {"Global Bypass", PF_Param_CHECKBOX, PF_PUI_NO_ECW_UI},
        {"Protect Skin Tones", PF_Param_FLOAT_SLIDER, 0},
        {"Global Contrast x8", PF_Param_CHECKBOX, 0},
        {"Global", PF_Param_FLOAT_SLIDER, 0},
        {"Boost Skin Tones", PF_Param_FLOAT_SLIDER, 0},
        {"Skin Tone Hue", PF_Param_FLOAT_SLIDER, 0},
    };
    for (size_t i = 0; i < names.size(); ++i) {
        const PF_ParamDef& d = inst.params[i + 1];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(names[i], d.name);
        // The definition's id is the component index (0-based), one less than its place in the
        // host list.
        EXPECT_EQ(d.uu.id, A_long(i));
        EXPECT_EQ(d.flags, PF_ParamFlag_SUPERVISE);
        const expected* e = nullptr;
        for (const expected& t : table)
            if (names[i].rfind(t.prefix, 0) == 0 && !e) e = &t;
        // " x8" switches are checkboxes whatever their prefix.
        const bool x8 = names[i].size() > 3 && names[i].compare(names[i].size() - 3, 3, " x8") == 0;
        ASSERT_TRUE(e);
        EXPECT_EQ(d.param_type, x8 ? PF_Param_CHECKBOX : e->type);
        EXPECT_EQ(d.ui_flags, e->ui);
        switch (d.param_type) {
            case PF_Param_CHECKBOX:
                // Every checkbox carries the label "On".
                EXPECT_STREQ(d.u.bd.u.nameptr, "On");
                break;
            case PF_Param_COLOR:
                // Colours start mid-grey (127 per channel, opaque), and the current value equals
                // the default.
                EXPECT_EQ(d.u.cd.value.alpha, 255);
                EXPECT_EQ(d.u.cd.value.red, 127);
                EXPECT_EQ(d.u.cd.value.green, 127);
                EXPECT_EQ(d.u.cd.value.blue, 127);
                EXPECT_EQ(std::memcmp(&d.u.cd.value, &d.u.cd.dephault, sizeof(PF_Pixel)), 0);
                break;
            case PF_Param_FLOAT_SLIDER:
                EXPECT_EQ(d.u.fs_d.precision, 1);  // every range spans 100 or more
                EXPECT_FLOAT_EQ(d.u.fs_d.curve_tolerance, 0.05f);
                // The allowed range and the slider's range are the same, so typing cannot exceed
                // what the slider shows.
                EXPECT_EQ(d.u.fs_d.valid_min, d.u.fs_d.slider_min);
                EXPECT_EQ(d.u.fs_d.valid_max, d.u.fs_d.slider_max);
                break;
            case PF_Param_POPUP:
                // Popups here have three entries, counted from 1, and start on the first.
                EXPECT_EQ(d.u.pd.num_choices, 3);
                EXPECT_EQ(d.u.pd.dephault, 1);
                EXPECT_EQ(d.u.pd.value, 1);
                break;
            default:
                break;
        }
    }
    EXPECT_DOUBLE_EQ(def_of(f, inst, "Radius 0").u.fs_d.value, 73.0);
    EXPECT_EQ(def_of(f, inst, "Radius 0").u.fs_d.valid_max, 256.0f);
    // In After Effects there is one options button, "Open GUI", and one custom interface
    // registration.
    EXPECT_EQ(f.host.options_button_names(), std::vector<std::string>{"Open GUI"});
    EXPECT_EQ(f.host.custom_ui_registrations(), 1);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterParams, PopupSliderAndPrecisionByRange) {
    host_fixture f;
    // The mapping parameters must be switched on before setup and before the instance is made, so
    // that both see the four extra parameters (57 rather than 53).
    adapter_test::seam().mapping_parameters = true;
    const fxhost::command_result r = f.host.params_setup();
    ASSERT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.out.num_params, 57);
    fxhost::instance& inst = f.host.add_instance();
    // Sixteen values become a 0..15 integer slider, while the fifteen values of "Fifteen" become a
    // popup labelled "0".."14" whose 1-based default 4 is the label "3".
    EXPECT_EQ(def_of(f, inst, "Sixteen").param_type, PF_Param_SLIDER);
    EXPECT_EQ(def_of(f, inst, "Sixteen").u.sd.valid_max, 15);
    EXPECT_EQ(def_of(f, inst, "Sixteen").u.sd.value, 3);
    const PF_ParamDef& fifteen = def_of(f, inst, "Fifteen");
    EXPECT_EQ(fifteen.param_type, PF_Param_POPUP);
    EXPECT_EQ(fifteen.u.pd.num_choices, 15);
    EXPECT_EQ(fifteen.u.pd.dephault, 4);
    EXPECT_STREQ(fifteen.u.pd.u.namesptr, "0|1|2|3|4|5|6|7|8|9|10|11|12|13|14");
    // "Narrow" gets two decimals and "Wide" one, precision being chosen from the width of the
    // range.
    EXPECT_EQ(def_of(f, inst, "Narrow").u.fs_d.precision, 2);
    EXPECT_EQ(def_of(f, inst, "Wide").u.fs_d.precision, 1);
}

// Premiere gets neither the options button nor the custom interface, and setup still succeeds.
TEST(AdapterParams, PremiereGetsNoOptionsButtonAndNoCustomInterface) {
    host_fixture f(host_kind::premiere);
    EXPECT_EQ(f.host.params_setup().err, PF_Err_NONE);
    EXPECT_TRUE(f.host.options_button_names().empty());
    EXPECT_EQ(f.host.custom_ui_registrations(), 0);
}

// A refused Effect UI suite costs only the custom interface: all 53 definitions are still made,
// the error is returned as PF_Err_NONE and a message is shown instead.
TEST(AdapterParams, MissingEffectInterfaceSuiteIsShownAndSetupGoesOn) {
    host_fixture f;
    f.host.refuse_suite(kPFEffectUISuite);
    const fxhost::command_result r = f.host.params_setup();
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_EQ(r.out.num_params, 53);
    EXPECT_TRUE(r.out.out_flags & PF_OutFlag_DISPLAY_ERROR_MESSAGE);
    EXPECT_STREQ(r.out.return_msg, "Couldn't load Effect UI suite.");
    f.host.clear_faults();
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterParams, AddParamFailingStopsAtOnce) {
    // Failing the first, a middle and the last of the 52 add_param calls: setup returns that
    // error, reports no parameters, makes no further calls and registers no custom interface.
    for (int k : {1, 7, 52}) {
        SCOPED_TRACE(k);
        host_fixture f;
        f.host.inject("add_param", PF_Err_INVALID_INDEX, k);
        const fxhost::command_result r = f.host.params_setup();
        EXPECT_EQ(r.err, PF_Err_INVALID_INDEX);
        EXPECT_EQ(r.out.num_params, 0);
        EXPECT_EQ(f.host.calls("add_param"), k);
        EXPECT_EQ(f.host.custom_ui_registrations(), 0);
        f.host.clear_faults();
        EXPECT_EQ(f.books(), std::vector<std::string>{});
    }
}

TEST(AdapterParams, UserChangeCopiesEachTypeIntoTheComponent) {
    host_fixture f;
    adapter_test::seam().mapping_parameters = true;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    ASSERT_TRUE(c);
    // Changes one host definition through the named index, as a user change of that parameter.
    auto set = [&](const char* name, const std::function<void(PF_ParamDef&)>& change) {
        EXPECT_EQ(f.host.set_value(inst, f.host.param_index(inst, name), change), PF_Err_NONE) << name;
    };
    set("Fall Off 2", [](PF_ParamDef& d) { d.u.pd.value = 2; });
    // Fall Off popup entry 2 arrives as 2, while entry 1 of "Fifteen", whose first label is "0",
    // arrives as 0.
    EXPECT_EQ(value_of(*c, "Fall Off 2").value.i, 2);
    set("Fifteen", [](PF_ParamDef& d) { d.u.pd.value = 1; });
    EXPECT_EQ(value_of(*c, "Fifteen").value.i, 0);
    set("Sixteen", [](PF_ParamDef& d) { d.u.sd.value = 12; });
    EXPECT_EQ(value_of(*c, "Sixteen").value.i, 12);
    set("Global Contrast", [](PF_ParamDef& d) { d.u.fs_d.value = -12.25; });
    EXPECT_EQ(value_of(*c, "Global Contrast").value.f, -12.25f);
    set("Enabled 3", [](PF_ParamDef& d) { d.u.bd.value = 0; });
    EXPECT_EQ(value_of(*c, "Enabled 3").value.b, 0);
    set("Target Color 1", [](PF_ParamDef& d) { d.u.cd.value = PF_Pixel{255, 51, 0, 255}; });
    const kv1::param_argb t = value_of(*c, "Target Color 1").value.argb;
    EXPECT_EQ(t.alpha, 1.0f);
    EXPECT_EQ(t.red, 51 / 255.0f);
    EXPECT_EQ(t.green, 0.0f);
    EXPECT_EQ(t.blue, 1.0f);
    // None of these changed a value inside the plug-in: nothing goes back.
    EXPECT_TRUE(f.host.stream_writes().empty());
}

// Five changes made inside the plug-in to four parameters are written to the host on the next user
// change, one write per parameter, in ascending host index, Global Contrast with its last value
// 30.5, not 10.
TEST(AdapterParams, ChangedValuesAreWrittenOnceEachAscendingWithTheLastValue) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    auto contrast =
        std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(c->get_parameter(std::string("Global Contrast")));
    auto fall_off = std::dynamic_pointer_cast<kv1::cparameter_integral_v1>(c->get_parameter(std::string("Fall Off 0")));
    auto target = std::dynamic_pointer_cast<kv1::cparameter_color_v1>(c->get_parameter(std::string("Target Color 0")));
    auto enabled = std::dynamic_pointer_cast<kv1::cparameter_boolean_v1>(c->get_parameter(std::string("Enabled 0")));
    contrast->set_value(10.0f, false);
    fall_off->set_value(3, false);
    contrast->set_value(30.5f, false);
    target->set_value(kv1::param_argb{1.0f, 0.2f, 0.4f, 0.6f}, false);
    enabled->set_value(false, false);
    // A user change of another parameter writes the plug-in's changes back.
    EXPECT_EQ(f.host.set_value(inst, f.host.param_index(inst, "Radius 5"), [](PF_ParamDef& d) { d.u.fs_d.value = 80; }),
              PF_Err_NONE);
    const auto writes = f.host.stream_writes();
    ASSERT_EQ(writes.size(), 4u);
    const int k_enabled = f.host.param_index(inst, "Enabled 0");
    const int k_target = f.host.param_index(inst, "Target Color 0");
    const int k_fall = f.host.param_index(inst, "Fall Off 0");
    const int k_contrast = f.host.param_index(inst, "Global Contrast");
    EXPECT_EQ(writes[0].index, k_enabled);
    EXPECT_EQ(writes[0].value.one_d, 0.0);
    EXPECT_EQ(writes[1].index, k_target);
    // Colour writes carry each channel as a double, widened from the float that was set.
    EXPECT_EQ(writes[1].value.color.redF, double(0.2f));
    EXPECT_EQ(writes[1].value.color.blueF, double(0.6f));
    EXPECT_EQ(writes[2].index, k_fall);
    EXPECT_EQ(writes[2].value.one_d, 3.0);
    EXPECT_EQ(writes[3].index, k_contrast);
    EXPECT_EQ(writes[3].value.one_d, 30.5);
    // The command's own definitions follow, flagged as changed.
    EXPECT_EQ(inst.params[size_t(k_contrast)].u.fs_d.value, 30.5);
    EXPECT_EQ(inst.params[size_t(k_contrast)].uu.change_flags, PF_ChangeFlag_CHANGED_VALUE);
    EXPECT_EQ(inst.params[size_t(k_fall)].u.pd.value, 3);
    // The 8-bit definition holds 0.2 * 255 cast to uint8_t, i.e. 51.
    EXPECT_EQ(inst.params[size_t(k_target)].u.cd.value.red, uint8_t(0.2f * 255.0f));
    EXPECT_EQ(inst.params[size_t(k_enabled)].u.bd.value, 0);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

// A checkbox's written stream value when on may be any whole number from 1 to 256, not only 1; off
// is always 0. The definition itself holds exactly 1 or 0.
TEST(AdapterParams, CheckboxStreamValues) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    auto x8 = std::dynamic_pointer_cast<kv1::cparameter_boolean_v1>(c->get_parameter(std::string("Global Chroma x8")));
    const int k = f.host.param_index(inst, "Global Chroma x8");
    // A user change of parameter 1 triggers the write-back of the plug-in side changes.
    PF_UserChangedParamExtra extra{1};
    for (int round = 0; round < 20; ++round) {
        x8->set_value(true, false);
        f.host.send(PF_Cmd_USER_CHANGED_PARAM, &inst, &extra);
        const double on = f.host.stream_writes().back().value.one_d;
        EXPECT_GE(on, 1.0);
        EXPECT_LE(on, 256.0);
        EXPECT_EQ(on, double(int(on)));
        EXPECT_EQ(inst.params[size_t(k)].u.bd.value, 1);
        x8->set_value(false, false);
        f.host.send(PF_Cmd_USER_CHANGED_PARAM, &inst, &extra);
        EXPECT_EQ(f.host.stream_writes().back().value.one_d, 0.0);
        EXPECT_EQ(inst.params[size_t(k)].u.bd.value, 0);
    }
}

// Three changed values are written in turn; the second and third writes fail with different
// errors, yet all three calls are made, the first error is returned, and only the first write
// lands.
TEST(AdapterParams, FailedWriteMidWayReturnsTheFirstErrorAndWritesTheRest) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    for (const char* name : {"Global Contrast", "Global Chroma", "Global Luminance"})
        std::dynamic_pointer_cast<kv1::cparameter_continuous_v1>(c->get_parameter(std::string(name)))
            ->set_value(5.0f, false);
    f.host.inject("AEGP_SetStreamValue", PF_Err_INVALID_INDEX, 2);
    f.host.inject("AEGP_SetStreamValue", PF_Err_UNRECOGNIZED_PARAM_TYPE, 3);
    PF_InData in = f.host.make_in_data(&inst);
    auto params = f.param_list(inst);
    PF_OutData out{};
    EXPECT_EQ(SynchronizeHostParameters(&in, &out, params.data()), PF_Err_INVALID_INDEX);
    EXPECT_EQ(f.host.calls("AEGP_SetStreamValue"), 3);
    EXPECT_EQ(f.host.stream_writes().size(), 1u);
    // The definitions follow in every case.
    for (const char* name : {"Global Contrast", "Global Chroma", "Global Luminance"})
        EXPECT_EQ(def_of(f, inst, name).u.fs_d.value, 5.0) << name;
    f.host.clear_faults();
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

// With nothing changed the synchronization looks up no stream at all.
TEST(AdapterParams, NothingChangedWritesNothing) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    PF_InData in = f.host.make_in_data(&inst);
    auto params = f.param_list(inst);
    PF_OutData out{};
    EXPECT_EQ(SynchronizeHostParameters(&in, &out, params.data()), PF_Err_NONE);
    EXPECT_TRUE(f.host.stream_writes().empty());
    EXPECT_EQ(f.host.calls("AEGP_GetNewEffectStreamByIndex"), 0);
}

TEST(AdapterParams, BadIndicesAreIgnored) {
    host_fixture f;
    fxhost::instance& inst = f.host.add_instance();
    auto c = f.component_of(inst);
    // The snapshot is taken before the host definitions change; those changes reach the component
    // only through a command that copies them.
    const std::vector<uint8_t> state = c->get_state();
    for (auto& d : inst.params)
        if (d.param_type == PF_Param_FLOAT_SLIDER) d.u.fs_d.value = 42;
    // Index 0 (the input layer), a negative index, one past the last (53) and a far one must each
    // be ignored without error and without touching the component.
    for (PF_ParamIndex index : {0, -1, 53, 1000}) {
        SCOPED_TRACE(index);
        PF_UserChangedParamExtra extra{index};
        EXPECT_EQ(f.host.send(PF_Cmd_USER_CHANGED_PARAM, &inst, &extra).err, PF_Err_NONE);
        EXPECT_EQ(c->get_state(), state);
    }
    // A host list shorter than the component's: frame setup copies what is there.
    PF_InData in = f.host.make_in_data(&inst);
    // Only host indices below 10 are copied: Radius 0 lies inside that range and takes 42, Radius
    // 2 lies beyond it and keeps its default 73.
    in.num_params = 10;
    auto params = f.param_list(inst);
    PF_OutData out{};
    EXPECT_EQ(f.send_raw(PF_Cmd_FRAME_SETUP, in, params, &out), PF_Err_NONE);
    EXPECT_EQ(value_of(*c, "Radius 0").value.f, 42.0f);
    EXPECT_EQ(value_of(*c, "Radius 2").value.f, 73.0f);
    EXPECT_EQ(f.books(), std::vector<std::string>{});
}

TEST(AdapterParams, UpdateParamsUiHidesDisabledParameters) {
    for (host_kind kind : {host_kind::after_effects, host_kind::premiere}) {
        SCOPED_TRACE(int(kind));
        host_fixture f(kind);
        fxhost::instance& inst = f.host.add_instance();
        auto c = f.component_of(inst);
        {
            // The component is changed under the same mutex the adapter uses, so no command sees a
            // half-made change.
            std::lock_guard<std::mutex> lock(kv1::aex::component_mutex);
            c->get_parameter(4)->set_enabled(false);
            c->get_parameter(51)->set_enabled(false);
        }
        // Disabling component parameters 4 and 51 must hide host indices 5 and 52 and ask for a
        // refresh.
        const fxhost::command_result r = f.host.send(PF_Cmd_UPDATE_PARAMS_UI, &inst);
        EXPECT_EQ(r.err, PF_Err_NONE);
        EXPECT_TRUE(r.out.out_flags & PF_OutFlag_REFRESH_UI);
        if (kind == host_kind::after_effects) {
            // After Effects gets one HIDDEN dynamic-flag write per parameter, set only for the two
            // disabled ones and cleared for all others.
            const auto flags = f.host.dynamic_flag_writes();
            ASSERT_EQ(flags.size(), 52u);
            for (size_t i = 0; i < flags.size(); ++i) {
                EXPECT_EQ(flags[i].index, PF_ParamIndex(i + 1));
                EXPECT_EQ(flags[i].flag, AEGP_DynStreamFlag_HIDDEN);
                EXPECT_EQ(flags[i].set, i == 4 || i == 51) << i;
            }
        } else {
            // Premiere gets one ui-flag update per parameter instead, with PF_PUI_INVISIBLE only
            // on the disabled ones.
            const auto updates = f.host.param_ui_updates();
            ASSERT_EQ(updates.size(), 52u);
            for (size_t i = 0; i < updates.size(); ++i) {
                EXPECT_EQ(updates[i].index, PF_ParamIndex(i + 1));
                EXPECT_EQ((updates[i].ui_flags & PF_PUI_INVISIBLE) != 0, i == 4 || i == 51) << i;
            }
            // Shown again, the flag goes.
            {
                std::lock_guard<std::mutex> lock(kv1::aex::component_mutex);
                // Re-enabling parameter 4 must clear the flag at host index 5 while index 52 stays
                // hidden.
                c->get_parameter(4)->set_enabled(true);
            }
            f.host.send(PF_Cmd_UPDATE_PARAMS_UI, &inst);
            EXPECT_EQ(inst.params[5].ui_flags & PF_PUI_INVISIBLE, 0);
            EXPECT_NE(inst.params[52].ui_flags & PF_PUI_INVISIBLE, 0);
        }
        EXPECT_EQ(f.books(), std::vector<std::string>{});
    }
}

// Without an instance nothing can be hidden, but the command still succeeds and asks for a
// refresh.
TEST(AdapterParams, UpdateParamsUiRefreshesEvenWithoutAnInstance) {
    host_fixture f;
    f.host.params_setup();
    const fxhost::command_result r = f.host.send(PF_Cmd_UPDATE_PARAMS_UI, nullptr);
    EXPECT_EQ(r.err, PF_Err_NONE);
    EXPECT_TRUE(r.out.out_flags & PF_OutFlag_REFRESH_UI);
}
