/*
 * Wraps the built effect in a test host for the editor tests. Construction turns on instant sleep,
 * loads the plugin, runs global and parameter setup and adds one instance. The destructor undoes
 * these steps in reverse order. In between, tests set parameters by name, read back printed
 * values, or collect the last stream write per parameter.
 */
#include "editor_host.h"

#include "fxhost_edit.h"
#include "fxhost_values.h"
#include "macos_run_loop.h"

#include <gtest/gtest.h>

namespace editor_host {

namespace mac = platform::macos;

mac::window_ref editor_window() {
    // The first visible window with this exact title wins; null when none is showing.
    for (mac::window_ref w : mac::windows())
        if (mac::window_is_visible(w) && mac::window_title(w) == "Kestrova - Huvola") return w;
    return nullptr;
}

effect::effect() {
    mac::set_instant_sleep(true);
    host.set_screens({{1920, 1080}});
    host.make_main_window();
    EXPECT_TRUE(host.load(HUVOLAFX_PLUGIN));
    EXPECT_EQ(host.global_setup().err, PF_Err_NONE);
    EXPECT_EQ(host.params_setup().err, PF_Err_NONE);
    inst = &host.add_instance();
}

effect::~effect() {
    EXPECT_EQ(host.remove(*inst), PF_Err_NONE);
    EXPECT_EQ(host.global_setdown().err, PF_Err_NONE);
    mac::set_instant_sleep(false);
}

std::map<std::string, AEGP_StreamVal2> effect::written() const {
    std::map<std::string, AEGP_StreamVal2> last;
    // Later writes overwrite earlier ones in the map, so each name keeps its last value; writes to
    // parameters outside `names` are dropped.
    for (const fxhost::stream_write& w : host.stream_writes())
        for (const std::string& name : names)
            if (w.index == host.param_index(*inst, name)) last[name] = w.value;
    return last;
}

std::string effect::value_of(const std::string& name) const {
    // rfind at position 0 matches only a leading "name=", so a longer name sharing the prefix is
    // not taken; no match gives an empty string.
    for (const std::string& line : fxhost::parameter_lines(*inst))
        if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
    return {};
}

void effect::set(const std::string& name, const std::string& text) {
    const int index = host.param_index(*inst, name);
    // ASSERT only leaves this function, so a bad name stops the write but the test runs on.
    ASSERT_GT(index, 0) << name;
    std::string why;
    EXPECT_EQ(host.set_value(*inst, index,
                             [&](PF_ParamDef& def) { EXPECT_TRUE(fxhost::apply_value(def, text, false, why)) << why; }),
              PF_Err_NONE);
}

}  // namespace editor_host
