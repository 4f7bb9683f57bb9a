/*
 * Implements the test component and its fixture. small_component registers one continuous, one
 * integral, one boolean and one colour parameter, plus one of an unhandled type when with_custom
 * is set, and hands out an edge-2 LUT through the exporter interface. Its public flags let a test
 * hide that interface, make get_lut fail or refuse one state blob. small_fixture creates the
 * component, attaches a recording host, initialises it, and terminates it on destruction.
 * file_size_limit lowers the process file-size limit and ignores SIGXFSZ for its lifetime.
 */
#include "small_preset_component.h"

#include <csignal>

namespace preset_test {

namespace {

// A parameter of a type that neither the preset writer nor reader knows.
class custom_parameter : public kv1::cparameter_v1 {
public:
    custom_parameter(std::weak_ptr<kv1::icomponent_v1> c, std::string name)
        : cparameter_v1(std::move(c), std::move(name), kv1::param_type(7)) {}
};

}  // namespace

bool small_component::query_interface(const std::string& name, kv1::iobject** out) {
    // Answers the LUT exporter id only while answers_lut_exporter is set and out is non-null; any
    // other case goes to the base lookup, so a test can hide the exporter.
    if (answers_lut_exporter && out && kv1::uid(name) == kv1::lut_exporter::ifc_id) {
        *out = static_cast<kv1::lut_exporter*>(this);
        return true;
    }
    return ccomponent_v1::query_interface(name, out);
}

void small_component::init_component() {
    // A weak pointer, so the parameters do not keep the component alive; shared_from_this needs
    // the component to be owned by a shared_ptr, as small_fixture does.
    const std::weak_ptr<kv1::icomponent_v1> self = shared_from_this();
    parameters.push_back(std::make_shared<kv1::cparameter_continuous_v1>(self, "Gain", -10.0f, 10.0f, 1.5f));
    parameters.push_back(std::make_shared<kv1::cparameter_integral_v1>(self, "Steps", 1, 9, 3));
    parameters.push_back(std::make_shared<kv1::cparameter_boolean_v1>(self, "Active", true));
    parameters.push_back(
        std::make_shared<kv1::cparameter_color_v1>(self, "Tint", kv1::param_argb{1.0f, 0.25f, 0.5f, 0.75f}));
    if (with_custom) parameters.push_back(std::make_shared<custom_parameter>(self, "Odd"));
    lut = edge_two_lut();
}

bool small_component::set_state(std::vector<uint8_t>& blob, bool from_host) {
    // An empty refused_state refuses nothing; a matching blob returns false before the base class
    // sees it, so nothing is applied.
    if (!refused_state.empty() && blob == refused_state) return false;
    return ccomponent_v1::set_state(blob, from_host);
}

bool small_component::get_lut(kv1::lut_argb_variable* out) {
    // On failure *out is left untouched.
    if (!lut_available || !out) return false;
    *out = lut;
    return true;
}

small_fixture::small_fixture(bool with_custom) {
    // The host takes a weak pointer to the component, so the component is created first and
    // initialised only once both exist.
    component = std::make_shared<small_component>(with_custom);
    host = std::make_shared<kv1_test::recording_host>(std::weak_ptr<kv1::icomponent_v1>(component));
    component->initialize(host);
}

small_fixture::~small_fixture() {
    component->terminate();
}

void small_fixture::move_away_from_defaults() {
    // The casts rely on init_component having created each name with that type. Each new value
    // differs from its default (1.5, 3, true, (1, 0.25, 0.5, 0.75)).
    std::static_pointer_cast<kv1::cparameter_continuous_v1>(param("Gain"))->set_value(-7.5f, false);
    std::static_pointer_cast<kv1::cparameter_integral_v1>(param("Steps"))->set_value(8, false);
    std::static_pointer_cast<kv1::cparameter_boolean_v1>(param("Active"))->set_value(false, false);
    std::static_pointer_cast<kv1::cparameter_color_v1>(param("Tint"))->set_value({1.0f, 0.9f, 0.8f, 0.7f}, false);
}

// Nodes are pushed with b innermost, so index = 4r + 2g + b; for example node 5, corner (1, 0, 1),
// holds (1, 0.625, 0, 0.75).
kv1::lut_argb_variable edge_two_lut() {
    kv1::lut_argb_variable lut;
    lut.edge = 2;
    for (int r = 0; r < 2; ++r)
        for (int g = 0; g < 2; ++g)
            for (int b = 0; b < 2; ++b) lut.nodes.push_back({1.0f, 0.125f + 0.5f * r, 0.25f * g, 0.75f * b});
    return lut;
}

file_size_limit::file_size_limit(rlim_t bytes) {
    // SIGXFSZ is ignored first, so a write past the limit fails instead of ending the process; the
    // old handler is kept for restoring.
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit lower = old_;
    // Only the soft limit is lowered and the hard limit stays as it was, which lets the destructor
    // raise it again.
    lower.rlim_cur = bytes;
    // ok_ records whether the lower limit took effect; tests check it through ok().
    ok_ = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
}

file_size_limit::~file_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, old_handler_);
}

}  // namespace preset_test
