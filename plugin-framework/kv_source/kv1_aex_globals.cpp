// Process-wide state of the host adapter and the helpers its commands share.
#include "kv_source/kv1_aex.h"
#include "kv_source/kv1_aex_host.h"

#include "macos_window.h"

#include <cstring>
#include <random>

// The suite handler's answer to a suite the host cannot give: the entry
// returns the thrown number as the command's result.
void AEGP_SuiteHandler::MissingSuiteError() const {
    throw PF_Err(PF_Err_BAD_CALLBACK_PARAM);
}

namespace kv1::aex {

namespace {

// Reads four bytes as a little-endian number, so bytes 01 02 03 04 give 0x04030201; put_u32 writes
// the same order back.
uint32_t get_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put_u32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = uint8_t(v >> (8 * k));
}

}  // namespace

// Parses the sequence-data header: magic at byte 0, state size at 4, and the 64-bit instance id as
// low then high words at 8 and 12. It fails on null or short input or a wrong magic. With
// check_state, the state size must also fit in the bytes after the header; size is checked first,
// so the subtraction cannot wrap.
bool read_record_header(const uint8_t* bytes, uint64_t size, record_header& out, bool check_state) {
    if (!bytes || size < record_header_size) return false;
    record_header h;
    h.magic = get_u32(bytes);
    h.state_size = int32_t(get_u32(bytes + 4));
    h.instance_id = uint64_t(get_u32(bytes + 8)) | uint64_t(get_u32(bytes + 12)) << 32;
    if (h.magic != record_magic) return false;
    if (check_state && (h.state_size < 0 || uint64_t(h.state_size) > size - record_header_size)) return false;
    out = h;
    return true;
}

// Writes the layout read_record_header expects, so bytes must have room for all sixteen.
void write_record_header(uint8_t* bytes, const record_header& h) {
    put_u32(bytes, h.magic);
    put_u32(bytes + 4, uint32_t(h.state_size));
    put_u32(bytes + 8, uint32_t(h.instance_id));
    put_u32(bytes + 12, uint32_t(h.instance_id >> 32));
}

// ---- registry ------------------------------------------------------------------------

std::shared_ptr<icomponent_v1> instance_registry::find(uint64_t id) const {
    // The shared_ptr is copied out under the lock, so the caller keeps the component alive
    // afterwards.
    std::lock_guard<std::mutex> lock(mutex);
    auto it = components.find(id);
    return it == components.end() ? nullptr : it->second;
}

bool instance_registry::contains(uint64_t id) const {
    std::lock_guard<std::mutex> lock(mutex);
    return components.count(id) != 0;
}

void instance_registry::put(uint64_t id, std::shared_ptr<icomponent_v1> component) {
    std::shared_ptr<icomponent_v1> replaced;
    std::lock_guard<std::mutex> lock(mutex);
    auto& slot = components[id];
    replaced.swap(slot);
    slot = std::move(component);
    // `replaced` is declared before the guard: the old component goes after the lock is released.
}

// Removes one entry and any claim on its id and hands the component to the caller; returns false
// once the registry is empty.
bool instance_registry::take_first(uint64_t& id, std::shared_ptr<icomponent_v1>& component) {
    std::lock_guard<std::mutex> lock(mutex);
    if (components.empty()) return false;
    auto it = components.begin();
    id = it->first;
    component = std::move(it->second);
    components.erase(it);
    claims.erase(id);
    return true;
}

size_t instance_registry::size() const {
    std::lock_guard<std::mutex> lock(mutex);
    return components.size();
}

PF_Handle instance_registry::claimant(uint64_t id) const {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = claims.find(id);
    return it == claims.end() ? nullptr : it->second;
}

// Overwrites any earlier claim on the id.
void instance_registry::claim(uint64_t id, PF_Handle handle) {
    std::lock_guard<std::mutex> lock(mutex);
    claims[id] = handle;
}

// The claim is dropped only if this handle still holds it, so an older handle cannot erase a newer
// claim.
void instance_registry::release_claim(uint64_t id, PF_Handle handle) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = claims.find(id);
    if (it != claims.end() && it->second == handle) claims.erase(it);
}

// The generator is seeded once per process from two random_device draws. Draws happen under the
// registry mutex, and an id is drawn again while it already names a component or a claim.
uint64_t instance_registry::draw_id() {
    static std::mt19937_64 generator{[] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ uint64_t(device());
    }()};
    std::lock_guard<std::mutex> lock(mutex);
    uint64_t id;
    do id = generator();
    while (components.count(id) || claims.count(id));
    return id;
}

instance_registry& component_instances() {
    static instance_registry registry;
    return registry;
}

std::mutex component_mutex;
AEGP_WorldH color_grid_world = nullptr;
AEGP_WorldH display_grid_world = nullptr;
std::atomic<void*> cached_host_window{nullptr};

// The first non-null key window wins. compare_exchange keeps a value that another caller stored
// first, and a null key window leaves the cache empty, so a later call tries again.
void cache_host_window() {
    if (cached_host_window.load()) return;
    void* expected = nullptr;
    cached_host_window.compare_exchange_strong(expected, platform::macos::key_window());
}

// Finds the registered component named by the header in the sequence-data handle. The header is
// read under a handle lock without checking the state size. A null or empty handle, a bad header
// or an unknown id gives null.
std::shared_ptr<icomponent_v1> lookup_instance(AEGP_SuiteHandler& suites, PF_InData* in_data, record_header* header) {
    PF_Handle h = in_data ? in_data->sequence_data : nullptr;
    if (!h || !*h) return nullptr;
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    const uint64_t size = hs->host_get_handle_size(h);
    record_header rec;
    bool ok;
    {
        handle_lock lock(hs, h);
        ok = read_record_header(lock.bytes(), size, rec, false);
    }
    if (!ok) return nullptr;
    if (header) *header = rec;
    return component_instances().find(rec.instance_id);
}

// Makes and initializes a component whose adapter host reaches it only through a weak pointer; the
// result is not registered.
std::shared_ptr<icomponent_v1> create_instance() {
    std::shared_ptr<icomponent_v1> component = make_effect_component();
    if (!component) return nullptr;
    std::shared_ptr<ihost_v1> host = std::make_shared<aex_host_interface>(std::weak_ptr<icomponent_v1>(component));
    component->initialize(host);
    return component;
}

// Example: "añ" is three bytes (a, C3, B1). With max_bytes 2, text[2] is a continuation byte, so n
// backs off to 1 and the result is "a".
std::string cut_text(const std::string& text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    size_t n = max_bytes;
    // Back off continuation bytes so that no character is cut in half.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return text.substr(0, n);
}

}  // namespace kv1::aex
