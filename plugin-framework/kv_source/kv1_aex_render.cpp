// Frames: the host's values into the component before each frame, every
// pixel through the component's lookup, and the frame's end.
#include "kv_source/kv1_aex.h"
#include "kv_source/kv1_aex_host.h"

#include <cstring>

#include <emmintrin.h>

using namespace kv1;

namespace {

constexpr float in8 = 0.003921569f;       // the float nearest 1/255
constexpr float in16 = 0.000030518509f;   // the float nearest 1/32767
constexpr float out8 = 255.0f;
constexpr float out16 = 32767.0f;

inline float from16(uint16_t v) { return float(v < 32768 ? v : 32768) * in16; }

// The host's values of the parameters a frame copies in, as bytes, so that
// two frames can tell whether they carry the same values.
std::vector<uint8_t> host_values(PF_InData* in_data, PF_ParamDef* params[], int count)
{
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
        case PF_Param_SLIDER: p = reinterpret_cast<const uint8_t*>(&def->u.sd.value); n = sizeof def->u.sd.value; break;
        case PF_Param_CHECKBOX: p = reinterpret_cast<const uint8_t*>(&def->u.bd.value); n = sizeof def->u.bd.value; break;
        case PF_Param_COLOR: p = reinterpret_cast<const uint8_t*>(&def->u.cd.value); n = sizeof def->u.cd.value; break;
        case PF_Param_POPUP: p = reinterpret_cast<const uint8_t*>(&def->u.pd.value); n = sizeof def->u.pd.value; break;
        case PF_Param_FLOAT_SLIDER:
            p = reinterpret_cast<const uint8_t*>(&def->u.fs_d.value);
            n = sizeof def->u.fs_d.value;
            break;
        default: break;
        }
        out.push_back(1);
        out.insert(out.end(), reinterpret_cast<const uint8_t*>(def->name),
                   reinterpret_cast<const uint8_t*>(def->name) + sizeof def->name);
        if (p)
            out.insert(out.end(), p, p + n);
    }
    return out;
}

// Copies the host's values into the component and lets it prepare the frame
// (event 5). The caller holds the component mutex.
void take_host_values(PF_InData* in_data, PF_ParamDef* params[], icomponent_v1& component,
                      aex_host_interface& host)
{
    for (int i = 0; i < component.get_parameter_count(); ++i) {
        const A_long k = i + 1;
        if (params && k < in_data->num_params && params[k])
            aex::synchronize_component_parameter(component, *params[k]);
    }
    host.frame_values = host_values(in_data, params, component.get_parameter_count());
    host.notify(event{event_before_render, invalid_uid, {}, {}});
}

class handle_lock {
public:
    handle_lock(const PF_HandleSuite2* hs, PF_Handle h) : hs_(hs), h_(h) { hs_->host_lock_handle(h_); }
    ~handle_lock() { hs_->host_unlock_handle(h_); }
    handle_lock(const handle_lock&) = delete;
    handle_lock& operator=(const handle_lock&) = delete;

private:
    const PF_HandleSuite2* hs_;
    PF_Handle h_;
};

}  // namespace

PF_Err FrameSetup(PF_InData* in_data, PF_ParamDef* params[])
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (!in_data->sequence_data)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    handle_lock lock(hs, in_data->sequence_data);
    std::shared_ptr<icomponent_v1> component = aex::lookup_instance(suites, in_data);
    std::shared_ptr<ihost_v1> host_object = component ? component->get_host() : nullptr;
    auto* host = dynamic_cast<aex_host_interface*>(host_object.get());
    if (!host)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    std::lock_guard<std::mutex> hold(aex::component_mutex);
    if (!host->editor_open())
        take_host_values(in_data, params, *component, *host);
    return PF_Err_NONE;
}

PF_Err Render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output)
{
    std::lock_guard<std::mutex> hold(aex::component_mutex);
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (!in_data->sequence_data)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    handle_lock lock(hs, in_data->sequence_data);
    std::shared_ptr<icomponent_v1> component = aex::lookup_instance(suites, in_data);
    std::shared_ptr<ihost_v1> host = component ? component->get_host() : nullptr;
    if (!host)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    if (!params || !params[0] || !output)
        return PF_Err_BAD_CALLBACK_PARAM;
    // Frame setup and render are two commands: another frame of the same
    // component may have set up its own values in between.
    if (auto* adapter = dynamic_cast<aex_host_interface*>(host.get());
        adapter && !adapter->editor_open() &&
        host_values(in_data, params, component->get_parameter_count()) != adapter->frame_values)
        take_host_values(in_data, params, *component, *adapter);
    const PF_Err r = render_pixels(in_data, component.get(), &params[0]->u.ld, output);
    if (r == PF_Err_NONE)
        host->notify(event{event_rendered, invalid_uid, {}, {}});
    return r;
}

PF_Err FrameSetdown(PF_InData* in_data)
{
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    if (!in_data->sequence_data)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    handle_lock lock(hs, in_data->sequence_data);
    std::shared_ptr<icomponent_v1> component = aex::lookup_instance(suites, in_data);
    std::shared_ptr<ihost_v1> host = component ? component->get_host() : nullptr;
    if (!host)
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // The component's event handling is not safe against a render of
    // another frame on another thread.
    std::lock_guard<std::mutex> hold(aex::component_mutex);
    host->notify(event{event_frame_finished, invalid_uid, {}, {}});
    return PF_Err_NONE;
}

PF_Err render_pixels(PF_InData* in_data, icomponent_v1* component, PF_EffectWorld* src, PF_EffectWorld* dst)
{
    if (!component || !dst || !in_data->utils)
        return PF_Err_BAD_CALLBACK_PARAM;
    const std::shared_ptr<ihost_v1> host = component->get_host();
    const A_long progress_final = dst->extent_hint.bottom - dst->extent_hint.top;
    if (dst->world_flags & PF_WorldFlag_DEEP)
        return in_data->utils->iterate16 ? in_data->utils->iterate16(in_data, 0, progress_final, src, nullptr,
                                                                     component, render_pixel16, dst)
                                         : PF_Err_INVALID_CALLBACK;
    return in_data->utils->iterate
               ? in_data->utils->iterate(in_data, 0, progress_final, src, nullptr, component, render_pixel8, dst)
               : PF_Err_INVALID_CALLBACK;
}

// The four channels are converted together: per lane the scalar steps
// (a product, a clamp that sends NaN to 0, a truncation), with the same
// results as channel by channel.
namespace {

inline __m128 scaled(const kv1::param_argb& o, float scale)
{
    return _mm_mul_ps(_mm_loadu_ps(&o.alpha), _mm_set1_ps(scale));
}

// max(x, 0) answers 0 for NaN (the second operand wins when one is NaN).
inline __m128i truncated(__m128 v, float top)
{
    return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(top)));
}

}  // namespace

PF_Err render_pixel8(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out)
{
    static_assert(sizeof(param_argb) == 4 * sizeof(float) && sizeof(PF_Pixel) == 4, "packed pixels");
    const param_argb c{float(in->alpha) * in8, float(in->red) * in8, float(in->green) * in8, float(in->blue) * in8};
    param_argb o;
    static_cast<icomponent_v1*>(refcon)->lookup_color(x, y, c, o);
    const __m128i v = truncated(scaled(o, out8), 255.0f);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
    const int packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(out, &packed, 4);
    return PF_Err_NONE;
}

PF_Err render_pixel16(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out)
{
    const param_argb c{from16(in->alpha), from16(in->red), from16(in->green), from16(in->blue)};
    param_argb o;
    static_cast<icomponent_v1*>(refcon)->lookup_color(x, y, c, o);
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), truncated(scaled(o, out16), 32768.0f));
    *out = PF_Pixel16{uint16_t(lanes[0]), uint16_t(lanes[1]), uint16_t(lanes[2]), uint16_t(lanes[3])};
    return PF_Err_NONE;
}
