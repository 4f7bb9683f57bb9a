#pragma once
// The adapter between the video host's effect interface and a component:
// the command handlers that `EntryPointFunc` dispatches to, the pixel
// routine, and the process-wide state they share.
//
// Components are made through one seam, `kv1::make_effect_component()`,
// which the effect library defines (tests link a stand-in).

#include "aegp_suite_handler.h"
#include "fxhost_api.h"
#include "kv_source/kv1_interfaces.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define KV1_EXPORT __attribute__((visibility("default")))

extern "C" KV1_EXPORT PF_Err EntryPointFunc(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[],
                                            PF_LayerDef* output, void* extra);

// Commands without an effect instance.
PF_Err About(PF_InData* in_data, PF_OutData* out_data);
PF_Err GlobalSetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err GlobalSetdown(PF_InData* in_data);

// Parameters.
PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err SynchronizeComponentParameter(PF_InData* in_data, PF_ParamDef* def);
PF_Err SynchronizeHostParameters(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);
PF_Err UserChangedParam(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                        PF_UserChangedParamExtra* extra);
PF_Err UpdateParamsUI(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[]);

// Sequence data.
PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data);
PF_Err SequenceFlatten(PF_InData* in_data, PF_OutData* out_data);
PF_Err SequenceSetdown(PF_InData* in_data, PF_OutData* out_data);

// Frames.
PF_Err FrameSetup(PF_InData* in_data, PF_ParamDef* params[]);
PF_Err Render(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);
PF_Err FrameSetdown(PF_InData* in_data);
// Runs every pixel of `src` through the component's lookup into `dst` with
// the host's iterate callback of the destination's depth.
PF_Err render_pixels(PF_InData* in_data, kv1::icomponent_v1* component, PF_EffectWorld* src, PF_EffectWorld* dst);
PF_Err render_pixel8(void* refcon, A_long x, A_long y, PF_Pixel* in, PF_Pixel* out);
PF_Err render_pixel16(void* refcon, A_long x, A_long y, PF_Pixel16* in, PF_Pixel16* out);

namespace kv1 {

// Defined by the effect library: a new, uninitialised effect component.
std::shared_ptr<icomponent_v1> make_effect_component();

namespace aex {

// The command table; `EntryPointFunc` adds that nothing escapes.
PF_Err dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra);

// ---- Sequence record ---------------------------------------------------------
// "1xea", i32 state size, u64 instance id, then the component's state blob.
constexpr uint32_t record_magic = 0x61657831u;
constexpr size_t record_header_size = 16;

struct record_header {
    uint32_t magic = 0;
    int32_t state_size = 0;
    uint64_t instance_id = 0;
};

// Reads the header of `size` bytes: false when fewer than 16 bytes or another
// magic; with `check_state`, also when the state size is negative or runs past
// the bytes.
bool read_record_header(const uint8_t* bytes, uint64_t size, record_header& out, bool check_state);
void write_record_header(uint8_t* bytes, const record_header& header);

// Locks a host handle for the life of the object; every path unlocks, once.
// A null handle (or suite) locks nothing and has no bytes.
class handle_lock {
public:
    handle_lock(const PF_HandleSuite2* hs, PF_Handle h)
        : hs_(h ? hs : nullptr), h_(hs ? h : nullptr), bytes_(hs_ ? hs_->host_lock_handle(h_) : nullptr) {}
    ~handle_lock() { unlock(); }
    handle_lock(const handle_lock&) = delete;
    handle_lock& operator=(const handle_lock&) = delete;
    uint8_t* bytes() const { return static_cast<uint8_t*>(bytes_); }
    void unlock() {
        if (h_) hs_->host_unlock_handle(h_);
        h_ = nullptr;
        bytes_ = nullptr;
    }

private:
    const PF_HandleSuite2* hs_;
    PF_Handle h_;
    void* bytes_;
};

// ---- Process-wide state --------------------------------------------------------

// The effect components of the process by instance id, with the handle that
// claims each id (a duplicated record carries a claimed id and gets its own).
// Every operation takes the registry's own lock; it never holds it while
// calling into a component.
class instance_registry {
public:
    std::shared_ptr<icomponent_v1> find(uint64_t id) const;
    bool contains(uint64_t id) const;
    void put(uint64_t id, std::shared_ptr<icomponent_v1> component);
    // Removes and returns the entry with the smallest id; false when empty.
    bool take_first(uint64_t& id, std::shared_ptr<icomponent_v1>& component);
    size_t size() const;
    // The handle that claims the id, null when none.
    PF_Handle claimant(uint64_t id) const;
    void claim(uint64_t id, PF_Handle handle);
    void release_claim(uint64_t id, PF_Handle handle);
    // A random id that is not registered.
    uint64_t draw_id();

private:
    mutable std::mutex mutex;
    std::map<uint64_t, std::shared_ptr<icomponent_v1>> components;
    std::map<uint64_t, PF_Handle> claims;
};

instance_registry& component_instances();
// Serialises render commands, the per-frame parameter copy and state restores.
extern std::mutex component_mutex;
// Two one-row float worlds of the colour grid (After Effects only).
constexpr int grid_edge = 18;
constexpr int grid_pixels = grid_edge * grid_edge * grid_edge;
constexpr float grid_step = 0.003921569f;  // 1/255; a grid channel is 15 i x this
extern AEGP_WorldH color_grid_world;
extern AEGP_WorldH display_grid_world;
// The application's key window, taken once and kept.
extern std::atomic<void*> cached_host_window;
void cache_host_window();

// The registered component named by the instance's sequence data; null when
// the handle, its bytes, a valid header or the registration is missing. Reads
// the header under a lock of the handle.
std::shared_ptr<icomponent_v1> lookup_instance(AEGP_SuiteHandler& suites, PF_InData* in_data,
                                               record_header* header = nullptr);

// A new component with its adapter host, initialised.
std::shared_ptr<icomponent_v1> create_instance();

// Copies one host definition into the component parameter of the same name.
void synchronize_component_parameter(icomponent_v1& component, const PF_ParamDef& def);

// The text cut to at most `max_bytes`, never inside a UTF-8 sequence.
std::string cut_text(const std::string& text, size_t max_bytes);

}  // namespace aex
}  // namespace kv1
