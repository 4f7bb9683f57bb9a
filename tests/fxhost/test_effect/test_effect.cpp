// A small effect plug-in that proves the test host: five parameters, a
// sequence record with an id, a per-pixel render through the host's iterate
// callbacks, stream writes after a user change, hidden parameters, a modal
// dialog window and the About text. A test can switch on one fault at a time
// (test_effect_set_fault) to see the host's books catch it.
#include "aegp_suite_handler.h"
#include "fxhost_api.h"
#include "macos_run_loop.h"
#include "macos_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

// Turns a missing suite into a thrown PF_Err, which EntryPointFunc's catch returns as the
// command's result.
void AEGP_SuiteHandler::MissingSuiteError() const {
    throw PF_Err(PF_Err_BAD_CALLBACK_PARAM);
}

namespace {

// Index 0 is the input layer the host supplies. p_count (6) is the number of parameters
// frame_setup requires.
enum param : PF_ParamIndex { p_input, p_gain, p_invert, p_mode, p_tint, p_offset, p_count };

// Stamped into each sequence record; id_of refuses a handle without it.
constexpr uint32_t magic = 0x31786674;  // "tfx1"
// The sequence handle holds only this record. The settings live in `instances` under `id`, so the
// handle is plain data.
struct record {
    uint32_t magic;
    uint32_t reserved;
    uint64_t id;
};

// Defaults match params_setup's defaults: gain 1, mode 1 (Copy), white tint, offset 0.
struct settings {
    double gain = 1;
    bool invert = false;
    int mode = 1;
    PF_Pixel tint{255, 255, 255, 255};
    int offset = 0;
};

// Locked around every change to instances, next_id, grid and fault.
std::mutex state_mutex;
std::map<uint64_t, settings> instances;
// Each sequence setup takes the next id, starting at 0x1000.
uint64_t next_id = 0x1000;
std::string fault;
// A 4×1 32-bit world, made only under After Effects and disposed in global_setdown.
AEGP_WorldH grid = nullptr;

bool has_fault(const char* name) {
    return fault == name;
}

// Refuses a missing handle, one smaller than a record, or one without the magic, each by throwing
// INTERNAL_STRUCT_DAMAGED. The record is copied out with memcpy without locking the handle.
// Setdown, flatten and the dialog call it only as a check.
uint64_t id_of(PF_InData* in_data) {
    if (!in_data->sequence_data || !*in_data->sequence_data) throw PF_Err(PF_Err_INTERNAL_STRUCT_DAMAGED);
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (suites.HandleSuite2()->host_get_handle_size(in_data->sequence_data) < sizeof(record))
        throw PF_Err(PF_Err_INTERNAL_STRUCT_DAMAGED);
    record r;
    std::memcpy(&r, *in_data->sequence_data, sizeof r);
    if (r.magic != magic) throw PF_Err(PF_Err_INTERNAL_STRUCT_DAMAGED);
    return r.id;
}

// Per-pixel callback for iterate and iterate16. refcon is a settings, and Max is the channel's top
// value: 255 for 8 bits, 32768 for 16.
template <class Pixel, int Max>
PF_Err shade(void* refcon, A_long, A_long, Pixel* in, Pixel* out) {
    const settings& s = *static_cast<const settings*>(refcon);
    auto channel = [&](double v, uint8_t tint, bool keep) {
        // A dropped channel returns 0 before the invert, so Red only keeps green and blue at 0
        // even when inverted.
        if (!keep) return 0.0;
        // Scales by gain and tint, then adds offset in channel units. For 8 bits, v 100, gain 2,
        // tint 255 and offset 10 give 210; for 16 bits the same offset adds 10 × 32768 / 255 ≈
        // 1285.
        double r = v * s.gain * tint / 255.0 + s.offset * (Max / 255.0);
        r = std::clamp(r, 0.0, double(Max));
        return s.invert ? Max - r : r;
    };
    // Mode 3 (Grey) feeds the mean of red, green and blue to every channel; mode 2 drops green and
    // blue.
    const bool grey = s.mode == 3;
    const double g = (double(in->red) + in->green + in->blue) / 3;
    out->alpha = in->alpha;
    // The cast truncates, so 210.7 becomes 210.
    out->red = decltype(out->red)(channel(grey ? g : in->red, s.tint.red, true));
    out->green = decltype(out->green)(channel(grey ? g : in->green, s.tint.green, s.mode != 2));
    out->blue = decltype(out->blue)(channel(grey ? g : in->blue, s.tint.blue, s.mode != 2));
    return PF_Err_NONE;
}

PF_Err global_setup(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    out_data->my_version = PF_Version(1, 2, 3, PF_Stage_DEVELOP, 4);
    out_data->out_flags = PF_OutFlag_SEQUENCE_DATA_NEEDS_FLATTENING | PF_OutFlag_I_DO_DIALOG |
                          PF_OutFlag_PIX_INDEPENDENT | PF_OutFlag_DEEP_COLOR_AWARE | PF_OutFlag_SEND_UPDATE_PARAMS_UI;
    out_data->out_flags2 = PF_OutFlag2_SUPPORTS_THREADED_RENDERING;
    if (in_data->appl_id == PF_ApplId_AFTER_EFFECTS) {
        std::lock_guard<std::mutex> lock(state_mutex);
        // Made once, under the lock, so a repeated global setup does not create a second world.
        if (!grid) suites.WorldSuite3()->AEGP_New(0, AEGP_WorldType_32, 4, 1, &grid);
    }
    return PF_Err_NONE;
}

PF_Err global_setdown(PF_InData* in_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    std::lock_guard<std::mutex> lock(state_mutex);
    // Disposes the world and drops every instance's settings.
    if (grid) suites.WorldSuite3()->AEGP_Dispose(grid);
    grid = nullptr;
    instances.clear();
    return PF_Err_NONE;
}

PF_Err about(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (has_fault("leak_suite")) {
        const void* s = nullptr;
        // This suite is acquired and never released, for the host's books to count.
        in_data->pica_basicP->AcquireSuite(kPFHandleSuite, 2, &s);
    }
    const std::string text = has_fault("long_about") ? std::string(300, 'x') : "Test effect v1.2.3\nfor the test host";
    // Writes the text into return_msg through the host's sprintf.
    suites.ANSICallbacksSuite1()->sprintf(out_data->return_msg, "%s", text.c_str());
    return PF_Err_NONE;
}

// num_params starts at 1 for the input layer. Each add uses the current count as the parameter's
// id and then bumps it, so ids 1..5 match p_gain..p_offset. A failed add_param is thrown and
// returned by EntryPointFunc.
PF_Err params_setup(PF_InData* in_data, PF_OutData* out_data) {
    auto add = [&](PF_ParamDef& def, PF_ParamType type, const char* name) {
        def.param_type = type;
        def.uu.id = PF_ParamIndex(out_data->num_params);
        def.flags = PF_ParamFlag_SUPERVISE;
        in_data->utils->ansi.strcpy(def.name, name);
        const PF_Err err = in_data->inter.add_param(in_data->effect_ref, -1, &def);
        if (err) throw err;
        ++out_data->num_params;
    };
    out_data->num_params = 1;
    // One definition reused for each parameter, reset between adds so values from the previous
    // type's union member do not carry over.
    PF_ParamDef def{};
    def.u.fs_d.value = def.u.fs_d.dephault = 1;
    def.u.fs_d.valid_max = def.u.fs_d.slider_max = 4;
    def.u.fs_d.precision = 2;
    add(def, PF_Param_FLOAT_SLIDER, "Gain");
    def = PF_ParamDef{};
    def.u.bd.u.nameptr = "On";
    add(def, PF_Param_CHECKBOX, "Invert");
    def = PF_ParamDef{};
    const std::string items = "Copy|Red only|Grey";  // gone when the command ends: the host copies it
    def.u.pd.num_choices = 3;
    def.u.pd.value = def.u.pd.dephault = 1;
    def.u.pd.u.namesptr = items.c_str();
    add(def, PF_Param_POPUP, "Mode");
    def = PF_ParamDef{};
    def.u.cd.value = def.u.cd.dephault = PF_Pixel{255, 255, 255, 255};
    add(def, PF_Param_COLOR, "Tint");
    def = PF_ParamDef{};
    def.u.sd.valid_min = def.u.sd.slider_min = -255;
    def.u.sd.valid_max = def.u.sd.slider_max = 255;
    // The "long_name" fault registers a longer name in place of "Offset".
    add(def, PF_Param_SLIDER, has_fault("long_name") ? "Offset of every channel in eighths" : "Offset");
    // Registers effect-panel custom UI everywhere except Premiere.
    if (in_data->appl_id != PF_ApplId_PREMIERE) {
        PF_CustomUIInfo ui{};
        ui.events = PF_CustomEFlag_EFFECT;
        in_data->inter.register_ui(in_data->effect_ref, &ui);
    }
    return PF_Err_NONE;
}

PF_Err sequence_setup(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    PF_Handle h = hs->host_new_handle(sizeof(record));
    // Fails before an id is taken, so no instance is added.
    if (!h) return PF_Err_OUT_OF_MEMORY;
    // The "leak_handle" fault allocates a handle that is never disposed.
    if (has_fault("leak_handle")) hs->host_new_handle(24);
    auto* r = static_cast<record*>(hs->host_lock_handle(h));
    std::lock_guard<std::mutex> lock(state_mutex);
    *r = record{magic, 0, next_id++};
    // New instances start from default settings.
    instances[r->id] = settings{};
    hs->host_unlock_handle(h);
    out_data->sequence_data = h;
    return PF_Err_NONE;
}

PF_Err sequence_resetup(PF_InData* in_data, PF_OutData* out_data) {
    const uint64_t id = id_of(in_data);
    std::lock_guard<std::mutex> lock(state_mutex);
    // emplace keeps existing settings for this id and adds defaults only when it has none.
    instances.emplace(id, settings{});
    // Hands the same handle back.
    out_data->sequence_data = in_data->sequence_data;
    return PF_Err_NONE;
}

PF_Err sequence_setdown(PF_InData* in_data, PF_OutData* out_data) {
    // Checks the record before disposing. The instance's settings remain until global_setdown
    // clears them.
    id_of(in_data);
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    suites.HandleSuite2()->host_dispose_handle(in_data->sequence_data);
    in_data->sequence_data = out_data->sequence_data = nullptr;
    return PF_Err_NONE;
}

PF_Err frame_setup(PF_InData* in_data, PF_ParamDef* params[]) {
    const uint64_t id = id_of(in_data);
    // Fewer than six parameters is refused before any of them is read.
    if (in_data->num_params < p_count) return PF_Err_INVALID_INDEX;
    if (has_fault("leak_lock")) {
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        // The "leak_lock" fault locks the handle and never unlocks it.
        suites.HandleSuite2()->host_lock_handle(in_data->sequence_data);
    }
    // A number beyond the range it registered (fxhost --clamp passes one on)
    // is kept at the range's end, as a plug-in does.
    const PF_FloatSliderDef& gain = params[p_gain]->u.fs_d;
    const PF_SliderDef& offset = params[p_offset]->u.sd;
    settings s;
    // With range 0..4, a Gain of 9 passed on by --clamp becomes 4.
    s.gain = std::clamp(gain.value, double(gain.valid_min), double(gain.valid_max));
    s.invert = params[p_invert]->u.bd.value != 0;
    s.mode = params[p_mode]->u.pd.value;
    s.tint = params[p_tint]->u.cd.value;
    s.offset = std::clamp(offset.value, offset.valid_min, offset.valid_max);
    std::lock_guard<std::mutex> lock(state_mutex);
    // Replaces this instance's settings for the coming render.
    instances[id] = s;
    return PF_Err_NONE;
}

PF_Err render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    const uint64_t id = id_of(in_data);
    // A std::runtime_error is not caught by EntryPointFunc's catch of PF_Err, so it leaves the
    // entry point.
    if (has_fault("throw")) throw std::runtime_error("render failed");
    if (has_fault("leak_world")) {
        AEGP_SuiteHandler suites(in_data->pica_basicP);
        AEGP_WorldH w = nullptr;
        // The "leak_world" fault creates a world that is never disposed.
        suites.WorldSuite3()->AEGP_New(0, AEGP_WorldType_8, 2, 2, &w);
    }
    settings s;
    {
        std::lock_guard<std::mutex> lock(state_mutex);
        // Copies the settings under the lock, so iterate runs on a private copy without holding
        // it. operator[] gives defaults if frame_setup has not run for this id.
        s = instances[id];
    }
    PF_EffectWorld* input = &params[p_input]->u.ld;
    // Iterates over the extent hint's height only.
    const A_long rows = output->extent_hint.bottom - output->extent_hint.top;
    // A deep world takes the 16-bit path with Max 32768; otherwise 8 bits with Max 255.
    if (output->world_flags & PF_WorldFlag_DEEP)
        return in_data->utils->iterate16(in_data, 0, rows, input, nullptr, &s, &shade<PF_Pixel16, 32768>, output);
    return in_data->utils->iterate(in_data, 0, rows, input, nullptr, &s, &shade<PF_Pixel, 255>, output);
}

// A change of Invert sets Offset to 7, in the definition and in the host's stream.
PF_Err user_changed(PF_InData* in_data, PF_ParamDef* params[], const PF_UserChangedParamExtra* extra) {
    // Only changes to Invert act.
    if (!extra || extra->param_index != p_invert) return PF_Err_NONE;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    params[p_offset]->u.sd.value = 7;
    // Marks the definition changed so the host takes the new Offset.
    params[p_offset]->uu.change_flags = PF_ChangeFlag_CHANGED_VALUE;
    AEGP_EffectRefH effect = nullptr;
    if (suites.PFInterfaceSuite1()->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect) != PF_Err_NONE)
        return PF_Err_NONE;
    AEGP_StreamRefH stream = nullptr;
    PF_Err err = suites.StreamSuite9()->AEGP_GetNewEffectStreamByIndex(0, effect, p_offset, &stream);
    if (!err) {
        AEGP_StreamValue2 v{};
        v.streamH = stream;
        v.val.one_d = 7;
        // The result of the write is returned, and the stream is disposed either way.
        err = suites.StreamSuite9()->AEGP_SetStreamValue(0, stream, &v);
        suites.StreamSuite9()->AEGP_DisposeStream(stream);
    }
    suites.EffectSuite1()->AEGP_DisposeEffect(effect);
    return err;
}

// Offset is shown only while Invert is on.
PF_Err update_params_ui(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]) {
    // Asks the host to redraw the controls on every call.
    out_data->out_flags |= PF_OutFlag_REFRESH_UI;
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const bool shown = params[p_invert]->u.bd.value != 0;
    if (in_data->appl_id == PF_ApplId_PREMIERE) {
        PF_ParamDef def = *params[p_offset];
        // Premiere takes a copy of the definition with PF_PUI_INVISIBLE set or cleared. Other
        // hosts get the hidden flag on the parameter's dynamic stream.
        def.ui_flags = shown ? (def.ui_flags & ~PF_PUI_INVISIBLE) : (def.ui_flags | PF_PUI_INVISIBLE);
        return suites.ParamUtilsSuite3()->PF_UpdateParamUI(in_data->effect_ref, p_offset, &def);
    }
    AEGP_EffectRefH effect = nullptr;
    PF_Err err = suites.PFInterfaceSuite1()->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect);
    if (err) return err;
    AEGP_StreamRefH stream = nullptr;
    err = suites.StreamSuite7()->AEGP_GetNewEffectStreamByIndex(0, effect, p_offset, &stream);
    if (!err) {
        // Hidden is the opposite of shown.
        err = suites.DynamicStreamSuite5()->AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, 0, !shown);
        suites.StreamSuite7()->AEGP_DisposeStream(stream);
    }
    suites.EffectSuite2()->AEGP_DisposeEffect(effect);
    return err;
}

// A modal window over the host's key window, until the user closes it.
PF_Err do_dialog(PF_InData* in_data, PF_OutData* out_data) {
    namespace pm = platform::macos;
    // Checks the sequence record before any window is made.
    id_of(in_data);
    pm::application_load();
    pm::window_ref parent = pm::key_window();
    pm::window_ref w = pm::window_create(pm::rect{0, 0, 300, 200}, pm::style_titled | pm::style_closable,
                                         pm::backing_buffered, false, 0);
    pm::window_set_title(w, "Test effect");
    pm::window_add_child(parent, w);
    // Not released on close, so window_release below is its only release.
    pm::window_set_released_when_closed(w, false);
    pm::window_make_key_and_order_front(w);
    pm::modal_session session = pm::begin_modal_session(w);
    pm::window_center(w);
    // Runs the session until the window is hidden or the session answers stop or abort, with a 25
    // ms sleep between turns.
    while (pm::window_is_visible(w)) {
        const long answer = pm::run_modal_session(session);
        if (answer == pm::modal_response_stop || answer == pm::modal_response_abort) break;
        pm::sleep_seconds(0.025);
        pm::run_loop_turn();
    }
    pm::end_modal_session(session);
    pm::window_close(w);
    pm::window_release(w);
    // Asks for a new render after the dialog.
    out_data->out_flags |= PF_OutFlag_FORCE_RERENDER;
    return PF_Err_NONE;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void test_effect_set_fault(const char* name) {
    std::lock_guard<std::mutex> lock(state_mutex);
    // A null name clears the fault. has_fault compares the exact name, so one fault is active at a
    // time.
    fault = name ? name : "";
}

// Dispatches each command; commands it does not handle succeed. Any PF_Err thrown below, from
// id_of, add_param or a missing suite, becomes the command's result.
extern "C" __attribute__((visibility("default"))) PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data,
                                                                        PF_OutData* out_data, PF_ParamDef* params[],
                                                                        PF_LayerDef* output, void* extra) {
    try {
        switch (cmd) {
            case PF_Cmd_ABOUT:
                return about(in_data, out_data);
            case PF_Cmd_GLOBAL_SETUP:
                return global_setup(in_data, out_data);
            case PF_Cmd_GLOBAL_SETDOWN:
                return global_setdown(in_data);
            case PF_Cmd_PARAMS_SETUP:
                return params_setup(in_data, out_data);
            case PF_Cmd_SEQUENCE_SETUP:
                return sequence_setup(in_data, out_data);
            case PF_Cmd_SEQUENCE_RESETUP:
                return sequence_resetup(in_data, out_data);
            case PF_Cmd_SEQUENCE_FLATTEN:
                // Flattening only checks the record: the handle holds plain data and needs no
                // flattening.
                id_of(in_data);
                return PF_Err_NONE;
            case PF_Cmd_SEQUENCE_SETDOWN:
                return sequence_setdown(in_data, out_data);
            case PF_Cmd_DO_DIALOG:
                return do_dialog(in_data, out_data);
            case PF_Cmd_FRAME_SETUP:
                return frame_setup(in_data, params);
            case PF_Cmd_RENDER:
                return render(in_data, params, output);
            case PF_Cmd_FRAME_SETDOWN:
                return PF_Err_NONE;
            case PF_Cmd_USER_CHANGED_PARAM:
                return user_changed(in_data, params, static_cast<const PF_UserChangedParamExtra*>(extra));
            case PF_Cmd_UPDATE_PARAMS_UI:
                return update_params_ui(in_data, out_data, params);
            default:
                return PF_Err_NONE;
        }
    } catch (PF_Err err) {
        return err;
    }
}
