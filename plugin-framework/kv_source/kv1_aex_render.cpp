// Frames: the host's values into the component before each frame, every
// pixel through the component's lookup, and the frame's end.
#include "kv_source/kv1_aex.h"
#include "kv_source/kv1_aex_host.h"
#include "kv_source/kv1_aex_render.h"

using namespace kv1;

const uid pixel_routines::ifc_id{"pixel_routines"};

namespace {

// The host's values of the parameters a frame copies in, as bytes, so that
// two frames can tell whether they carry the same values.
std::vector<uint8_t> host_values(PF_InData* in_data, PF_ParamDef* params[], int count) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        const A_long k = i + 1;
        const PF_ParamDef* def = params && k < in_data->num_params ? params[k] : nullptr;
        if (!def) {
            out.push_back(0);
            continue;
        }
        const uint8_t* p = nullptr;
        size_t n = 0;
        switch (def->param_type) {
            case PF_Param_SLIDER:
                p = reinterpret_cast<const uint8_t*>(&def->u.sd.value);
                n = sizeof def->u.sd.value;
                break;
            case PF_Param_CHECKBOX:
                p = reinterpret_cast<const uint8_t*>(&def->u.bd.value);
                n = sizeof def->u.bd.value;
                break;
            case PF_Param_COLOR:
                p = reinterpret_cast<const uint8_t*>(&def->u.cd.value);
                n = sizeof def->u.cd.value;
                break;
            case PF_Param_POPUP:
                p = reinterpret_cast<const uint8_t*>(&def->u.pd.value);
                n = sizeof def->u.pd.value;
                break;
            case PF_Param_FLOAT_SLIDER:
                p = reinterpret_cast<const uint8_t*>(&def->u.fs_d.value);
                n = sizeof def->u.fs_d.value;
                break;
            default:
                break;
        }
        out.push_back(1);
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(def->name),
                   reinterpret_cast<const uint8_t*>(def->name) + sizeof def->name);
        if (p) out.insert(out.end(), p, p + n);
    }
    return out;
}

// Copies the host's values into the component and lets it prepare the frame
// (event 5). The caller holds the component mutex.
void take_host_values(PF_InData* in_data, PF_ParamDef* params[], icomponent_v1& component, aex_host_interface& host) {
    for (int i = 0; i < component.get_parameter_count(); ++i) {
        const A_long k = i + 1;
        if (params && k < in_data->num_params && params[k]) aex::synchronize_component_parameter(component, *params[k]);
    }
    host.frame_values = host_values(in_data, params, component.get_parameter_count());
    host.notify(event{event_before_render, invalid_uid, {}, {}});
}

// What the three frame commands share: the suites, the record's handle
// locked for the whole command, the instance's component and its host.
class frame_command {
public:
    explicit frame_command(PF_InData* in_data)
        : suites(in_data->pica_basicP),
          lock(in_data->sequence_data ? suites.HandleSuite2() : nullptr, in_data->sequence_data) {
        if (!in_data->sequence_data) return;
        component = aex::lookup_instance(suites, in_data);
        if (component) host = component->get_host();
    }
    frame_command(const frame_command&) = delete;
    frame_command& operator=(const frame_command&) = delete;

    AEGP_SuiteHandler suites;
    std::shared_ptr<icomponent_v1> component;
    std::shared_ptr<ihost_v1> host;

private:
    // Last, so that it unlocks before the component and host are let go.
    aex::handle_lock lock;
};

}  // namespace

PF_Err FrameSetup(PF_InData* in_data, PF_ParamDef* params[]) {
    frame_command frame(in_data);
    auto* host = dynamic_cast<aex_host_interface*>(frame.host.get());
    if (!host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    std::lock_guard<std::mutex> hold(aex::component_mutex);
    if (!host->editor_open()) take_host_values(in_data, params, *frame.component, *host);
    return PF_Err_NONE;
}

PF_Err Render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output) {
    std::lock_guard<std::mutex> hold(aex::component_mutex);
    frame_command frame(in_data);
    if (!frame.host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    if (!params || !params[0] || !output) return PF_Err_BAD_CALLBACK_PARAM;
    // Frame setup and render are two commands: another frame of the same
    // component may have set up its own values in between.
    if (auto* adapter = dynamic_cast<aex_host_interface*>(frame.host.get());
        adapter && !adapter->editor_open() &&
        host_values(in_data, params, frame.component->get_parameter_count()) != adapter->frame_values)
        take_host_values(in_data, params, *frame.component, *adapter);
    const PF_Err r = render_pixels(in_data, frame.component.get(), &params[0]->u.ld, output);
    if (r == PF_Err_NONE) frame.host->notify(event{event_rendered, invalid_uid, {}, {}});
    return r;
}

PF_Err FrameSetdown(PF_InData* in_data) {
    frame_command frame(in_data);
    if (!frame.host) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // The component's event handling is not safe against a render of
    // another frame on another thread.
    std::lock_guard<std::mutex> hold(aex::component_mutex);
    frame.host->notify(event{event_frame_finished, invalid_uid, {}, {}});
    return PF_Err_NONE;
}

PF_Err render_pixels(PF_InData* in_data, icomponent_v1* component, PF_EffectWorld* src, PF_EffectWorld* dst) {
    if (!component || !dst || !in_data->utils) return PF_Err_BAD_CALLBACK_PARAM;
    const std::shared_ptr<ihost_v1> host = component->get_host();
    const A_long progress_final = dst->extent_hint.bottom - dst->extent_hint.top;
    // A component's own routines spare the frame a virtual call per pixel.
    PF_IteratePixel8Func pixel8 = render_pixel8;
    PF_IteratePixel16Func pixel16 = render_pixel16;
    iobject* own = nullptr;
    if (component->query_interface("pixel_routines", &own) && own) {
        const auto* routines = static_cast<const pixel_routines*>(own);
        if (routines->pixel8()) pixel8 = routines->pixel8();
        if (routines->pixel16()) pixel16 = routines->pixel16();
    }
    if (dst->world_flags & PF_WorldFlag_DEEP)
        return in_data->utils->iterate16
                   ? in_data->utils->iterate16(in_data, 0, progress_final, src, nullptr, component, pixel16, dst)
                   : PF_Err_INVALID_CALLBACK;
    return in_data->utils->iterate
               ? in_data->utils->iterate(in_data, 0, progress_final, src, nullptr, component, pixel8, dst)
               : PF_Err_INVALID_CALLBACK;
}

PF_Err render_pixel8(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out) {
    auto* component = static_cast<icomponent_v1*>(refcon);
    grade_pixel8([&](const param_argb& c, param_argb& o) { component->lookup_color(x, y, c, o); }, in, out);
    return PF_Err_NONE;
}

PF_Err render_pixel16(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out) {
    auto* component = static_cast<icomponent_v1*>(refcon);
    grade_pixel16([&](const param_argb& c, param_argb& o) { component->lookup_color(x, y, c, o); }, in, out);
    return PF_Err_NONE;
}
