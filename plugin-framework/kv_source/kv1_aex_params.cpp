// Registration of the component's parameters with the host, and the copies
// of values between the host's parameters and the component's.
#include "kv_source/kv1_aex.h"
#include "kv_source/kv1_aex_host.h"
#include "kv_source/kv1_parameter.h"

#include <cmath>
#include <cstring>
#include <random>

using namespace kv1;

namespace {

// A definition of the host's parameter list at `index`, or null when the
// index lies outside it (the input layer at 0 is never a parameter).
PF_ParamDef* definition_at(PF_InData* in_data, PF_ParamDef* params[], A_long index) {
    // Index 0 of the host's list is the input layer, so valid parameter indices run from 1 up to
    // num_params - 1; a null list gives null for every index.
    if (!params || index < 1 || index >= in_data->num_params) return nullptr;
    return params[index];
}

std::string name_of(const PF_ParamDef& def) {
    // The host's name field need not hold a terminator, so strnlen stops at the array's size and
    // the string never reads past the field.
    return std::string(def.name, strnlen(def.name, sizeof(def.name)));
}

uint8_t channel_byte(float v) {
    // Truncates and does not round: 0.5 becomes 127.5 and then 127, and 1.0 becomes 255.
    return uint8_t(int(v * 255.0f));
}

// Items of a popup: the parameter's text for each value, joined by "|"; a
// value without a text is named by its number, so the list always holds one
// item per choice.
std::string popup_items(iparameter_v1& p, const param_value& current) {
    std::string items;
    // The loop covers min through max inclusive, so min 0 and max 4 give five items.
    for (int32_t v = current.min.i; v <= current.max.i; ++v) {
        param_value pv = current;
        pv.value = param_slot();
        pv.value.i = v;
        std::string text;
        // The number stands in when the parameter has no text for a value or its text is empty, so
        // no item is ever blank.
        if (!p.get_string_from_value(pv, text, 2) || text.empty()) text = std::to_string(v);
        items += text;
        // The separator goes only between items, so the list has no trailing "|".
        if (v != current.max.i) items += "|";
    }
    return items;
}

// An effect reference or a stream of the host, given back however the
// command ends (a suite missing part-way throws).
struct effect_guard {
    AEGP_SuiteHandler& suites;
    AEGP_EffectRefH effect = nullptr;
    ~effect_guard() {
        if (!effect) return;
        // The suite lookup can throw, and a destructor must not let that escape, so the throw is
        // swallowed and the reference is left undisposed.
        try {
            const AEGP_EffectSuite1* es = suites.EffectSuite1();
            if (es->AEGP_DisposeEffect) es->AEGP_DisposeEffect(effect);
        } catch (...) {
        }
    }
};

struct stream_guard {
    AEGP_SuiteHandler& suites;
    AEGP_StreamRefH stream = nullptr;
    // Clears the handle after disposing, so the destructor that follows finds nothing left to
    // dispose, and returns the suite's error for the caller to keep.
    PF_Err dispose() {
        PF_Err err = PF_Err_NONE;
        if (stream) {
            const AEGP_StreamSuite9* ss = suites.StreamSuite9();
            if (ss->AEGP_DisposeStream) err = ss->AEGP_DisposeStream(stream);
        }
        stream = nullptr;
        return err;
    }
    ~stream_guard() {
        try {
            dispose();
        } catch (...) {
        }
    }
};

// The registered component of the command and its adapter host object
// (both kept alive by the caller's pointers); null when either is missing.
aex_host_interface* adapter_instance(AEGP_SuiteHandler& suites, PF_InData* in_data,
                                     std::shared_ptr<icomponent_v1>& component, std::shared_ptr<ihost_v1>& host) {
    component = aex::lookup_instance(suites, in_data);
    host = component ? component->get_host() : nullptr;
    // Null both when no component is registered and when its host is some other ihost_v1 than the
    // adapter.
    return dynamic_cast<aex_host_interface*>(host.get());
}

uint8_t checkbox_stream_value() {
    // Each thread seeds its own generator once, from random_device, and reuses it on later calls.
    thread_local std::minstd_rand generator{std::random_device{}()};
    return uint8_t(generator() & 0xFF);
}

}  // namespace

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[], PF_LayerDef*) {
    // A temporary instance, used only to read the parameter definitions.
    std::shared_ptr<icomponent_v1> component = aex::create_instance();
    if (!component) return PF_Err_OUT_OF_MEMORY;
    // terminate() runs on every return path, including the early return when add_param fails.
    struct terminate_at_end {
        icomponent_v1& c;
        ~terminate_at_end() { c.terminate(); }
    } at_end{*component};
    // Premiere Pro skips both the Effect UI suite and the custom UI registration below.
    const bool premiere = in_data->appl_id == PF_ApplId_PREMIERE;
    const int n = component->get_parameter_count();

    if (!premiere) {
        const SPBasicSuite* basic = in_data->pica_basicP;
        const void* suite = nullptr;
        // AcquireSuite answers 0 on success; the suite is released as soon as the button is named.
        if (basic && basic->AcquireSuite && basic->AcquireSuite(kPFEffectUISuite, 1, &suite) == 0 && suite) {
            const auto* ui = static_cast<const PF_EffectUISuite1*>(suite);
            if (ui->PF_SetOptionsButtonName) ui->PF_SetOptionsButtonName(in_data->effect_ref, "Open GUI");
            if (basic->ReleaseSuite) basic->ReleaseSuite(kPFEffectUISuite, 1);
        } else {
            if (suite && basic->ReleaseSuite)  // acquired with an error: still given back
                basic->ReleaseSuite(kPFEffectUISuite, 1);
            // Only the error message is set here; parameter registration still goes on.
            out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
            if (in_data->utils && in_data->utils->ansi.sprintf)
                in_data->utils->ansi.sprintf(out_data->return_msg, "%s", "Couldn't load Effect UI suite.");
        }
    }

    // Component parameter i becomes host parameter i + 1, because the input layer takes slot 0.
    for (int i = 0; i < n; ++i) {
        std::shared_ptr<iparameter_v1> p = component->get_parameter(i);
        if (!p) continue;
        const param_value v = p->get_param_value();
        PF_ParamDef def{};
        std::string items;
        def.uu.id = i;
        switch (p->get_type()) {
            case param_continuous:
                def.param_type = PF_Param_FLOAT_SLIDER;
                def.u.fs_d.value = v.default_value.f;
                def.u.fs_d.valid_min = def.u.fs_d.slider_min = v.min.f;
                def.u.fs_d.valid_max = def.u.fs_d.slider_max = v.max.f;
                def.u.fs_d.dephault = v.default_value.f;
                // Narrow ranges get two decimals: min 0 and max 1 give a span of 1, so precision
                // is 2; a span of 100 or more gets 1.
                def.u.fs_d.precision = v.max.f - v.min.f < 100.0f ? 2 : 1;
                def.u.fs_d.curve_tolerance = 0.05f;
                break;
            case param_integral:
                // Integers with at most 15 values become a popup; the span is taken in 64 bits so
                // that extreme ranges do not overflow.
                if (std::llabs(int64_t(v.max.i) - int64_t(v.min.i) + 1) <= 15) {
                    def.param_type = PF_Param_POPUP;
                    items = popup_items(*p, v);
                    def.u.pd.num_choices = A_short(v.max.i - v.min.i + 1);
                    // Popup items are 1-based: min 2, max 6 and default 4 give 5 choices, with the
                    // default on item 3.
                    def.u.pd.dephault = A_short(v.default_value.i - v.min.i + 1);
                    def.u.pd.value = def.u.pd.dephault;
                    // The pointer stays valid because items lives until this iteration ends, which
                    // is after add_param has run.
                    def.u.pd.u.namesptr = items.c_str();
                } else {
                    def.param_type = PF_Param_SLIDER;
                    def.u.sd.value = v.default_value.i;
                    def.u.sd.valid_min = def.u.sd.slider_min = v.min.i;
                    def.u.sd.valid_max = def.u.sd.slider_max = v.max.i;
                    def.u.sd.dephault = v.default_value.i;
                }
                break;
            case param_boolean:
                def.param_type = PF_Param_CHECKBOX;
                def.u.bd.value = def.u.bd.dephault = v.default_value.b ? 1 : 0;
                def.u.bd.u.nameptr = "On";
                break;
            case param_color: {
                const param_argb& c = v.default_value.argb;
                def.param_type = PF_Param_COLOR;
                def.u.cd.value = def.u.cd.dephault =
                    PF_Pixel{255, channel_byte(c.red), channel_byte(c.green), channel_byte(c.blue)};
                break;
            }
            default:
                // Types not listed here get no host parameter at all.
                continue;
        }
        // Supervision makes the host report user edits, which reach UserChangedParam.
        def.flags = PF_ParamFlag_SUPERVISE;
        // Bit 1 of the component's flags hides the parameter's control in the effect controls.
        def.ui_flags = (p->get_flags() & 1) ? PF_PUI_NO_ECW_UI : PF_PUI_NONE;
        const std::string name = aex::cut_text(p->get_name(), PF_MAX_EFFECT_PARAM_NAME_LEN);
        if (in_data->utils && in_data->utils->ansi.strcpy) in_data->utils->ansi.strcpy(def.name, name.c_str());
        // Index -1 appends the definition to the end of the list.
        const PF_Err err = in_data->inter.add_param ? in_data->inter.add_param(in_data->effect_ref, -1, &def)
                                                    : PF_Err_INVALID_CALLBACK;
        // The first failing add_param ends setup with its error; parameters added so far stay
        // registered.
        if (err != PF_Err_NONE) return err;
    }
    if (!premiere && in_data->inter.register_ui) {
        PF_CustomUIInfo ui{};
        ui.events = PF_CustomEFlag_COMP | PF_CustomEFlag_LAYER | PF_CustomEFlag_EFFECT;
        in_data->inter.register_ui(in_data->effect_ref, &ui);
    }
    // The count includes the input layer.
    out_data->num_params = n + 1;
    return PF_Err_NONE;
}

void kv1::aex::synchronize_component_parameter(icomponent_v1& component, const PF_ParamDef& def) {
    // The parameter is found by the uid of the host definition's name, not by its index, so the
    // two names must match.
    std::shared_ptr<iparameter_v1> p = component.get_parameter(uid(name_of(def)));
    if (!p) return;
    switch (def.param_type) {
        case PF_Param_SLIDER:
            if (auto* ip = dynamic_cast<cparameter_integral_v1*>(p.get())) ip->set_value(def.u.sd.value, true);
            break;
        case PF_Param_CHECKBOX:
            if (auto* bp = dynamic_cast<cparameter_boolean_v1*>(p.get())) bp->set_value(def.u.bd.value != 0, true);
            break;
        case PF_Param_COLOR:
            if (auto* cp = dynamic_cast<cparameter_color_v1*>(p.get())) {
                const PF_Pixel& c = def.u.cd.value;
                // Each byte becomes byte/255: 255 gives 1.0 and 127 gives about 0.498.
                cp->set_value(param_argb{c.alpha / 255.0f, c.red / 255.0f, c.green / 255.0f, c.blue / 255.0f}, true);
            }
            break;
        case PF_Param_POPUP:
            if (auto* ip = dynamic_cast<cparameter_integral_v1*>(p.get()))
                ip->set_value(int32_t(int64_t(def.u.pd.value) + ip->get_param_value().min.i - 1), true);
            break;
        case PF_Param_FLOAT_SLIDER:
            if (auto* fp = dynamic_cast<cparameter_continuous_v1*>(p.get()))
                fp->set_value(float(def.u.fs_d.value), true);
            break;
        default:
            break;
    }
}

PF_Err SynchronizeComponentParameter(PF_InData* in_data, PF_ParamDef* def) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    std::shared_ptr<icomponent_v1> component = aex::lookup_instance(suites, in_data);
    // A missing instance is reported as an error even when def is null.
    if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    if (def) {
        // Held so that a frame's render or setup never sees the parameter half-updated.
        std::lock_guard<std::mutex> lock(aex::component_mutex);
        aex::synchronize_component_parameter(*component, *def);
    }
    return PF_Err_NONE;
}

PF_Err SynchronizeHostParameters(PF_InData* in_data, PF_OutData*, PF_ParamDef* params[]) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    std::shared_ptr<icomponent_v1> component;
    std::shared_ptr<ihost_v1> host_object;
    aex_host_interface* host = adapter_instance(suites, in_data, component, host_object);
    // A host that is not the adapter has no dirty list, so there is nothing to push back.
    if (!host) return PF_Err_NONE;

    const AEGP_PFInterfaceSuite1* pfi = suites.PFInterfaceSuite1();
    effect_guard effect{suites};
    AEGP_EffectRefH got = nullptr;
    // Without an effect reference no streams are opened; the definitions in params are still
    // updated below.
    const bool streams = pfi->AEGP_GetNewEffectForEffect &&
                         pfi->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &got) == PF_Err_NONE && got;
    if (streams) effect.effect = got;
    PF_Err result = PF_Err_NONE;
    // Drains the dirty set from the smallest index up until pop_dirty_param answers -1; component
    // index i maps to host index i + 1.
    for (int i = host->pop_dirty_param(); i != -1; i = host->pop_dirty_param()) {
        PF_ParamDef* def = definition_at(in_data, params, i + 1);
        if (!def) continue;
        param_value v;
        {
            // The mutex guards only the read of the value and is released before any suite call.
            std::lock_guard<std::mutex> lock(aex::component_mutex);
            std::shared_ptr<iparameter_v1> p = component->get_parameter(i);
            if (!p) continue;
            v = p->get_param_value();
        }
        stream_guard guard{suites};
        AEGP_StreamRefH stream = nullptr;
        const AEGP_StreamSuite9* ss = streams ? suites.StreamSuite9() : nullptr;
        // A missing function or a failed lookup leaves stream null, so only the definition is
        // written.
        if (ss && (!ss->AEGP_GetNewEffectStreamByIndex ||
                   ss->AEGP_GetNewEffectStreamByIndex(0, effect.effect, i + 1, &stream) != PF_Err_NONE))
            stream = nullptr;
        guard.stream = stream;

        bool differs = false;
        bool write_stream = true;
        AEGP_StreamValue2 sv{};
        sv.streamH = stream;
        switch (def->param_type) {
            case PF_Param_SLIDER:
                if ((differs = v.value.i != def->u.sd.value)) {
                    sv.val.one_d = double(v.value.i);
                    def->u.sd.value = v.value.i;
                }
                break;
            case PF_Param_POPUP: {
                // The same 1-based mapping as in registration: value 5 with min 3 is item 3.
                const int64_t item = int64_t(v.value.i) - v.min.i + 1;
                if ((differs = item != def->u.pd.value)) {
                    sv.val.one_d = double(item);
                    def->u.pd.value = A_long(item);
                }
                break;
            }
            case PF_Param_CHECKBOX: {
                const bool on = v.value.b != 0;
                if ((differs = on != (def->u.bd.value != 0))) {
                    // When on, the stream gets a nonzero value from 1 to 256; when off, it gets 0.
                    sv.val.one_d = on ? double(checkbox_stream_value()) + 1.0 : 0.0;
                    def->u.bd.value = on ? 1 : 0;
                }
                break;
            }
            case PF_Param_FLOAT_SLIDER: {
                const double x = double(v.value.f);
                // Written with ! and == so that a NaN value always counts as changed.
                if ((differs = !(x == def->u.fs_d.value))) {
                    sv.val.one_d = x;
                    def->u.fs_d.value = x;
                }
                break;
            }
            case PF_Param_COLOR: {
                const param_argb& c = v.value.argb;
                const PF_Pixel packed{channel_byte(c.alpha), channel_byte(c.red), channel_byte(c.green),
                                      channel_byte(c.blue)};
                const PF_Pixel old = def->u.cd.value;
                // Changes are detected on the packed bytes, the same bytes the definition stores.
                if ((differs = std::memcmp(&packed, &old, sizeof packed) != 0)) {
                    // The stream is written only when the floats differ from old byte/255: 0.5
                    // against an old 127 (about 0.498) is written, while exactly 127/255 against
                    // 127 is not.
                    write_stream = c.alpha != old.alpha / 255.0f || c.red != old.red / 255.0f ||
                                   c.green != old.green / 255.0f || c.blue != old.blue / 255.0f;
                    // The stream gets the unrounded floats, not the truncated bytes.
                    sv.val.color = AEGP_ColorVal{double(c.alpha), double(c.red), double(c.green), double(c.blue)};
                    def->u.cd.value = packed;
                }
                break;
            }
            default:
                break;
        }
        if (differs) {
            if (stream && write_stream && ss->AEGP_SetStreamValue) {
                const PF_Err err = ss->AEGP_SetStreamValue(0, stream, &sv);
                // Only the first stream error is kept, and the remaining parameters are still
                // processed.
                if (err != PF_Err_NONE && result == PF_Err_NONE) result = err;
            }
            // Marks the definition as changed by the effect so the host picks up the new value.
            def->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
            std::lock_guard<std::mutex> lock(aex::component_mutex);
            host->schedule_render();
        }
        // Each stream is released before the next parameter's stream is opened.
        guard.dispose();
    }
    return result;
}

PF_Err UserChangedParam(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef*,
                        PF_UserChangedParamExtra* extra) {
    // Without the extra record there is no index, so nothing is synchronised at all.
    if (!extra) return PF_Err_NONE;
    // Host to component first, then the component's own dirty parameters go back to the host,
    // including ones changed in response to this edit.
    if (PF_ParamDef* def = definition_at(in_data, params, extra->param_index))
        SynchronizeComponentParameter(in_data, def);
    SynchronizeHostParameters(in_data, out_data, params);
    return PF_Err_NONE;
}

PF_Err UpdateParamsUI(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]) {
    // The UI refresh is requested even when no adapter is found.
    out_data->out_flags |= PF_OutFlag_REFRESH_UI;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    std::shared_ptr<icomponent_v1> component;
    std::shared_ptr<ihost_v1> host_object;
    aex_host_interface* host = adapter_instance(suites, in_data, component, host_object);
    if (!host) return PF_Err_NONE;
    std::vector<bool> bits;
    {
        std::lock_guard<std::mutex> lock(aex::component_mutex);
        // The bits are copied under the lock, so the suite calls below run without holding it.
        bits = host->get_enabled_bits();
    }
    const bool premiere = in_data->appl_id == PF_ApplId_PREMIERE;
    PF_Err last = PF_Err_NONE;
    // k is the host index; its enabled state is bits[k - 1].
    for (A_long k = 1; k <= A_long(bits.size()); ++k) {
        PF_ParamDef* def = definition_at(in_data, params, k);
        if (!def) continue;
        const bool enabled = bits[size_t(k - 1)];
        // Premiere Pro shows or hides a parameter through its invisible UI flag and
        // PF_UpdateParamUI, not through streams.
        if (premiere) {
            const PF_ParamUIFlags flags =
                enabled ? (def->ui_flags & ~PF_PUI_INVISIBLE) : (def->ui_flags | PF_PUI_INVISIBLE);
            if (flags != def->ui_flags) def->ui_flags = flags;
            const PF_ParamUtilsSuite3* pu = suites.ParamUtilsSuite3();
            if (pu->PF_UpdateParamUI) last = pu->PF_UpdateParamUI(in_data->effect_ref, k, def);
            continue;
        }
        const AEGP_PFInterfaceSuite1* pfi = suites.PFInterfaceSuite1();
        // Each parameter gets a fresh effect reference; the guard disposes it on every continue
        // path below.
        effect_guard effect{suites};
        AEGP_EffectRefH got = nullptr;
        if (!pfi->AEGP_GetNewEffectForEffect) continue;
        last = pfi->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &got);
        if (last != PF_Err_NONE || !got) continue;
        effect.effect = got;
        const AEGP_StreamSuite7* ss = suites.StreamSuite7();
        stream_guard stream{suites};
        AEGP_StreamRefH made = nullptr;
        if (ss->AEGP_GetNewEffectStreamByIndex) last = ss->AEGP_GetNewEffectStreamByIndex(0, effect.effect, k, &made);
        // last holds only the most recent call's result, so a later success can overwrite an
        // earlier error.
        if (last == PF_Err_NONE && made) {
            stream.stream = made;
            const AEGP_DynamicStreamSuite5* ds = suites.DynamicStreamSuite5();
            if (ds->AEGP_SetDynamicStreamFlag)
                last = ds->AEGP_SetDynamicStreamFlag(made, AEGP_DynStreamFlag_HIDDEN, 0, enabled ? 0 : 1);
            last = stream.dispose();
        }
        const AEGP_EffectSuite2* es = suites.EffectSuite2();
        if (es->AEGP_DisposeEffect) last = es->AEGP_DisposeEffect(effect.effect);
        // Cleared after the explicit dispose so the guard does not dispose the reference a second
        // time.
        effect.effect = nullptr;
    }
    return last;
}
