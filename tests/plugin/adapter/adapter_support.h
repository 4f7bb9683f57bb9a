#pragma once
// In-process tests of the host adapter: the component seam answers with a
// stub of the effect's 52 parameters whose look the tests choose, and a
// fixture drives the adapter's entry through the test host.

#include "kv1_test_support.h"
#include "fxhost.h"
#include "kv_source/kv1_aex.h"
#include "kv_source/kv1_aex_host.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace adapter_test {

// What the stub's lookup gives.
enum class look {
    identity,  // the input colour
    two,       // every channel 2.0
    not_a_number,
    contrast,  // red = "Global Contrast" / 100 as taken at the last event 5, else the input
};

// How the seam behaves for the components it makes from now on.
struct seam_settings {
    std::atomic<look> lookup{look::identity};
    std::atomic<int> fail{0};  // 1: throws std::bad_alloc, 2: std::runtime_error
    // Extra integral and continuous parameters after the 52, for the mapping cases.
    std::atomic<bool> mapping_parameters{false};
    // When set, the editor view the components make (the dialog tests' views).
    std::function<std::shared_ptr<kv1::iview_v1>(std::weak_ptr<kv1::icomponent_v1>)> view_maker;
};
seam_settings& seam();

class adapter_stub : public kv1_test::stub_component {
public:
    void init_component() override;
    void notify(kv1::event e) override;
    void lookup_color(int x, int y, const kv1::param_argb& in, kv1::param_argb& out) override;
    std::shared_ptr<kv1::iview_v1> create_view() override;

    std::vector<uint32_t> event_kinds();
    float contrast_at_prepare = 0.0f;

private:
    std::mutex events_mutex;
};

// Every component the seam made, in order; the terminations seen, in order.
std::vector<std::shared_ptr<adapter_stub>> made_components();
std::vector<adapter_stub*> terminated_components();
void reset_seam();

// A host with the adapter's entry attached and global setup done; global
// setdown and the host's books at the end.
class host_fixture {
public:
    explicit host_fixture(fxhost::host_kind kind = fxhost::host_kind::after_effects);
    ~host_fixture();
    fxhost::host host;
    PF_Err setup_result = PF_Err_NONE;
    PF_OutData setup_out{};

    // The component registered for an instance's record, null when none.
    std::shared_ptr<kv1::icomponent_v1> component_of(fxhost::instance& inst);
    uint64_t id_of(fxhost::instance& inst);
    // Sends a command straight to the entry with the instance's in data and
    // parameter list, so tests can change both first.
    PF_Err send_raw(PF_Cmd cmd, PF_InData& in, std::vector<PF_ParamDef*>& params, PF_OutData* out = nullptr,
                    PF_LayerDef* output = nullptr, void* extra = nullptr);
    std::vector<PF_ParamDef*> param_list(fxhost::instance& inst);
    // Global setdown (once), then the host's books: empty when everything
    // the plug-in took was given back.
    std::vector<std::string> books();

private:
    bool set_down = false;
};

}  // namespace adapter_test
