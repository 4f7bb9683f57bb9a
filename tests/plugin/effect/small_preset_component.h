#pragma once
// A small component for the preset and LUT export tests: one parameter of
// each type (and, when asked, one of a type no writer knows) and a LUT
// exporter of a chosen edge.

#include "huvola.h"
#include "kv_source/kv1_component.h"
#include "kv1_test_support.h"
#include "kv_source/kv1_host.h"
#include "kv_source/kv1_parameter.h"

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

namespace preset_test {

class small_component : public kv1::ccomponent_v1, public kv1::lut_exporter {
public:
    explicit small_component(bool with_custom) : with_custom(with_custom) {}

    bool query_interface(const std::string& name, kv1::iobject** out) override;
    std::string get_name() override { return "Small"; }
    kv1::version_record get_version() override { return kv1::version_record{{2, 7, 13, 99}}; }
    void init_component() override;
    bool set_state(std::vector<uint8_t>& blob, bool from_host) override;
    bool get_lut(kv1::lut_argb_variable* out) override;

    bool with_custom;
    bool answers_lut_exporter = true;
    bool lut_available = true;
    std::vector<uint8_t> refused_state;  // set_state fails for this blob, applying nothing
    kv1::lut_argb_variable lut;          // handed out by get_lut
};

// A component made, initialised with a default host and released again.
struct small_fixture {
    std::shared_ptr<small_component> component;
    std::shared_ptr<kv1_test::recording_host> host;  // records every change the component reports

    explicit small_fixture(bool with_custom = false);
    ~small_fixture();

    std::shared_ptr<kv1::iparameter_v1> param(const std::string& name) { return component->get_parameter(name); }
    // Puts every parameter away from its default, so a reset shows.
    void move_away_from_defaults();
};

// Edge-2 LUT whose corner (r, g, b) holds (0.125 + 0.5 r, 0.25 g, 0.75 b).
kv1::lut_argb_variable edge_two_lut();

// Lowers the largest file this process may write and ignores the signal
// that would otherwise end it, so writes beyond the limit fail with EFBIG
// (root included). Restores both when it goes.
class file_size_limit {
public:
    explicit file_size_limit(rlim_t bytes);
    ~file_size_limit();
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*old_handler_)(int) = nullptr;
    bool ok_ = false;
};

}  // namespace preset_test
