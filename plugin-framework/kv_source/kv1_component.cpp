/*
 * Keeps a component's parameters and converts them to and from a state blob: an 8-byte header of
 * "s1vc" and a little-endian record count, then one 48-byte record per parameter holding its
 * param_value followed by its uid. The same blob format serves the host's saved state, the default
 * state taken at initialize, the cancel state and the 32-slot undo ring. save_state fills the
 * ring, and undo and redo replay it through set_state. The bypass switch is the first parameter
 * whose flags have bit 2 set.
 */
#include "kv_source/kv1_component.h"

#include "kv_source/kv1_registration.h"
#include "kv_source/kv1_utils.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifndef KV1_MAKER_SITE
// An empty site makes manual_url return an empty string, so open_manual only prints a message.
#define KV1_MAKER_SITE ""
#endif

namespace kv1 {

const uid ccomponent_v1::ifc_id{"ccomponent_v1"};

namespace {

constexpr uint8_t blob_magic[4] = {'s', '1', 'v', 'c'};

// Byte order is fixed by shifts, so the header count reads the same whatever the machine's order.
void put_u32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
}

uint32_t get_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The record's bytes are the little-endian param_value; this machine is little-endian.
static_assert(sizeof(param_value) == 44);

}  // namespace

ccomponent_v1::ccomponent_v1() {
    flush_state_stack();
}

ccomponent_v1::~ccomponent_v1() {
    cancel_state.clear();
    default_state.clear();
    for (auto& s : states) s.clear();
    parameters.clear();
    view.reset();
    host.reset();
}

bool ccomponent_v1::query_interface(const std::string& name, iobject** out) {
    return answer_interface(this, ifc_id, name, out);
}

std::shared_ptr<iview_v1> ccomponent_v1::create_view() {
    return {};
}
std::string ccomponent_v1::get_name() {
    return registration::effect_name;
}
std::string ccomponent_v1::get_vendor() {
    return registration::vendor;
}
version_record ccomponent_v1::get_version() {
    const auto& v = registration::version;
    return version_record{{v[0], v[1], v[2], v[3]}};
}
std::shared_ptr<ihost_v1> ccomponent_v1::get_host() {
    return host;
}

void ccomponent_v1::initialize(std::shared_ptr<ihost_v1> new_host) {
    if (!new_host) return;
    host = std::move(new_host);
    init_component();
    host->notify(event{event_initialized, invalid_uid, {}, {}});
    // Taken after init_component and the initialized event, so it holds the values the parameters
    // have at that point; reset_to_default replays it.
    default_state = get_state();
}

void ccomponent_v1::terminate() {
    if (!host) return;
    view.reset();
    host->notify(event{event_terminated, invalid_uid, {}, {}});
    while (!parameters.empty()) parameters.erase(parameters.begin());
    host.reset();
}

void ccomponent_v1::init_component() {}

std::vector<uint8_t> ccomponent_v1::get_state() {
    const int n = get_parameter_count();
    // With no parameters the state is empty, not an 8-byte header; set_state likewise refuses any
    // blob while the component has no parameters.
    if (n <= 0) return {};
    // For example, 3 parameters give 8 + 3 * 48 = 152 bytes, all zero before the records are
    // filled.
    std::vector<uint8_t> blob(header_size + record_size * size_t(n), 0);
    std::memcpy(blob.data(), blob_magic, 4);
    put_u32(blob.data() + 4, uint32_t(n));
    for (int i = 0; i < n; ++i) {
        uint8_t* record = blob.data() + header_size + record_size * size_t(i);
        const auto& p = parameters[size_t(i)];
        const param_value v = p->get_param_value();
        std::memcpy(record, &v, sizeof(v));
        // The uid sits at offset 44 of each record, right after the 44-byte param_value.
        put_u32(record + sizeof(v), p->get_uid().value);
    }
    return blob;
}

bool ccomponent_v1::set_state(std::vector<uint8_t>& blob, bool from_host) {
    if (get_parameter_count() <= 0) return false;
    if (blob.size() < header_size || std::memcmp(blob.data(), blob_magic, 4) != 0) return false;
    // Read as signed, so a count with its top bit set is negative and is rejected.
    const int32_t n = int32_t(get_u32(blob.data() + 4));
    if (n < 0) return false;
    // Computed in 64 bits so a huge count cannot wrap. For example, a count of 2 in a 100-byte
    // blob needs 8 + 96 = 104 bytes and is rejected before any record is read.
    if (header_size + record_size * uint64_t(n) > uint64_t(blob.size())) return false;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* record = blob.data() + header_size + record_size * size_t(i);
        param_value v;
        std::memcpy(static_cast<void*>(&v), record, sizeof(v));
        const uid id{get_u32(record + sizeof(v))};
        // Records are matched by uid, not by position. A parameter the blob does not name keeps
        // its value, and a uid with no parameter goes to handle_unknown_parameter.
        if (auto p = get_parameter(id))
            p->set_param_value(v, from_host);
        else
            handle_unknown_parameter(id, v, from_host);
    }
    return true;
}

size_t ccomponent_v1::get_state_size() {
    return header_size + record_size * size_t(get_parameter_count());
}

int32_t ccomponent_v1::oldest_position() const {
    // For example, top 40 at full depth 32 gives 40 - min(32, 31) = 9; top 5 with depth 5 gives 0.
    return top - std::min(depth, ring_size - 1);
}

void ccomponent_v1::undo() {
    // While set set_state replays a slot, save_state sees in_undo and returns early, so the replay
    // does not overwrite the ring.
    in_undo = true;
    if (position > oldest_position()) {
        position -= 1;
        set_state(states[size_t(position) % ring_size], false);
    }
    in_undo = false;
}

void ccomponent_v1::redo() {
    in_redo = true;
    if (position < top) {
        position += 1;
        set_state(states[size_t(position) % ring_size], false);
    }
    in_redo = false;
}

void ccomponent_v1::save_cancel_state() {
    cancel_state = get_state();
}

// Writes the current state into slot position % 32. With begin, position moves on, and top and
// depth grow only when position had reached top. From the zero start, slot 0 is filled, position
// becomes 1, top 1 and depth 1. After an undo, top stays, so redo can still reach the later slots.
void ccomponent_v1::save_state(bool begin) {
    if (!view || !view->is_open() || in_undo || in_redo) return;
    states[size_t(position) % ring_size] = get_state();
    if (begin) {
        const int32_t old = position;
        position = old + 1;
        if (old >= top) {
            top = old + 1;
            depth = std::min(depth, ring_size - 1) + 1;
        }
    }
}

void ccomponent_v1::flush_state_stack() {
    top = depth = position = 0;
    // Only slot 0 is emptied. With position and top at 0, neither undo nor redo can reach the
    // older slots.
    states[0].clear();
}

int ccomponent_v1::get_parameter_count() {
    return int(parameters.size());
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter(int index) {
    if (index < 0 || index >= get_parameter_count()) return {};
    return parameters[size_t(index)];
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter(uid id) {
    for (const auto& p : parameters)
        if (p->get_uid() == id) return p;
    return {};
}

std::shared_ptr<iparameter_v1> ccomponent_v1::get_parameter(std::string name) {
    return get_parameter(uid(name));
}

std::shared_ptr<iview_v1> ccomponent_v1::get_view() {
    return view;
}
void ccomponent_v1::notify(event) {}
void ccomponent_v1::lookup_color(int, int, const param_argb&, param_argb&) {}

std::string ccomponent_v1::manual_url() {
    const std::string site = KV1_MAKER_SITE;
    if (site.empty()) return {};
    return site + "/products/tutorials.php?id=" + std::to_string(10);
}

void ccomponent_v1::open_manual() {
    const std::string url = manual_url();
    if (url.empty()) {
        std::fputs("The maker's web site is not configured; the tutorial page cannot be opened.\n", stderr);
        return;
    }
    if (iutils* utils = iutils::get_instance()) utils->open_url(url);
}

bool ccomponent_v1::has_bypass() {
    for (const auto& p : parameters)
        if (p->get_flags() & 2) return true;
    return false;
}

void ccomponent_v1::set_bypass(bool on) {
    for (const auto& p : parameters) {
        if (!(p->get_flags() & 2)) continue;
        param_value v = p->get_param_value();
        // Only the first parameter with bit 2 is changed, and the change is passed as not coming
        // from the host.
        v.value.b = on ? 1 : 0;
        p->set_param_value(v, false);
        return;
    }
}

bool ccomponent_v1::get_bypass() {
    for (const auto& p : parameters)
        if (p->get_flags() & 2) return p->get_param_value().value.b != 0;
    return false;
}

void ccomponent_v1::reset_to_default() {
    set_state(default_state, false);
}

void ccomponent_v1::cancel_effect() {
    // The host hears of the cancel before the saved cancel state is restored.
    if (host) host->notify(event{event_editor_cancelled, invalid_uid, {}, {}});
    set_state(cancel_state, false);
}

// Only reports the uid to the host; chost_v1 turns this into its legacy flag.
void ccomponent_v1::handle_unknown_parameter(uid id, const param_value&, bool) {
    if (host) host->notify(event{event_unknown_parameter, id, {}, {}});
}

}  // namespace kv1
