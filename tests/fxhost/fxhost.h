#pragma once
// A test host for effect plug-ins: loads a plug-in (HuvolaFx.so or a test
// effect) with dlopen and sends it the host's commands as After Effects,
// Premiere Pro or another host would.
//
// It keeps a small project (effect instances with their parameter
// definitions and sequence data), serves the callbacks and suites that the
// plug-in uses, and keeps the books: after a test, `accounting()` lists every
// suite not released, handle still locked or not given back, world, effect,
// stream, frame or checked-out layer not given back, and every write past a
// message or name field. A clean run lists nothing.
//
// Faults can be injected: the n-th (or every) call of a named function or
// callback answers a chosen error, or a suite cannot be acquired.
//
// One host at a time per process (the plug-in's callbacks carry no host).
// Commands may be sent from several threads, as a host's render threads do;
// the host's own records are guarded.

#include "fxhost_api.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fxhost {

enum class host_kind { after_effects, premiere, other };

// What the host's colour settings do to a channel (0..1) when transforming
// into a viewer's colour space: a square root, so tests can predict it. A
// viewer without a colour transform (`set_view_has_transform(false)`) leaves
// the channels as they are.
float view_curve(float v);

// A world of pixels the host owns: 8-bit, 16-bit or float, rows padded
// beyond the pixels (the padding holds a known pattern that `padding_intact`
// checks), allocated to the exact byte so over-reads are caught.
class world {
public:
    world(AEGP_WorldType type, int width, int height, int padding_pixels = 3);
    ~world();
    world(const world&) = delete;
    world& operator=(const world&) = delete;

    AEGP_WorldType type() const { return type_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int32_t rowbytes() const { return rowbytes_; }
    size_t pixel_size() const;
    unsigned char* row(int y) { return data_ + size_t(y) * size_t(rowbytes_); }
    const unsigned char* row(int y) const { return data_ + size_t(y) * size_t(rowbytes_); }
    void* data() { return data_; }
    PF_Pixel8& px8(int x, int y) { return reinterpret_cast<PF_Pixel8*>(row(y))[x]; }
    PF_Pixel16& px16(int x, int y) { return reinterpret_cast<PF_Pixel16*>(row(y))[x]; }
    PF_PixelFloat& pxf(int x, int y) { return reinterpret_cast<PF_PixelFloat*>(row(y))[x]; }
    bool padding_intact() const;
    // A world of the same kind and size with the same pixels.
    std::unique_ptr<world> copy() const;
    PF_LRect extent_hint;  // the whole world unless a test narrows it
    // Describes the world as an effect world (`reserved0` names this world).
    void fill_out(PF_EffectWorld& out);

private:
    AEGP_WorldType type_;
    int width_, height_;
    int32_t rowbytes_;
    unsigned char* data_ = nullptr;
    size_t bytes_ = 0;
};

// One recorded write into the host's parameter streams.
struct stream_write {
    int instance;
    PF_ParamIndex index;
    AEGP_StreamVal2 value;
};
struct dynamic_flag_write {
    int instance;
    PF_ParamIndex index;
    AEGP_DynStreamFlags flag;
    bool set;
};
struct param_ui_update {
    int instance;
    PF_ParamIndex index;
    PF_ParamUIFlags ui_flags;
};

// An effect instance of the project.
struct instance {
    int number = 0;  // the host's own number, from 1
    PF_Handle sequence_data = nullptr;
    std::vector<PF_ParamDef> params;  // [0] the input layer, then the registered parameters
    std::unique_ptr<world> input;     // what the layer below the effect shows
    std::unique_ptr<world> output;
    std::vector<unsigned char> saved;  // the sequence bytes of the last save
    bool deleted = false;
};

struct command_result {
    PF_Err err = PF_Err_NONE;
    PF_OutData out{};
};

class host {
public:
    explicit host(host_kind kind = host_kind::after_effects);
    ~host();
    host(const host&) = delete;
    host& operator=(const host&) = delete;

    // ---- Plug-in ------------------------------------------------------------
    // dlopen with the entry "EntryPointFunc"; false and a reason on failure.
    bool load(const std::string& path, std::string* error = nullptr);
    // The same with the entry a bundle's registration names.
    bool load_entry(const std::string& path, const std::string& entry, std::string* error = nullptr);
    void unload();
    // Drives an entry linked into the calling program instead of a loaded
    // library (in-process tests of a plug-in's code).
    void attach(PF_EntryPointFunc entry);
    void* symbol(const char* name) const;
    host_kind kind() const { return kind_; }
    A_long appl_id() const;

    // The in data of a command for the instance (or none): callbacks, suites
    // and the instance's sequence data. Tests call the host's callbacks
    // through it directly.
    PF_InData make_in_data(instance* inst = nullptr);

    // ---- Commands -----------------------------------------------------------
    // Sends any command. `inst` gives effect_ref, sequence data and params;
    // after the command the instance keeps the out data's sequence data when
    // the command set one. The out data comes back in the result.
    command_result send(PF_Cmd cmd, instance* inst = nullptr, void* extra = nullptr, PF_LayerDef* output = nullptr);

    command_result global_setup();
    command_result global_setdown();
    command_result about();
    // Parameter setup (once per host; later instances copy the definitions).
    command_result params_setup();
    // A new instance: params setup when not done, then sequence setup.
    instance& add_instance(PF_Err* err = nullptr);
    instance* find(int number);
    std::vector<instance*> instances();

    // Frame setup, render and frame setdown of one frame; stops at the first
    // error. The instance's input and output worlds are made on first use.
    PF_Err render(instance& inst, AEGP_WorldType type = AEGP_WorldType_8, int width = 16, int height = 8);
    // The same on another thread, as a host's render thread; `join_renders`
    // waits for them and answers their results in the order started.
    void render_async(instance& inst, AEGP_WorldType type = AEGP_WorldType_8, int width = 16, int height = 8);
    std::vector<PF_Err> join_renders();

    // Sets a parameter's value as the user would (index into params, from 1),
    // then, when the definition asks for supervision, sends the user change.
    PF_Err set_value(instance& inst, PF_ParamIndex index, const std::function<void(PF_ParamDef&)>& change);
    int param_index(const instance& inst, const std::string& name) const;
    PF_Err update_params_ui(instance& inst);
    PF_Err do_dialog(instance& inst);

    // Project: save flattens each instance and keeps a byte copy of its
    // sequence data; reopen gives each saved instance a new handle with those
    // bytes and sends resetup; duplicate flattens and resets up a copy;
    // delete sends setdown.
    PF_Err save(instance& inst);
    PF_Err reopen(instance& inst);
    instance& duplicate(instance& inst, PF_Err* err = nullptr);
    PF_Err remove(instance& inst);

    // ---- Settings -------------------------------------------------------------
    void set_iterate_threads(int threads);  // 1 = on the calling thread
    void set_view_has_transform(bool has);  // the viewer has a colour transform (default: yes)
    void set_active_item(bool has);         // a composition is active
    // Host application as the plug-in reads it: its bundle (name and packed
    // version number), its main window as key window, the screens.
    void set_bundle(const std::string& name, uint32_t version_number);
    void* make_main_window();  // a platform::macos window; released with the host
    void set_screens(const std::vector<std::pair<int, int>>& sizes);  // side by side

    // ---- Faults ---------------------------------------------------------------
    // The n-th call (from 1; 0 = every call) of the named function or
    // callback answers `error` (pointer results: null) from now on.
    void inject(const std::string& function, PF_Err error, int nth = 0);
    // Acquiring the suite fails (version 0: every version).
    void refuse_suite(const std::string& name, A_long version = 0);
    void clear_faults();
    int calls(const std::string& function) const;

    // ---- Records ---------------------------------------------------------------
    std::vector<stream_write> stream_writes() const;
    std::vector<dynamic_flag_write> dynamic_flag_writes() const;
    std::vector<param_ui_update> param_ui_updates() const;
    std::vector<std::string> options_button_names() const;
    int custom_ui_registrations() const;

    // Problems found so far: resources not given back and writes past a
    // field. Handles that are an instance's sequence data belong to the
    // project and are not counted, unless still locked.
    std::vector<std::string> accounting() const;

    // A handle with a copy of the bytes, as the host makes when it reopens.
    PF_Handle new_handle_with(const std::vector<unsigned char>& bytes);
    std::vector<unsigned char> handle_bytes(PF_Handle h) const;

    struct impl;

private:
    host_kind kind_;
    std::unique_ptr<impl> d_;
};

}  // namespace fxhost
