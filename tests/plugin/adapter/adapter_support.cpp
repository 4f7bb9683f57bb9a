/*
 * Supplies the in-process component seam and the host fixture for the adapter tests.
 * kv1::make_effect_component either throws as seam().fail asks or builds an adapter_stub,
 * recording it in a mutex-guarded list, and each stub adds itself to a second list when it sees
 * the terminated event. seam() is one process-wide settings object that stubs read at
 * initialisation, at view creation and at every colour lookup, so tests change it before the
 * adapter makes or uses a component. host_fixture resets the seam, attaches EntryPointFunc and
 * runs global setup on construction; it runs global setdown once, in books() or in the destructor,
 * after joining render threads.
 */
#include "adapter_support.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace adapter_test {

namespace {

// Guards both made and terminated, which the seam, stub notifications and test readers may touch
// from different threads.
std::mutex made_mutex;
std::vector<std::shared_ptr<adapter_stub>> made;
// Raw pointers used only to compare identity and order; they are not owners.
std::vector<adapter_stub*> terminated;

}  // namespace

seam_settings& seam() {
    static seam_settings s;
    return s;
}

// The atomic fields are stored without the lock; only the two lists need it.
void reset_seam() {
    seam().lookup = look::identity;
    seam().fail = 0;
    seam().mapping_parameters = false;
    seam().view_maker = nullptr;
    std::lock_guard<std::mutex> lock(made_mutex);
    made.clear();
    terminated.clear();
}

std::vector<std::shared_ptr<adapter_stub>> made_components() {
    std::lock_guard<std::mutex> lock(made_mutex);
    // Returns a copy under the lock, so callers can iterate while the adapter keeps making
    // components.
    return made;
}

std::vector<adapter_stub*> terminated_components() {
    std::lock_guard<std::mutex> lock(made_mutex);
    return terminated;
}

void adapter_stub::init_component() {
    stub_component::init_component();
    if (seam().mapping_parameters) {
        // A weak reference lets the parameters point back without keeping the component alive;
        // shared_from_this needs the stub to be owned by a shared_ptr already, which
        // make_effect_component ensures.
        std::weak_ptr<kv1::icomponent_v1> self = shared_from_this();
        parameters.push_back(std::make_shared<kv1::cparameter_integral_v1>(self, "Sixteen", 0, 15, 3));
        parameters.push_back(std::make_shared<kv1::cparameter_integral_v1>(self, "Fifteen", 0, 14, 3));
        parameters.push_back(std::make_shared<kv1::cparameter_continuous_v1>(self, "Narrow", 0.0f, 99.5f, 1.0f));
        parameters.push_back(std::make_shared<kv1::cparameter_continuous_v1>(self, "Wide", 0.0f, 100.0f, 1.0f));
    }
}

void adapter_stub::notify(kv1::event e) {
    // Snapshots the Global Contrast value at each before-render event, so look::contrast uses the
    // value from the start of the latest pass.
    if (e.kind == kv1::event_before_render)
        if (auto p = get_parameter(std::string("Global Contrast"))) contrast_at_prepare = p->get_param_value().value.f;
    // The termination is recorded before the base class handles the event.
    if (e.kind == kv1::event_terminated) {
        std::lock_guard<std::mutex> lock(made_mutex);
        terminated.push_back(this);
    }
    // Same lock event_kinds holds while reading events, so render threads and test readers never
    // overlap on it.
    std::lock_guard<std::mutex> lock(events_mutex);
    stub_component::notify(std::move(e));
}

std::shared_ptr<kv1::iview_v1> adapter_stub::create_view() {
    if (!seam().view_maker) return stub_component::create_view();
    std::shared_ptr<kv1::iview_v1> made_view = seam().view_maker(shared_from_this());
    // Registers the made view with the component before returning it, just as the default path
    // would hand back a view.
    set_view(made_view);
    return made_view;
}

std::vector<uint32_t> adapter_stub::event_kinds() {
    std::lock_guard<std::mutex> lock(events_mutex);
    std::vector<uint32_t> k;
    for (const auto& e : events) k.push_back(e.kind);
    return k;
}

void adapter_stub::lookup_color(int, int, const kv1::param_argb& in, kv1::param_argb& out) {
    // Relaxed is enough: only the chosen value matters, with no ordering against other data.
    switch (seam().lookup.load(std::memory_order_relaxed)) {
        case look::identity:
            out = in;
            break;
        case look::two:
            out = {2.0f, 2.0f, 2.0f, 2.0f};
            break;
        case look::not_a_number: {
            const float nan = std::numeric_limits<float>::quiet_NaN();
            out = {nan, nan, nan, nan};
            break;
        }
        case look::contrast:
            out = in;
            // For example, a contrast of 20 at the last before-render event gives red 0.2; the
            // other channels pass through.
            out.red = contrast_at_prepare / 100.0f;
            break;
    }
}

// ---- fixture ------------------------------------------------------------------------

host_fixture::host_fixture(fxhost::host_kind kind) : host(kind) {
    // Clears seam settings and component lists left over from any earlier test before global setup
    // runs.
    reset_seam();
    // Reset to -1 so the global-setup tests see only what setup itself writes.
    kv1::aex_host_interface::host_type = -1;
    host.set_bundle(kind == fxhost::host_kind::premiere ? "Adobe Premiere Pro" : "After Effects", 0x24100000);
    host.attach(&EntryPointFunc);
    const fxhost::command_result r = host.global_setup();
    setup_result = r.err;
    setup_out = r.out;
}

host_fixture::~host_fixture() {
    // Renders are joined first so no render thread is still inside the plug-in during setdown.
    host.join_renders();
    if (!set_down) host.global_setdown();
}

std::vector<std::string> host_fixture::books() {
    host.join_renders();
    // The set_down flag keeps setdown from running a second time in the destructor.
    if (!set_down) host.global_setdown();
    set_down = true;
    return host.accounting();
}

uint64_t host_fixture::id_of(fxhost::instance& inst) {
    // The record's id is the 8 bytes at offset 8 of the sequence data, read in native byte order;
    // handles shorter than 16 bytes give id 0.
    const std::vector<unsigned char> bytes = host.handle_bytes(inst.sequence_data);
    uint64_t id = 0;
    if (bytes.size() >= 16) std::memcpy(&id, bytes.data() + 8, 8);
    return id;
}

std::shared_ptr<kv1::icomponent_v1> host_fixture::component_of(fxhost::instance& inst) {
    return kv1::aex::component_instances().find(id_of(inst));
}

std::vector<PF_ParamDef*> host_fixture::param_list(fxhost::instance& inst) {
    std::vector<PF_ParamDef*> list;
    // Pointers into inst.params stay valid only while that vector is not resized.
    for (auto& p : inst.params) list.push_back(&p);
    return list;
}

PF_Err host_fixture::send_raw(PF_Cmd cmd, PF_InData& in, std::vector<PF_ParamDef*>& params, PF_OutData* out,
                              PF_LayerDef* output, void* extra) {
    // When the caller passes no out data, commands write into this throwaway record.
    PF_OutData local{};
    return EntryPointFunc(cmd, &in, out ? out : &local, params.data(), output, extra);
}

}  // namespace adapter_test

// The seam: in-process tests make stubs.
std::shared_ptr<kv1::icomponent_v1> kv1::make_effect_component() {
    // fail 1 throws std::bad_alloc, 2 throws std::runtime_error; any other value builds a stub
    // normally.
    switch (adapter_test::seam().fail.load()) {
        case 1:
            throw std::bad_alloc();
        case 2:
            throw std::runtime_error("the seam was told to fail");
        default:
            break;
    }
    // make_shared is needed because init_component and create_view call shared_from_this.
    auto c = std::make_shared<adapter_test::adapter_stub>();
    std::lock_guard<std::mutex> lock(adapter_test::made_mutex);
    adapter_test::made.push_back(c);
    return c;
}
