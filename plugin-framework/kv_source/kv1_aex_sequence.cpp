// The sequence data of an effect instance: a record in a host handle that
// names the instance's component and, after a flatten, holds its state.
#include "kv_source/kv1_aex.h"
#include "kv_source/kv1_aex_host.h"

#include <cstring>
#include <string>

using namespace kv1;

namespace {

// One braced text per language. Every "$plugin" is replaced by the component's name before
// translate_text receives the whole string.
const char* const legacy_message =
    "{en:Parameters from $plugin can't be converted. Your image could look wrong. Please use the version of "
    "$plugin you used to store the project or put a fresh instance to the clip. You can use the presets in the "
    "GUI to convert your settings.}{de:Die Einstellungen der alten $plugin Version konnten nicht geladen werden. "
    "Bitte nutze die alte Version oder ziehe eine neue Instanz des Plugins auf den Clip. Du kannst die Presets in "
    "der GUI verwenden um die Einstellungen zu konvertieren.}";

// Every "$plugin" becomes the name, taken as it stands (a "$" in a name is
// no pattern).
std::string with_plugin_name(std::string text, const std::string& name) {
    const std::string marker = "$plugin";
    // The search resumes after the inserted name, so a name containing "$plugin" is not expanded
    // again. For example, with name "X", "$plugin v $plugin" becomes "X v $plugin", and the next
    // search from 1 finds the marker at 4.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + name.size()))
        text.replace(at, marker.size(), name);
    return text;
}

// Holds component_mutex, the same mutex SequenceResetup holds around set_state, so the read does
// not overlap a state being applied.
std::vector<uint8_t> state_of(icomponent_v1& component) {
    std::lock_guard<std::mutex> lock(aex::component_mutex);
    return component.get_state();
}

}  // namespace

// Builds a record of header plus state for a new component, registers the component under a
// freshly drawn id, and claims that id for this handle. For example, a 152-byte state gets a
// handle of 152 + record_header_size bytes.
PF_Err SequenceSetup(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    std::shared_ptr<icomponent_v1> component = aex::create_instance();
    if (!component) return PF_Err_OUT_OF_MEMORY;
    const std::vector<uint8_t> state = component->get_state();
    // Keeps the state size within the int32 state_size field once the header is added.
    if (state.size() > size_t(INT32_MAX) - aex::record_header_size) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    PF_Handle h = hs->host_new_handle(state.size() + aex::record_header_size);
    if (!h) return PF_Err_OUT_OF_MEMORY;
    {
        aex::handle_lock lock(hs, h);
        if (!lock.bytes()) {
            // Unlocked before disposal so the lock does not act on a handle that is already gone.
            lock.unlock();
            hs->host_dispose_handle(h);
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        }
        aex::record_header header;
        header.magic = aex::record_magic;
        header.state_size = int32_t(state.size());
        header.instance_id = aex::component_instances().draw_id();
        aex::write_record_header(lock.bytes(), header);
        if (!state.empty()) std::memcpy(lock.bytes() + aex::record_header_size, state.data(), state.size());
        aex::component_instances().put(header.instance_id, component);
        // The claim ties the id to this handle; SequenceResetup uses it to tell a duplicated
        // record from its original.
        aex::component_instances().claim(header.instance_id, h);
    }
    aex::cache_host_window();
    out_data->sequence_data = h;
    return PF_Err_NONE;
}

// Rebuilds an instance from a record the host hands back. An empty record gets a fresh instance; a
// duplicate gets a new id and component; then the stored state is applied, the record is resized
// to the component's current state, and the legacy-parameter message is set when needed.
PF_Err SequenceResetup(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    PF_Handle h = in_data->sequence_data;
    if (!h) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // Taken before locking so the header can be checked against the bytes the handle really holds.
    const uint64_t size = hs->host_get_handle_size(h);
    aex::handle_lock lock(hs, h);
    if (!lock.bytes()) {
        // An empty record: a new instance with a record of its own, which
        // replaces the host's empty one.
        lock.unlock();
        const PF_Err err = SequenceSetup(in_data, out_data);
        // The host's empty handle is disposed only when Setup succeeded with a handle of its own.
        if (err == PF_Err_NONE && out_data->sequence_data != h) hs->host_dispose_handle(h);
        return err;
    }
    aex::record_header header;
    if (!aex::read_record_header(lock.bytes(), size, header, true)) return PF_Err_INTERNAL_STRUCT_DAMAGED;

    aex::instance_registry& registry = aex::component_instances();
    const PF_Handle claimant = registry.claimant(header.instance_id);
    // A record whose id another live record claims is a copy of that
    // instance (a duplicated effect): it gets its own id and component.
    const bool copy = claimant && claimant != h;
    // For example, when a duplicated effect's handle carries id 7 while the original's handle
    // still claims 7, the copy gets no shared component.
    std::shared_ptr<icomponent_v1> component = copy ? nullptr : registry.find(header.instance_id);
    const bool fresh = !component;
    if (fresh) {
        component = aex::create_instance();
        if (!component) return PF_Err_OUT_OF_MEMORY;
    }
    std::vector<uint8_t> state(lock.bytes() + aex::record_header_size,
                               lock.bytes() + aex::record_header_size + header.state_size);
    {
        std::lock_guard<std::mutex> hold(aex::component_mutex);
        // If the state is refused, the handle stays locked until the lock leaves scope and the
        // error is returned.
        if (!component->set_state(state, true)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
    if (copy) {
        // The copy's new id is written into its record before the claim, so a later flatten and
        // resetup keep it apart from the original.
        header.instance_id = registry.draw_id();
        aex::write_record_header(lock.bytes(), header);
    }
    // A component found in the registry is already stored there; only a new one is put.
    if (fresh) registry.put(header.instance_id, component);
    registry.claim(header.instance_id, h);
    // Unlocked before resizing, since host_resize_handle may move the handle and returns the new
    // one in resized.
    lock.unlock();

    const std::vector<uint8_t> current = state_of(*component);
    // The applied state can differ in size from the stored one. For example, with ccomponent_v1's
    // format, a stored blob of 3 records loaded into 5 parameters gives 248 bytes instead of 152.
    if (current.size() != size_t(header.state_size)) {
        if (current.size() > size_t(INT32_MAX) - aex::record_header_size) return PF_Err_INTERNAL_STRUCT_DAMAGED;
        PF_Handle resized = h;
        if (hs->host_resize_handle(current.size() + aex::record_header_size, &resized) != PF_Err_NONE)
            return PF_Err_INTERNAL_STRUCT_DAMAGED;
        h = resized;
        aex::handle_lock again(hs, h);
        if (again.bytes() && hs->host_get_handle_size(h) >= current.size() + aex::record_header_size) {
            header.state_size = int32_t(current.size());
            aex::write_record_header(again.bytes(), header);
            if (!current.empty()) std::memcpy(again.bytes() + aex::record_header_size, current.data(), current.size());
        }
    }

    std::shared_ptr<ihost_v1> host = component->get_host();
    // The default host sets this flag when set_state met a uid the component does not have.
    if (host && host->has_legacy_parameters()) {
        const std::string text =
            translate_text(host->get_language(), with_plugin_name(legacy_message, component->get_name()));
        out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
        const PF_ANSISuite1* ansi = suites.ANSICallbacksSuite1();
        if (ansi->sprintf)
            ansi->sprintf(out_data->return_msg, "%s", aex::cut_text(text, PF_MAX_EFFECT_MSG_LEN).c_str());
    }
    out_data->sequence_data = h;
    return PF_Err_NONE;
}

// Writes the component's current state over the record's state bytes in place. It requires the
// state size to equal the header's, which SequenceResetup keeps in step.
PF_Err SequenceFlatten(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    aex::record_header header;
    std::shared_ptr<icomponent_v1> component = aex::lookup_instance(suites, in_data, &header);
    if (!component) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    const std::vector<uint8_t> state = state_of(*component);
    PF_Handle h = in_data->sequence_data;
    const uint64_t size = hs->host_get_handle_size(h);
    aex::handle_lock lock(hs, h);
    if (header.state_size < 0 || state.size() != size_t(header.state_size) || !lock.bytes() ||
        size < aex::record_header_size + state.size())
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    if (!state.empty()) std::memcpy(lock.bytes() + aex::record_header_size, state.data(), state.size());
    out_data->sequence_data = h;
    return PF_Err_NONE;
}

PF_Err SequenceSetdown(PF_InData* in_data, PF_OutData* out_data) {
    AEGP_SuiteHandler suites(in_data->pica_basicP);
    const PF_HandleSuite2* hs = suites.HandleSuite2();
    aex::record_header header;
    if (!aex::lookup_instance(suites, in_data, &header)) return PF_Err_INTERNAL_STRUCT_DAMAGED;
    // The claim is released before disposal, so a later record with this id is not taken as a copy
    // of a dead handle.
    aex::component_instances().release_claim(header.instance_id, in_data->sequence_data);
    hs->host_dispose_handle(in_data->sequence_data);
    in_data->sequence_data = nullptr;
    out_data->sequence_data = nullptr;
    return PF_Err_NONE;
}
