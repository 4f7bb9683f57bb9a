#pragma once
// The host's inner state, shared by its units. One live host per process:
// the plug-in's callbacks find it through `current()`.

#include "fxhost.h"
#include "fxhost_pool.h"

#include <atomic>
#include <deque>
#include <set>
#include <thread>
#include <utility>

namespace fxhost {

struct handle_record {
    void* bytes = nullptr;  // must stay first: the handle points here
    size_t size = 0;
    int locks = 0;
};

struct fault_rule {
    PF_Err error;
    int nth;  // 0: every call
};

struct host::impl {
    host_kind kind;
    mutable std::mutex mutex;
    void* library = nullptr;
    PF_EntryPointFunc entry = nullptr;

    PF_UtilCallbacks utils{};
    SPBasicSuite basic{};

    // Faults.
    std::map<std::string, std::vector<fault_rule>> faults;
    std::map<std::string, int> call_counts;
    std::set<std::pair<std::string, A_long>> refused;

    // Books.
    std::map<std::pair<std::string, A_long>, int> suites_held;
    std::map<PF_Handle, std::unique_ptr<handle_record>> handles;
    uint64_t next_ref = 0x10000;
    struct aegp_world {
        std::unique_ptr<world> pixels;
        bool owned_by_receipt = false;
    };
    std::map<uint64_t, aegp_world> aegp_worlds;
    std::map<uint64_t, std::unique_ptr<world>> pf_worlds;       // new_world
    std::map<uint64_t, std::unique_ptr<world>> checked_out;     // checkout_layer
    std::map<uint64_t, int> effects;                            // effect ref -> instance
    std::map<uint64_t, std::pair<int, PF_ParamIndex>> streams;  // stream -> instance, index
    std::map<uint64_t, int> render_options;                     // options -> instance
    std::map<uint64_t, uint64_t> receipts;                      // receipt -> world
    std::vector<std::string> overflows;
    std::set<const char*> message_fields;  // return_msg of commands in flight

    // Records.
    std::vector<stream_write> stream_writes;
    std::vector<dynamic_flag_write> dynamic_flags;
    std::vector<param_ui_update> ui_updates;
    std::vector<std::string> options_button_names;
    int custom_ui_registrations = 0;

    // Project.
    bool params_done = false;
    std::vector<PF_ParamDef> definitions;  // [0] the input layer
    std::deque<std::string> texts;         // names and item lists the definitions point to
    std::vector<std::unique_ptr<instance>> instances;
    int next_instance = 1;

    // Settings.
    // Read by callbacks on render threads.
    std::atomic<int> iterate_threads{1};
    std::atomic<bool> view_has_transform{true};
    std::atomic<bool> active_item{true};

    void* main_window = nullptr;
    std::vector<std::thread> render_threads;
    std::vector<std::shared_ptr<PF_Err>> render_results;
    // Last, so that its threads stop before anything they might reach goes.
    iterate_pool pixel_threads;

    explicit impl(host_kind k);

    // Counts a call and tells whether it is to fail (with which error).
    bool fail(const char* function, PF_Err& error);
    uint64_t new_ref() { return next_ref++; }
    int instance_of(PF_ProgPtr effect_ref) const;
    world* find_aegp_world(AEGP_WorldH h);

    void fill_in_data(PF_InData& in, instance* inst);
    const void* suite(const std::string& name, A_long version) const;
};

host::impl* current();

// Where an effect reference points: instance number + base; base alone for
// commands of no instance.
constexpr uintptr_t effect_ref_base = 0x7000;
inline PF_ProgPtr effect_ref_of(int instance_number) {
    return reinterpret_cast<PF_ProgPtr>(effect_ref_base + uintptr_t(instance_number));
}

template <class T>
T* as_ref(uint64_t id) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(id));
}
inline uint64_t ref_id(const void* p) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p));
}

// Callbacks and suites (fxhost_callbacks.cpp).
void install_callbacks(host::impl& d);
void fill_interact_callbacks(PF_InteractCallbacks& inter);

}  // namespace fxhost
