/*
 * Runs a plug-in under a test host: it loads or attaches an entry point, sends it commands with
 * filled in-data, parameter lists and pixel worlds, and keeps books on what the plug-in took and
 * did not give back. Only one host lives at a time; its impl is published in live_host so that
 * current() reaches it from callbacks. Worlds fill their row padding with a marker byte, and after
 * each render the output's padding is checked for stray writes. Sequence commands move the
 * instance's sequence_data handle, and handles, worlds and suites are tallied for accounting().
 * Shared state is guarded by impl::mutex, which is released around each entry call; render_async
 * starts threads that join_renders and the destructor join.
 */
#include "fxhost_impl.h"

#include "macos_system.h"
#include "macos_window.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace fxhost {

namespace {

// Set by the host constructor with a compare-and-swap and cleared by the destructor, so it holds
// at most one impl.
std::atomic<host::impl*> live_host{nullptr};

// Written into every byte past a row's pixels; padding_intact reports false as soon as one of
// those bytes differs from it.
constexpr unsigned char padding_byte = 0xA5;

}  // namespace

// Aborts when no host is alive, so a callback arriving outside a host's life stops the process
// instead of using a null impl.
host::impl* current() {
    host::impl* d = live_host.load();
    if (!d) std::abort();  // a callback outside any host's life
    return d;
}

// Square root for positive values and 0 for zero, negative or NaN input (NaN fails the
// comparison); for example, 0.25 gives 0.5.
float view_curve(float v) {
    return v > 0 ? std::sqrt(v) : 0.0f;
}

// ---- world ------------------------------------------------------------------------

world::world(AEGP_WorldType type, int width, int height, int padding_pixels)
    : type_(type), width_(std::max(width, 0)), height_(std::max(height, 0)) {
    const size_t px = pixel_size();
    // Negative padding counts as none; for example, an 8-bit world 3 pixels wide with 2 pixels of
    // padding gets rows of 5 × 4 = 20 bytes, 12 of them pixels.
    const size_t row = (size_t(width_) + size_t(std::max(padding_pixels, 0))) * px;
    // The plug-in structures carry rowbytes as a 32-bit signed value, so a wider row throws
    // instead of being truncated.
    if (row > size_t(INT32_MAX)) throw std::length_error("world too wide");
    rowbytes_ = int32_t(row);
    bytes_ = row * size_t(height_);
    // With zero rows or zero-length rows nothing is allocated and the world has no pixels.
    if (bytes_) {
        // Exactly the bytes of the rows: a read past the last row is caught.
        data_ = static_cast<unsigned char*>(std::malloc(bytes_));
        if (!data_) throw std::bad_alloc();
        // The whole buffer gets the marker first, then only each row's pixel bytes are zeroed,
        // leaving the marker in the padding alone.
        std::memset(data_, padding_byte, bytes_);
        for (int y = 0; y < height_; ++y) std::memset(this->row(y), 0, size_t(width_) * px);
    }
    // The extent covers the whole world, since every pixel starts zeroed.
    extent_hint = PF_LRect{0, 0, width_, height_};
}

world::~world() {
    std::free(data_);
}

// Any type other than 16 or 32 bits, including an unknown one, is sized as 8 bits per channel.
size_t world::pixel_size() const {
    switch (type_) {
        case AEGP_WorldType_16:
            return sizeof(PF_Pixel16);
        case AEGP_WorldType_32:
            return sizeof(PF_PixelFloat);
        default:
            return sizeof(PF_Pixel8);
    }
}

// Looks only at bytes from the end of the pixels up to rowbytes on each row; a world without
// padding always passes.
bool world::padding_intact() const {
    const size_t used = size_t(width_) * pixel_size();
    for (int y = 0; y < height_; ++y)
        for (size_t i = used; i < size_t(rowbytes_); ++i)
            if (row(y)[i] != padding_byte) return false;
    return true;
}

// The copy comes from the three-argument constructor, so its stride may differ; only pixel bytes
// are copied, row by row, together with the extent.
std::unique_ptr<world> world::copy() const {
    auto out = std::make_unique<world>(type_, width_, height_);
    for (int y = 0; y < height_; ++y) std::memcpy(out->row(y), row(y), size_t(width_) * pixel_size());
    out->extent_hint = extent_hint;
    return out;
}

// The plug-in gets a view onto data_, not a copy, so the world must outlive every use of the
// filled structure; only 16-bit worlds are marked deep.
void world::fill_out(PF_EffectWorld& out) {
    out = PF_EffectWorld{};
    out.world_flags = type_ == AEGP_WorldType_16 ? PF_WorldFlag_DEEP : 0;
    out.data = data_;
    out.rowbytes = rowbytes_;
    out.width = width_;
    out.height = height_;
    out.extent_hint = extent_hint;
}

// ---- impl ---------------------------------------------------------------------------

host::impl::impl(host_kind k) : kind(k) {
    install_callbacks(*this);
}

// Every call is counted by function name, with or without rules, and calls() reads these counts.
// The first rule whose nth is 0 or equals the count wins: for a rule with nth 2, the first call
// passes and the second fails.
bool host::impl::fail(const char* function, PF_Err& error) {
    std::lock_guard<std::mutex> lock(mutex);
    const int n = ++call_counts[function];
    auto it = faults.find(function);
    if (it == faults.end()) return false;
    for (const fault_rule& r : it->second)
        if (r.nth == 0 || r.nth == n) {
            error = r.error;
            return true;
        }
    return false;
}

// Effect references are effect_ref_base plus the instance number, so base + 3 gives 3; anything
// below the base gives 0.
int host::impl::instance_of(PF_ProgPtr effect_ref) const {
    const uintptr_t v = reinterpret_cast<uintptr_t>(effect_ref);
    return v >= effect_ref_base ? int(v - effect_ref_base) : 0;
}

// Null when the world's id is not in the table.
world* host::impl::find_aegp_world(AEGP_WorldH h) {
    auto it = aegp_worlds.find(ref_id(h));
    return it == aegp_worlds.end() ? nullptr : it->second.pixels.get();
}

// Each field is reset before filling; time 0 with step 1 at scale 24 describes one frame at 24 per
// second.
void host::impl::fill_in_data(PF_InData& in, instance* inst) {
    in = PF_InData{};
    fill_interact_callbacks(in.inter);
    in.utils = &utils;
    in.effect_ref = effect_ref_of(inst ? inst->number : 0);
    in.appl_id = kind == host_kind::after_effects ? PF_ApplId_AFTER_EFFECTS
                 : kind == host_kind::premiere    ? PF_ApplId_PREMIERE
                                                  : A_long(0x54455354);  // 'TEST'
    in.current_time = 0;
    in.time_step = 1;
    in.time_scale = 24;
    // Without an instance the plug-in sees no sequence data.
    in.sequence_data = inst ? inst->sequence_data : nullptr;
    in.pica_basicP = &basic;
}

// ---- host -------------------------------------------------------------------------------

host::host(host_kind kind) : kind_(kind), d_(std::make_unique<impl>(kind)) {
    // A second host while one is alive throws and leaves the first registered.
    host::impl* expected = nullptr;
    if (!live_host.compare_exchange_strong(expected, d_.get())) throw std::logic_error("one test host at a time");
}

// Renders are joined before the library is closed so that no thread is still inside the entry
// point; live_host is cleared last.
host::~host() {
    join_renders();
    unload();
    // Frees the bytes of every handle still recorded, including those instances hold, so
    // accounting() must run before this.
    for (auto& [h, rec] : d_->handles) std::free(rec->bytes);
    if (d_->main_window) {
        auto* w = static_cast<platform::macos::window_ref>(d_->main_window);
        platform::macos::window_close(w);
        platform::macos::window_release(w);
    }
    live_host = nullptr;
}

bool host::load(const std::string& path, std::string* error) {
    return load_entry(path, "EntryPointFunc", error);
}

bool host::load_entry(const std::string& path, const std::string& entry, std::string* error) {
    // A previously loaded library is closed first.
    unload();
    // A host keeps a plug-in's code for the life of the process: the
    // libraries it brings along (the drawing and font libraries with their
    // process-wide caches) stay loaded, as they would in a video host.
    d_->library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!d_->library) {
        if (error) *error = dlerror();
        return false;
    }
    // When the symbol is missing, the library is closed again and the error names the entry and
    // the path.
    d_->entry = reinterpret_cast<PF_EntryPointFunc>(dlsym(d_->library, entry.c_str()));
    if (!d_->entry) {
        if (error) *error = "no " + entry + " in " + path;
        unload();
        return false;
    }
    return true;
}

// For an entry point linked into the test itself: no library is held, so symbol() returns null.
void host::attach(PF_EntryPointFunc entry) {
    unload();
    d_->entry = entry;
}

// With the library opened under RTLD_NODELETE, dlclose here leaves its code mapped.
void host::unload() {
    if (d_->library) dlclose(d_->library);
    d_->library = nullptr;
    d_->entry = nullptr;
}

void* host::symbol(const char* name) const {
    return d_->library ? dlsym(d_->library, name) : nullptr;
}

// Builds in-data without an instance just to read the application id chosen from the host kind.
A_long host::appl_id() const {
    PF_InData in;
    d_->fill_in_data(in, nullptr);
    return in.appl_id;
}

PF_InData host::make_in_data(instance* inst) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    PF_InData in;
    d_->fill_in_data(in, inst);
    // The instance's parameters when one is given, otherwise the definitions from parameter setup.
    in.num_params = A_long(inst ? inst->params.size() : d_->definitions.size());
    return in;
}

command_result host::send(PF_Cmd cmd, instance* inst, void* extra, PF_LayerDef* output) {
    command_result r;
    // Without a loaded or attached entry point nothing is sent.
    if (!d_->entry) {
        r.err = PF_Err_INVALID_CALLBACK;
        return r;
    }
    PF_InData in;
    std::vector<PF_ParamDef*> params;
    PF_ParamDef layer_only{};
    PF_LayerDef own_output{};
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        d_->fill_in_data(in, inst);
        if (inst) {
            // Parameter 0 is the input layer: it is pointed at the instance's input world when
            // there is one.
            if (inst->input) inst->input->fill_out(inst->params[0].u.ld);
            for (auto& p : inst->params) params.push_back(&p);
            // An output passed in by the caller takes precedence over the instance's own output
            // world.
            if (!output && inst->output) {
                inst->output->fill_out(own_output);
                output = &own_output;
            }
        } else {
            // Without an instance the plug-in still gets a list holding one layer parameter.
            layer_only.param_type = PF_Param_LAYER;
            params.push_back(&layer_only);
        }
        in.num_params = A_long(params.size());
        // The plug-in starts from the host's handle; for sequence commands, whatever it leaves
        // here becomes the instance's handle.
        r.out.sequence_data = in.sequence_data;
        // The message field is recorded only for the duration of the call and erased right after
        // it.
        d_->message_fields.insert(r.out.return_msg);
    }
    try {
        // Called with the mutex released, so host methods that lock it, such as fail, can run from
        // inside the call.
        r.err = d_->entry(cmd, &in, &r.out, params.data(), output, extra);
    } catch (...) {
        std::lock_guard<std::mutex> lock(d_->mutex);
        d_->overflows.push_back("an exception left EntryPointFunc (command " + std::to_string(cmd) + ")");
        r.err = PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->message_fields.erase(r.out.return_msg);
    // Setdown is included, so whatever the plug-in leaves, null included, replaces the instance's
    // handle.
    if (inst && (cmd == PF_Cmd_SEQUENCE_SETUP || cmd == PF_Cmd_SEQUENCE_RESETUP || cmd == PF_Cmd_SEQUENCE_FLATTEN ||
                 cmd == PF_Cmd_SEQUENCE_SETDOWN)) {
        PF_Handle old = inst->sequence_data;
        inst->sequence_data = r.out.sequence_data;
        // A resetup that answers with a record of its own replaces the one
        // the host made; the host gives its own back.
        if (cmd == PF_Cmd_SEQUENCE_RESETUP && old && old != r.out.sequence_data) {
            auto it = d_->handles.find(old);
            // An old handle that is still locked is kept and shows up in accounting().
            if (it != d_->handles.end() && it->second->locks == 0) {
                std::free(it->second->bytes);
                d_->handles.erase(it);
            }
        }
    }
    return r;
}

command_result host::global_setup() {
    return send(PF_Cmd_GLOBAL_SETUP);
}
command_result host::global_setdown() {
    return send(PF_Cmd_GLOBAL_SETDOWN);
}
command_result host::about() {
    return send(PF_Cmd_ABOUT);
}

command_result host::params_setup() {
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        // Index 0 of the definitions is always the input layer; the plug-in adds its own
        // parameters after it.
        d_->definitions.assign(1, PF_ParamDef{});
        d_->definitions[0].param_type = PF_Param_LAYER;
    }
    command_result r = send(PF_Cmd_PARAMS_SETUP);
    std::lock_guard<std::mutex> lock(d_->mutex);
    // Only a successful setup is remembered, so add_instance retries parameter setup after a
    // failure.
    d_->params_done = r.err == PF_Err_NONE;
    return r;
}

instance& host::add_instance(PF_Err* err) {
    PF_Err e = PF_Err_NONE;
    // The instance is created even when parameter setup fails; then sequence setup is not sent and
    // the error comes back through err.
    if (!d_->params_done) e = params_setup().err;
    instance* inst;
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        d_->instances.push_back(std::make_unique<instance>());
        // Instances are held by unique_ptr, so this pointer stays valid while later instances are
        // added.
        inst = d_->instances.back().get();
        inst->number = d_->next_instance++;
        inst->params = d_->definitions;
    }
    if (e == PF_Err_NONE) e = send(PF_Cmd_SEQUENCE_SETUP, inst).err;
    if (err) *err = e;
    return *inst;
}

instance* host::find(int number) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    for (auto& i : d_->instances)
        if (i->number == number) return i.get();
    return nullptr;
}

std::vector<instance*> host::instances() {
    std::lock_guard<std::mutex> lock(d_->mutex);
    std::vector<instance*> out;
    for (auto& i : d_->instances) out.push_back(i.get());
    return out;
}

namespace {

// A pattern in which every pixel differs from its neighbours.
void fill_pattern(world& w) {
    // Denominators are at least 1, so a world 1 pixel wide or high divides by 1 instead of 0; red
    // runs 0 to 1 across and green 0 to 1 down.
    const int W = std::max(w.width() - 1, 1), Hh = std::max(w.height() - 1, 1);
    for (int y = 0; y < w.height(); ++y)
        for (int x = 0; x < w.width(); ++x) {
            // The blue term repeats every 17 steps; for example, x = 1, y = 0 gives 7/16.
            const double r = double(x) / W, g = double(y) / Hh, b = double((x * 7 + y * 13) % 17) / 16;
            switch (w.type()) {
                case AEGP_WorldType_16:
                    // 16-bit channels are scaled to 32768, with alpha at that full value.
                    w.px16(x, y) = PF_Pixel16{32768, uint16_t(std::lround(r * 32768)), uint16_t(std::lround(g * 32768)),
                                              uint16_t(std::lround(b * 32768))};
                    break;
                case AEGP_WorldType_32:
                    w.pxf(x, y) = PF_PixelFloat{1.0f, float(r), float(g), float(b)};
                    break;
                default:
                    w.px8(x, y) = PF_Pixel8{255, uint8_t(std::lround(r * 255)), uint8_t(std::lround(g * 255)),
                                            uint8_t(std::lround(b * 255))};
            }
        }
}

}  // namespace

PF_Err host::render(instance& inst, AEGP_WorldType type, int width, int height) {
    // Effects render 8 and 16 bits per channel; float worlds are the AEGP suites' only.
    if (type != AEGP_WorldType_8 && type != AEGP_WorldType_16) return PF_Err_BAD_CALLBACK_PARAM;
    std::vector<PF_ParamDef> params;
    std::unique_ptr<world> out;
    PF_InData in;
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        // The input is reused while type and size match, so repeated renders see the same pattern;
        // otherwise it is made again.
        if (!inst.input || inst.input->type() != type || inst.input->width() != width ||
            inst.input->height() != height) {
            inst.input = std::make_unique<world>(type, width, height);
            fill_pattern(*inst.input);
        }
        // Each render works on its own copy of the definitions, as a render
        // thread of a host does.
        params = inst.params;
        // In the copy, the layer parameter points at the input pixels, so the input must stay
        // alive throughout the render.
        inst.input->fill_out(params[0].u.ld);
        out = std::make_unique<world>(type, width, height);
        d_->fill_in_data(in, &inst);
    }
    std::vector<PF_ParamDef*> list;
    for (auto& p : params) list.push_back(&p);
    in.num_params = A_long(list.size());
    PF_LayerDef output;
    out->fill_out(output);
    PF_Err err = PF_Err_NONE;
    for (PF_Cmd cmd : {PF_Cmd_FRAME_SETUP, PF_Cmd_RENDER, PF_Cmd_FRAME_SETDOWN}) {
        PF_OutData od{};
        // Each command starts from the instance's handle, and what the plug-in leaves in
        // od.sequence_data is never taken back.
        od.sequence_data = in.sequence_data;
        {
            std::lock_guard<std::mutex> lock(d_->mutex);
            d_->message_fields.insert(od.return_msg);
        }
        try {
            err = d_->entry ? d_->entry(cmd, &in, &od, list.data(), &output, nullptr) : PF_Err_INVALID_CALLBACK;
        } catch (...) {
            std::lock_guard<std::mutex> lock(d_->mutex);
            d_->overflows.push_back("an exception left EntryPointFunc (command " + std::to_string(cmd) + ")");
            err = PF_Err_INTERNAL_STRUCT_DAMAGED;
        }
        {
            std::lock_guard<std::mutex> lock(d_->mutex);
            d_->message_fields.erase(od.return_msg);
        }
        // The first error ends the sequence, so a failed frame setup skips both the render and the
        // frame setdown.
        if (err != PF_Err_NONE) break;
    }
    std::lock_guard<std::mutex> lock(d_->mutex);
    // The padding check runs before the output is kept; the output replaces the previous one even
    // when a command failed.
    if (!out->padding_intact()) d_->overflows.push_back("render wrote into the row padding of the output");
    inst.output = std::move(out);
    return err;
}

// The thread keeps a reference to inst, so the instance must outlive join_renders; the thread and
// result lists are changed without the mutex, so starting and joining belong on one controlling
// thread.
void host::render_async(instance& inst, AEGP_WorldType type, int width, int height) {
    {
        // The input is made here, on the calling thread, so that renders of
        // one instance started together share it.
        std::lock_guard<std::mutex> lock(d_->mutex);
        if (!inst.input || inst.input->type() != type || inst.input->width() != width ||
            inst.input->height() != height) {
            inst.input = std::make_unique<world>(type, width, height);
            fill_pattern(*inst.input);
        }
    }
    auto result = std::make_shared<PF_Err>(PF_Err_NONE);
    d_->render_results.push_back(result);
    d_->render_threads.emplace_back(
        [this, &inst, type, width, height, result] { *result = render(inst, type, width, height); });
}

// Results come back in the order the renders started; both lists are emptied, so a second call
// returns nothing.
std::vector<PF_Err> host::join_renders() {
    for (auto& t : d_->render_threads) t.join();
    d_->render_threads.clear();
    std::vector<PF_Err> out;
    for (auto& r : d_->render_results) out.push_back(*r);
    d_->render_results.clear();
    return out;
}

PF_Err host::set_value(instance& inst, PF_ParamIndex index, const std::function<void(PF_ParamDef&)>& change) {
    bool supervised;
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        // Index 0, the input layer, is refused along with indices past the end.
        if (index < 1 || index >= PF_ParamIndex(inst.params.size())) return PF_Err_INVALID_INDEX;
        change(inst.params[size_t(index)]);
        supervised = inst.params[size_t(index)].flags & PF_ParamFlag_SUPERVISE;
    }
    // The plug-in is told of the change only for parameters flagged SUPERVISE.
    if (!supervised) return PF_Err_NONE;
    PF_UserChangedParamExtra extra{index};
    return send(PF_Cmd_USER_CHANGED_PARAM, &inst, &extra).err;
}

// Skips the input layer and returns the first parameter whose name matches, or -1 when none does.
int host::param_index(const instance& inst, const std::string& name) const {
    for (size_t i = 1; i < inst.params.size(); ++i)
        if (name == inst.params[i].name) return int(i);
    return -1;
}

PF_Err host::update_params_ui(instance& inst) {
    return send(PF_Cmd_UPDATE_PARAMS_UI, &inst).err;
}
PF_Err host::do_dialog(instance& inst) {
    return send(PF_Cmd_DO_DIALOG, &inst).err;
}

PF_Err host::save(instance& inst) {
    // The saved bytes are those of whatever handle the instance holds after the flatten; on error
    // the earlier saved bytes stay.
    const command_result r = send(PF_Cmd_SEQUENCE_FLATTEN, &inst);
    if (r.err != PF_Err_NONE) return r.err;
    inst.saved = handle_bytes(inst.sequence_data);
    return PF_Err_NONE;
}

PF_Err host::reopen(instance& inst) {
    // Closing the project sets the instance down; opening it again makes a
    // new record with the saved bytes.
    if (!inst.deleted && inst.sequence_data) {
        // The handle the plug-in leaves after setdown is replaced below without being freed here;
        // if it is not disposed, accounting() lists it.
        const PF_Err err = send(PF_Cmd_SEQUENCE_SETDOWN, &inst).err;
        if (err != PF_Err_NONE) return err;
    }
    inst.sequence_data = new_handle_with(inst.saved);
    inst.deleted = false;
    return send(PF_Cmd_SEQUENCE_RESETUP, &inst).err;
}

instance& host::duplicate(instance& inst, PF_Err* err) {
    // If the flatten fails, the copy is still made but gets no handle and no resetup.
    PF_Err e = send(PF_Cmd_SEQUENCE_FLATTEN, &inst).err;
    instance* copy;
    {
        std::lock_guard<std::mutex> lock(d_->mutex);
        d_->instances.push_back(std::make_unique<instance>());
        copy = d_->instances.back().get();
        copy->number = d_->next_instance++;
        // The copy starts with the same parameter values as the original.
        copy->params = inst.params;
    }
    if (e == PF_Err_NONE) {
        copy->sequence_data = new_handle_with(handle_bytes(inst.sequence_data));
        e = send(PF_Cmd_SEQUENCE_RESETUP, copy).err;
    }
    if (err) *err = e;
    return *copy;
}

PF_Err host::remove(instance& inst) {
    const PF_Err err = send(PF_Cmd_SEQUENCE_SETDOWN, &inst).err;
    // Marked deleted even when setdown fails.
    inst.deleted = true;
    return err;
}

void host::set_iterate_threads(int threads) {
    // Values below 1 become 1.
    d_->iterate_threads = std::max(threads, 1);
}
void host::set_view_has_transform(bool has) {
    d_->view_has_transform = has;
}
void host::set_active_item(bool has) {
    d_->active_item = has;
}

void host::set_bundle(const std::string& name, uint32_t version_number) {
    platform::macos::set_main_bundle(name, version_number);
}

void* host::make_main_window() {
    namespace pm = platform::macos;
    // The window is created once, 1280 by 720, and reused by later calls; the destructor closes
    // and releases it.
    if (!d_->main_window) {
        pm::window_ref w = pm::window_create(pm::rect{0, 0, 1280, 720}, pm::style_titled | pm::style_closable,
                                             pm::backing_buffered, false, 0);
        pm::window_set_title(w, "Test host");
        pm::window_set_released_when_closed(w, false);
        pm::window_make_key_and_order_front(w);
        d_->main_window = w;
    }
    return d_->main_window;
}

void host::set_screens(const std::vector<std::pair<int, int>>& sizes) {
    std::vector<platform::macos::rect> frames;
    double x = 0;
    // Screens are laid side by side from x = 0: 1920 × 1080 followed by 1280 × 720 gives frames at
    // x 0 and x 1920.
    for (const auto& [w, h] : sizes) {
        frames.push_back(platform::macos::rect{x, 0, double(w), double(h)});
        x += w;
    }
    platform::macos::set_screens(frames);
}

void host::inject(const std::string& function, PF_Err error, int nth) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    // Rules pile up per function; a negative nth becomes 0, which fails every call.
    d_->faults[function].push_back({error, std::max(nth, 0)});
}

void host::refuse_suite(const std::string& name, A_long version) {
    std::lock_guard<std::mutex> lock(d_->mutex);
    d_->refused.insert({name, version});
}

void host::clear_faults() {
    std::lock_guard<std::mutex> lock(d_->mutex);
    // Call counts are kept, so calls() still reports what happened before.
    d_->faults.clear();
    d_->refused.clear();
}

int host::calls(const std::string& function) const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    auto it = d_->call_counts.find(function);
    return it == d_->call_counts.end() ? 0 : it->second;
}

std::vector<stream_write> host::stream_writes() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->stream_writes;
}

std::vector<dynamic_flag_write> host::dynamic_flag_writes() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->dynamic_flags;
}

std::vector<param_ui_update> host::param_ui_updates() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->ui_updates;
}

std::vector<std::string> host::options_button_names() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->options_button_names;
}

int host::custom_ui_registrations() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    return d_->custom_ui_registrations;
}

std::vector<std::string> host::accounting() const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    std::vector<std::string> out = d_->overflows;
    for (const auto& [key, held] : d_->suites_held)
        if (held > 0)
            out.push_back("suite \"" + key.first + "\" version " + std::to_string(key.second) + " acquired " +
                          std::to_string(held) + " time(s) more than released");
    // A handle held by any instance, deleted or not, counts as in the project; every other
    // recorded handle is reported as not disposed.
    std::set<PF_Handle> project;
    for (const auto& i : d_->instances)
        if (i->sequence_data) project.insert(i->sequence_data);
    for (const auto& [h, rec] : d_->handles) {
        if (rec->locks > 0)
            out.push_back("handle of " + std::to_string(rec->size) + " bytes locked " + std::to_string(rec->locks) +
                          " time(s) more than unlocked");
        if (!project.count(h)) out.push_back("handle of " + std::to_string(rec->size) + " bytes not disposed");
    }
    for (const auto& [id, w] : d_->aegp_worlds)
        if (!w.owned_by_receipt)
            out.push_back("world of " + std::to_string(w.pixels->width()) + " x " + std::to_string(w.pixels->height()) +
                          " not disposed");
    if (!d_->pf_worlds.empty())
        out.push_back(std::to_string(d_->pf_worlds.size()) + " world(s) of new_world not disposed");
    if (!d_->checked_out.empty())
        out.push_back(std::to_string(d_->checked_out.size()) + " layer(s) checked out and not checked in");
    if (!d_->receipts.empty()) out.push_back(std::to_string(d_->receipts.size()) + " frame(s) not checked in");
    if (!d_->effects.empty()) out.push_back(std::to_string(d_->effects.size()) + " effect reference(s) not disposed");
    if (!d_->streams.empty()) out.push_back(std::to_string(d_->streams.size()) + " stream(s) not disposed");
    if (!d_->render_options.empty())
        out.push_back(std::to_string(d_->render_options.size()) + " layer render option(s) not disposed");
    return out;
}

PF_Handle host::new_handle_with(const std::vector<unsigned char>& bytes) {
    PF_Handle h = nullptr;
    // Allocated before taking the lock; for no bytes nothing is allocated and the size is 0.
    auto rec = std::make_unique<handle_record>();
    if (!bytes.empty()) {
        rec->bytes = std::malloc(bytes.size());
        if (!rec->bytes) throw std::bad_alloc();
        std::memcpy(rec->bytes, bytes.data(), bytes.size());
    }
    rec->size = bytes.size();
    std::lock_guard<std::mutex> lock(d_->mutex);
    // The handle is the address of the record's bytes pointer, which stays put because the record
    // lives on the heap.
    h = &rec->bytes;
    d_->handles[h] = std::move(rec);
    return h;
}

std::vector<unsigned char> host::handle_bytes(PF_Handle h) const {
    std::lock_guard<std::mutex> lock(d_->mutex);
    auto it = d_->handles.find(h);
    // An unknown handle or one without bytes gives an empty vector.
    if (it == d_->handles.end() || !it->second->bytes) return {};
    const auto* b = static_cast<const unsigned char*>(it->second->bytes);
    return std::vector<unsigned char>(b, b + it->second->size);
}

}  // namespace fxhost
