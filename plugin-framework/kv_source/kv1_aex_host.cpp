/*
 * Implements the component's host object for After Effects and Premiere, and the per-dialog state
 * it draws on. aex_host_interface answers identity queries from shared statics. It tracks
 * parameter enabled flags and dirty indices from the events it sees, then hands each event to
 * chost_v1, and it converts colours through a scoped_globals it is given. scoped_globals lives for
 * the editor dialog: it gathers the effect reference, the viewer's colour grid, an input frame and
 * an output world, then registers itself with the host. release unregisters it first and then
 * frees each resource through a small holder whose reset can be repeated and swallows exceptions
 * from suite lookups.
 */
#include "kv_source/kv1_aex_host.h"

#include "kv_source/kv1_aex.h"
#include "macos_dispatch.h"
#include "macos_system.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

namespace kv1 {

// Stays -1 until GlobalSetup names After Effects or Premiere; get_type returns it cast to
// uint32_t.
std::atomic<int32_t> aex_host_interface::host_type{-1};

namespace {

// The host application's name and version, read anew by every construction.
std::mutex host_info_mutex;
// These defaults stay when the process has no main bundle.
std::string host_name = "Host";
version_record host_version{{1, 0, 0, 0}};

}  // namespace

// Each construction overwrites the shared name and version. The top byte becomes two decimal
// digits: v = 0x17208000 gives {1·10+7, 2, 0, 0} = {17, 2, 0, 0}, and the low 16 bits are ignored.
aex_host_interface::aex_host_interface(std::weak_ptr<icomponent_v1> owner) : chost_v1(std::move(owner)) {
    namespace pm = platform::macos;
    if (!pm::has_main_bundle()) return;
    const uint32_t v = pm::main_bundle_version_number();
    std::lock_guard<std::mutex> lock(host_info_mutex);
    host_version = version_record{{((v >> 24) & 15) + (v >> 28) * 10, (v >> 20) & 15, (v >> 16) & 15, 0}};
    if (auto name = pm::main_bundle_name()) host_name = *name;
}

aex_host_interface::~aex_host_interface() = default;

uint32_t aex_host_interface::get_type() {
    return uint32_t(host_type.load());
}
std::string aex_host_interface::get_vendor() {
    return "Adobe";
}

std::string aex_host_interface::get_name() {
    std::lock_guard<std::mutex> lock(host_info_mutex);
    return host_name;
}

version_record aex_host_interface::get_version() {
    std::lock_guard<std::mutex> lock(host_info_mutex);
    return host_version;
}

// Substrings are tested in order, so any code containing "en" is English even if it also contains
// "de". "de-DE" gives German, and anything else falls back to English.
uint32_t aex_host_interface::get_language() {
    const std::string code = platform::macos::language_code();
    if (code.find("en") != std::string::npos) return language_english;
    if (code.find("de") != std::string::npos) return language_german;
    return language_english;
}

// Returns false until DoDialog has cached a host window, or when out is null.
bool aex_host_interface::get_host_window(void** out) {
    void* w = aex::cached_host_window.load();
    if (!w || !out) return false;
    *out = w;
    return true;
}

// globals is set only while a scoped_globals is registered, so outside the editor dialog there is
// no profile.
bool aex_host_interface::has_working_color_profile() {
    return globals && globals->getHasProfile();
}

// Maps a monitor colour back to the working space. The display-grid pixel nearest in squared RGB
// distance wins, and ties keep the first. Its index is decoded in the order GlobalSetup filled it,
// and the colour is set to the grid value before the view transform. Alpha is untouched and the
// result is quantized to the grid.
bool aex_host_interface::convert_to_working_color_profile(param_argb& colour) {
    const PF_PixelFloat* grid = globals ? globals->getMonitorRGBPtr32() : nullptr;
    if (!grid) return false;
    float best = FLT_MAX;
    int winner = 0;
    for (int n = 0; n < aex::grid_pixels; ++n) {
        const float dr = grid[n].red - colour.red;
        const float dg = grid[n].green - colour.green;
        const float db = grid[n].blue - colour.blue;
        const float d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            winner = n;
        }
    }
    // With edge E, n = 2·E² + 3·E + 4 gives i = 2, j = 3 and k = 4.
    const int i = winner / (aex::grid_edge * aex::grid_edge);
    const int j = winner / aex::grid_edge % aex::grid_edge;
    const int k = winner % aex::grid_edge;
    colour.red = float(15 * i) * aex::grid_step;
    colour.green = float(15 * j) * aex::grid_step;
    colour.blue = float(15 * k) * aex::grid_step;
    return true;
}

// Converts an 8-bit or host-range 16-bit image to the viewer's colours in place. Rows go into a
// fresh host world of the same depth, the world is transformed in place through the most recent
// view, and the rows are copied back.
bool aex_host_interface::convert_to_monitor_color_profile(image& picture) {
    if (!globals) return false;
    // The adapter hands the view 8-bit and host-range 16-bit images only.
    if (picture.format != 0 && picture.format != 2) return false;
    // Sizes must fit A_long for AEGP_New; a null or empty image fails before any world is made.
    if (!picture.data || picture.width == 0 || picture.height == 0 || picture.width > uint64_t(INT32_MAX) ||
        picture.height > uint64_t(INT32_MAX))
        return false;
    const bool deep = picture.format == 2;
    AEGP_SuiteHandler& suites = *globals->getSuiteHandler();
    const AEGP_WorldSuite3* ws = suites.WorldSuite3();
    const PF_ColorSettingsSuite3* cs = suites.ColorSettingsSuite3();
    AEGP_WorldH world = nullptr;
    if (!ws->AEGP_New ||
        ws->AEGP_New(0, deep ? AEGP_WorldType_16 : AEGP_WorldType_8, A_long(picture.width), A_long(picture.height),
                     &world) != PF_Err_NONE ||
        !world)
        return false;
    A_u_long world_row_bytes = 0;
    uint8_t* base = nullptr;
    PF_Err err = ws->AEGP_GetRowBytes ? ws->AEGP_GetRowBytes(world, &world_row_bytes) : PF_Err_INVALID_CALLBACK;
    if (!err) {
        if (deep) {
            PF_Pixel16* p = nullptr;
            err = ws->AEGP_GetBaseAddr16 ? ws->AEGP_GetBaseAddr16(world, &p) : PF_Err_INVALID_CALLBACK;
            base = reinterpret_cast<uint8_t*>(p);
        } else {
            PF_Pixel8* p = nullptr;
            err = ws->AEGP_GetBaseAddr8 ? ws->AEGP_GetBaseAddr8(world, &p) : PF_Err_INVALID_CALLBACK;
            base = reinterpret_cast<uint8_t*>(p);
        }
    }
    if (err || !base) {
        ws->AEGP_Dispose(world);
        return false;
    }
    // Only the shorter of the two row lengths is copied per row, so neither buffer is overrun.
    const uint64_t row_len = std::min<uint64_t>(world_row_bytes, picture.row_bytes);
    const uint64_t height = picture.height;
    // A nonzero row_order means bottom-up, so world row y maps to image row height - 1 - y in both
    // copies.
    const bool bottom_up = picture.row_order != 0;
    auto image_row = [&](size_t y) { return picture.data + picture.row_bytes * (bottom_up ? height - 1 - y : y); };
    platform::macos::parallel_for(size_t(height), [&](size_t y) {
        std::memcpy(base + size_t(world_row_bytes) * y, image_row(y), size_t(row_len));
    });
    const PF_Err transformed = cs->PF_TransformWorldToView
                                   ? cs->PF_TransformWorldToView(*globals->getMRUView(), world, world)
                                   : PF_Err_INVALID_CALLBACK;
    // Rows are copied back even if the transform failed; the return value reports that failure.
    platform::macos::parallel_for(size_t(height), [&](size_t y) {
        std::memcpy(image_row(y), base + size_t(world_row_bytes) * y, size_t(row_len));
    });
    ws->AEGP_Dispose(world);
    return transformed == PF_Err_NONE;
}

// Updates adapter bookkeeping before the base class sees the event. Initialization snapshots each
// parameter's enabled flag by index. A value from the plug-in adds the index of the first
// parameter with that uid to dirty_params under dirty_mutex. An enabled change updates that bit
// only if the index lies inside the snapshot.
void aex_host_interface::notify(event e) {
    switch (e.kind) {
        case event_initialized:
            if (auto c = component.lock()) {
                // A negative count is treated as zero.
                const int n = std::max(c->get_parameter_count(), 0);
                enabled_bits.resize(size_t(n), false);
                for (int i = 0; i < n; ++i) {
                    auto p = c->get_parameter(i);
                    enabled_bits[size_t(i)] = p && p->get_enabled();
                }
            }
            break;
        case event_value_from_plugin:
            if (auto c = component.lock()) {
                std::lock_guard<std::mutex> lock(dirty_mutex);
                const int n = c->get_parameter_count();
                for (int i = 0; i < n; ++i) {
                    auto p = c->get_parameter(i);
                    if (p && p->get_uid() == e.uid) {
                        dirty_params.insert(i);
                        break;
                    }
                }
            }
            break;
        case event_enabled_changed:
            if (auto c = component.lock()) {
                const int n = c->get_parameter_count();
                for (int i = 0; i < n; ++i) {
                    auto p = c->get_parameter(i);
                    if (p && p->get_uid() == e.uid) {
                        if (size_t(i) < enabled_bits.size()) enabled_bits[size_t(i)] = p->get_enabled();
                        break;
                    }
                }
            }
            break;
        default:
            break;
    }
    chost_v1::notify(std::move(e));
}

// Hands out one pending dirty index and forgets it, or returns -1 when none is pending.
int aex_host_interface::pop_dirty_param() {
    std::lock_guard<std::mutex> lock(dirty_mutex);
    if (dirty_params.empty()) return -1;
    const int i = *dirty_params.begin();
    dirty_params.erase(dirty_params.begin());
    return i;
}

// editor_flag follows globals: it is true while a scoped_globals is registered.
void aex_host_interface::set_globals(scoped_globals* g) {
    globals = g;
    editor_flag.store(g != nullptr);
}

// Returns a copy, so the caller holds a snapshot.
std::vector<bool> aex_host_interface::get_enabled_bits() {
    return enabled_bits;
}

// ---- scoped_globals -------------------------------------------------------------

void scoped_globals::effect_holder::reset() noexcept {
    // Returns early when empty and clears the handle afterwards, so a second reset does nothing.
    // The suite lookup can throw, and catching that keeps reset noexcept.
    if (!effect) return;
    try {
        const AEGP_EffectSuite1* s = suites->EffectSuite1();
        if (s && s->AEGP_DisposeEffect) s->AEGP_DisposeEffect(effect);
    } catch (...) {
    }
    effect = nullptr;
}

void scoped_globals::receipt_holder::reset() noexcept {
    if (!receipt) return;
    try {
        const AEGP_RenderSuite5* s = suites->RenderSuite5();
        if (s && s->AEGP_CheckinFrame) s->AEGP_CheckinFrame(receipt);
    } catch (...) {
    }
    receipt = nullptr;
}

void scoped_globals::world_holder::reset() noexcept {
    if (!world) return;
    try {
        const AEGP_WorldSuite3* s = suites->WorldSuite3();
        if (s && s->AEGP_Dispose) s->AEGP_Dispose(world);
    } catch (...) {
    }
    world = nullptr;
}

void scoped_globals::options_holder::reset() noexcept {
    if (!options) return;
    try {
        const AEGP_LayerRenderOptionsSuite2* s = suites->LayerRenderOptionsSuite2();
        if (s && s->AEGP_Dispose) s->AEGP_Dispose(options);
    } catch (...) {
    }
    options = nullptr;
}

void scoped_globals::layer_holder::reset() noexcept {
    // checked_out is cleared before the call, so a repeated reset never checks the layer in twice.
    if (!checked_out) return;
    checked_out = false;
    if (param->u.ld.data && in_data->inter.checkin_param) in_data->inter.checkin_param(in_data->effect_ref, param);
}

void scoped_globals::pf_world_holder::reset() noexcept {
    if (!made) return;
    made = false;
    if (in_data->utils && in_data->utils->dispose_world) in_data->utils->dispose_world(in_data->effect_ref, world);
}

// Every holder is wired to the suite handler or in_data first, so release can free whatever later
// steps obtain. The constructor then gets a new effect reference, the viewer's colour profile, and
// an input frame and output world. It registers with the host last, once that state is complete.
scoped_globals::scoped_globals(PF_InData* in, aex_host_interface* h)
    : in_data(in), suite_handler(in ? in->pica_basicP : nullptr), host(h) {
    effect.suites = &suite_handler;
    frame_receipt.suites = &suite_handler;
    output_world_handle.suites = &suite_handler;
    input_checkout.in_data = in_data;
    input_checkout.param = &input_param;
    output_new_world.in_data = in_data;
    output_new_world.world = &output_layer;

    const AEGP_PFInterfaceSuite1* pfi = suite_handler.PFInterfaceSuite1();
    if (pfi->AEGP_GetNewEffectForEffect) {
        AEGP_EffectRefH e = nullptr;
        effect_valid = pfi->AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &e) == PF_Err_NONE;
        if (effect_valid) effect.effect = e;
    }

    // The viewer's colour space, through the colour grid.
    if (effect_valid && effect.effect) {
        const AEGP_ItemSuite13* items = suite_handler.ItemSuite13();
        AEGP_ItemH item = nullptr;
        if (items->AEGP_GetActiveItem && items->AEGP_GetActiveItem(&item) == PF_Err_NONE && item &&
            items->AEGP_GetItemMRUView && items->AEGP_GetItemMRUView(item, &mru_view) == PF_Err_NONE && mru_view &&
            aex::color_grid_world && aex::display_grid_world) {
            const PF_ColorSettingsSuite3* cs = suite_handler.ColorSettingsSuite3();
            PF_Boolean has = 0;
            if (cs->PF_TransformWorldToView &&
                cs->PF_TransformWorldToView(mru_view, aex::color_grid_world, aex::display_grid_world) == PF_Err_NONE &&
                cs->PF_GetViewHasColorTransform && cs->PF_GetViewHasColorTransform(mru_view, &has) == PF_Err_NONE) {
                has_profile = has != 0;
                const AEGP_WorldSuite3* ws = suite_handler.WorldSuite3();
                PF_PixelFloat* pixels = nullptr;
                if (ws->AEGP_GetBaseAddr32 && ws->AEGP_GetBaseAddr32(aex::display_grid_world, &pixels) == PF_Err_NONE)
                    monitor_rgb = pixels;
            }
        }
    }

    // In Premiere, layer parameter 0 at the current time is checked out as input, and a new world
    // with its size and flags becomes the output.
    if (in_data->appl_id == PF_ApplId_PREMIERE) {
        if (in_data->inter.checkout_layer &&
            in_data->inter.checkout_layer(in_data->effect_ref, 0, in_data->current_time, in_data->time_step,
                                          in_data->time_scale, &input_param) == PF_Err_NONE)
            input_checkout.checked_out = true;
        if (input_checkout.checked_out && in_data->utils && in_data->utils->new_world &&
            in_data->utils->new_world(in_data->effect_ref, input_param.u.ld.width, input_param.u.ld.height,
                                      input_param.u.ld.world_flags, &output_layer) == PF_Err_NONE)
            output_new_world.made = true;
    } else if (effect.effect) {
        // In After Effects, the frame upstream of the effect is rendered instead.
        fetch_upstream_frame();
    }
    if (host) {
        host->set_globals(this);
        registered = true;
    }
}

// Renders the layer upstream of the effect, points input_param at the resulting frame world, and
// makes an output world of the same type and size. A failed step returns early, and whatever was
// obtained stays in its holder for release. The receipt is kept until release because the input
// world belongs to it.
void scoped_globals::fetch_upstream_frame() {
    // The options are needed only for the one render; they go when this returns.
    options_holder options;
    options.suites = &suite_handler;
    const AEGP_LayerRenderOptionsSuite2* lro = suite_handler.LayerRenderOptionsSuite2();
    if (!lro->AEGP_NewFromUpstreamOfEffect ||
        lro->AEGP_NewFromUpstreamOfEffect(0, effect.effect, &options.options) != PF_Err_NONE || !options.options)
        return;
    const AEGP_RenderSuite8* render8 = suite_handler.RenderSuite8();
    AEGP_FrameReceiptH receipt = nullptr;
    if (!render8->AEGP_RenderAndCheckoutLayerFrame ||
        render8->AEGP_RenderAndCheckoutLayerFrame(options.options, nullptr, nullptr, &receipt) != PF_Err_NONE ||
        !receipt)
        return;
    frame_receipt.receipt = receipt;
    const AEGP_RenderSuite5* render5 = suite_handler.RenderSuite5();
    AEGP_WorldH frame_world = nullptr;
    if (!render5->AEGP_GetReceiptWorld || render5->AEGP_GetReceiptWorld(receipt, &frame_world) != PF_Err_NONE ||
        !frame_world)
        return;
    const AEGP_WorldSuite3* ws = suite_handler.WorldSuite3();
    if (!ws->AEGP_FillOutPFEffectWorld || ws->AEGP_FillOutPFEffectWorld(frame_world, &input_param.u.ld) != PF_Err_NONE)
        return;
    AEGP_WorldType type = AEGP_WorldType_NONE;
    A_long width = 0, height = 0;
    if (!ws->AEGP_GetType || ws->AEGP_GetType(frame_world, &type) != PF_Err_NONE || !ws->AEGP_GetSize ||
        ws->AEGP_GetSize(frame_world, &width, &height) != PF_Err_NONE)
        return;
    AEGP_WorldH out_world = nullptr;
    if (!ws->AEGP_New || ws->AEGP_New(0, type, width, height, &out_world) != PF_Err_NONE || !out_world) return;
    output_world_handle.world = out_world;
    ws->AEGP_FillOutPFEffectWorld(out_world, &output_layer);
}

// Unregisters from the host before anything is freed, so the host stops using these pointers
// first. Then the effect, the Premiere output world, the checked-out input, the After Effects
// output world and the frame receipt go, in that order. A second call does nothing more.
void scoped_globals::release() noexcept {
    if (registered && host) host->set_globals(nullptr);
    registered = false;
    effect.reset();
    output_new_world.reset();
    input_checkout.reset();
    output_world_handle.reset();
    frame_receipt.reset();
}

// The catch keeps the destructor from throwing.
scoped_globals::~scoped_globals() {
    try {
        release();
    } catch (...) {
    }
}

}  // namespace kv1
