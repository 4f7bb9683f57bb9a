#pragma once
// Component base: parameter list, state blob, undo ring, bypass, reset, cancel.

#include "kv_source/kv1_interfaces.h"

#include <array>

namespace kv1 {

class ccomponent_v1 : public icomponent_v1 {
public:
    static const uid ifc_id;
    static constexpr int ring_size = 32;
    static constexpr size_t record_size = 48;  // a param_value and its uid
    static constexpr size_t header_size = 8;   // "s1vc" and the record count

    ccomponent_v1();
    ~ccomponent_v1() override;

    bool query_interface(const std::string& name, iobject** out) override;
    std::shared_ptr<iview_v1> create_view() override;
    std::string get_name() override;
    std::string get_vendor() override;
    version_record get_version() override;
    std::shared_ptr<ihost_v1> get_host() override;
    void initialize(std::shared_ptr<ihost_v1> host) override;
    void terminate() override;
    void init_component() override;
    // Applies the records of a state blob by uid. An 8-byte blob with no
    // records is valid; a count the blob cannot hold rejects it whole.
    bool set_state(std::vector<uint8_t>& blob, bool from_host) override;
    std::vector<uint8_t> get_state() override;
    size_t get_state_size() override;
    void undo() override;
    void redo() override;
    void save_cancel_state() override;
    void save_state(bool begin) override;
    void flush_state_stack() override;
    int get_parameter_count() override;
    std::shared_ptr<iparameter_v1> get_parameter(int index) override;
    std::shared_ptr<iparameter_v1> get_parameter(uid id) override;
    std::shared_ptr<iparameter_v1> get_parameter(std::string name) override;
    std::shared_ptr<iview_v1> get_view() override;
    void notify(event e) override;
    void lookup_color(int x, int y, const param_argb& in, param_argb& out) override;
    void open_manual() override;
    bool has_bypass() override;
    void set_bypass(bool on) override;
    bool get_bypass() override;
    void reset_to_default() override;
    void cancel_effect() override;
    void handle_unknown_parameter(uid id, const param_value& value, bool from_host) override;

    // The tutorial page's address, empty while the maker's site is not configured.
    static std::string manual_url();

protected:
    std::shared_ptr<ihost_v1> host;
    std::shared_ptr<iview_v1> view;
    std::vector<std::shared_ptr<iparameter_v1>> parameters;
    std::array<std::vector<uint8_t>, ring_size> states;
    int32_t top = 0;
    int32_t depth = 0;
    int32_t position = 0;
    bool in_undo = false;
    bool in_redo = false;
    std::vector<uint8_t> default_state;
    std::vector<uint8_t> cancel_state;

private:
    // The oldest position undo may step back to. At full depth the slot of
    // top - 32 holds the state of top, so one position less is reachable.
    int32_t oldest_position() const;
};

}  // namespace kv1
