#pragma once
// The host object a component sees in the video host, and the host state the
// editor dialog collects for one command.

#include "aegp_suite_handler.h"
#include "fxhost_api.h"
#include "kv_source/kv1_host.h"

#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace kv1 {

class scoped_globals;

class aex_host_interface : public chost_v1 {
public:
    explicit aex_host_interface(std::weak_ptr<icomponent_v1> component);
    ~aex_host_interface() override;

    uint32_t get_type() override;
    std::string get_vendor() override;
    std::string get_name() override;
    version_record get_version() override;
    uint32_t get_language() override;
    bool get_host_window(void** out) override;
    bool has_working_color_profile() override;
    bool convert_to_working_color_profile(param_argb& colour) override;
    bool convert_to_monitor_color_profile(image& picture) override;
    void notify(event e) override;

    // The smallest index of a parameter the editor changed, removed; -1 when none.
    int pop_dirty_param();
    // Set while the editor dialog runs (null clears); not owned.
    void set_globals(scoped_globals* g);
    // While set, frames keep the component's values: the editor's edits reach
    // the host only when it closes.
    bool editor_open() const { return editor_flag.load(); }
    std::vector<bool> get_enabled_bits();

    // The host's values that the component last took in for a frame, so that
    // a render can tell whether another frame's setup changed them. Guarded by
    // the adapter's component mutex.
    std::vector<uint8_t> frame_values;

    // Shared by every host object: 1 After Effects, 2 Premiere Pro, else -1.
    static std::atomic<int32_t> host_type;

private:
    std::vector<bool> enabled_bits;
    std::set<int> dirty_params;
    std::mutex dirty_mutex;
    scoped_globals* globals = nullptr;
    std::atomic<bool> editor_flag{false};
};

// Host state of one editor dialog command: suites, the effect, the input
// frame, an output world of its size and the current viewer's colour
// transform. Each resource it takes gives itself back, also when the
// construction stops part-way with a thrown 516.
class scoped_globals {
public:
    scoped_globals(PF_InData* in_data, aex_host_interface* host);
    ~scoped_globals();
    scoped_globals(const scoped_globals&) = delete;
    scoped_globals& operator=(const scoped_globals&) = delete;

    AEGP_SuiteHandler* getSuiteHandler() { return &suite_handler; }
    PF_EffectWorld* getInputLayer() { return &input_param.u.ld; }
    PF_EffectWorld* getOutputLayer() { return &output_layer; }
    bool getHasProfile() const { return has_profile; }
    AEGP_ItemViewP* getMRUView() { return &mru_view; }
    PF_PixelFloat* getMonitorRGBPtr32() const { return monitor_rgb; }

private:
    void fetch_upstream_frame();
    void release() noexcept;

    PF_InData* in_data;
    AEGP_SuiteHandler suite_handler;
    aex_host_interface* host;
    // Members below give back what they hold when they go.
    struct effect_holder {
        AEGP_SuiteHandler* suites = nullptr;
        AEGP_EffectRefH effect = nullptr;
        void reset() noexcept;
        ~effect_holder() { reset(); }
    };
    struct receipt_holder {
        AEGP_SuiteHandler* suites = nullptr;
        AEGP_FrameReceiptH receipt = nullptr;
        void reset() noexcept;
        ~receipt_holder() { reset(); }
    };
    struct world_holder {
        AEGP_SuiteHandler* suites = nullptr;
        AEGP_WorldH world = nullptr;
        void reset() noexcept;
        ~world_holder() { reset(); }
    };
    struct options_holder {
        AEGP_SuiteHandler* suites = nullptr;
        AEGP_LayerRenderOptionsH options = nullptr;
        void reset() noexcept;
        ~options_holder() { reset(); }
    };
    // Premiere Pro's checked-out input and new output world.
    struct layer_holder {
        PF_InData* in_data = nullptr;
        PF_ParamDef* param = nullptr;
        bool checked_out = false;
        void reset() noexcept;
        ~layer_holder() { reset(); }
    };
    struct pf_world_holder {
        PF_InData* in_data = nullptr;
        PF_EffectWorld* world = nullptr;
        bool made = false;
        void reset() noexcept;
        ~pf_world_holder() { reset(); }
    };

    bool effect_valid = false;
    effect_holder effect;
    receipt_holder frame_receipt;
    world_holder output_world_handle;
    PF_ParamDef input_param{};
    PF_EffectWorld output_layer{};
    layer_holder input_checkout;
    pf_world_holder output_new_world;
    bool has_profile = false;
    AEGP_ItemViewP mru_view = nullptr;
    PF_PixelFloat* monitor_rgb = nullptr;
    bool registered = false;
};

}  // namespace kv1
