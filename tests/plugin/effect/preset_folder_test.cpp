// The presets folder is found once per process, so this case runs in a
// process of its own: it needs the first call.

#include "preset_manager.h"

#include "huvola.h"
#include "kv_source/kv1_host.h"
#include "own_process.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(PresetsFolder, MadeBelowHomeAndKeptOnlyWhenComplete) {
    if (test_process::ran_in_own_process()) return;
    plain_support::temp_dir home;
    plain_support::scoped_env env("HOME", home.path().c_str());

    std::weak_ptr<kv1::icomponent_v1> dead;
    {
        auto gone = kv1::make_effect_component();
        dead = gone;
    }
    kv1::preset_manager without(dead);
    // A dead component finds no folder and does not fix one for later calls.
    EXPECT_EQ(without.presets_folder(), "");
    EXPECT_FALSE(fs::exists(home.path() + "/Kestrova/Plugin Presets"));
    EXPECT_EQ(without.write_preset_json("a", true), 1);

    auto component = kv1::make_effect_component();
    component->initialize(std::make_shared<kv1::chost_v1>(component));
    kv1::preset_manager live(component);
    const std::string expected = home.path() + "/Kestrova/Plugin Presets/Huvola";
    EXPECT_EQ(live.presets_folder(), expected);
    EXPECT_TRUE(fs::is_directory(expected));
    // Found once, the folder stays, whoever asks.
    EXPECT_EQ(without.presets_folder(), expected);
    {
        plain_support::scoped_env elsewhere("HOME", "/nonexistent-home");
        EXPECT_EQ(live.presets_folder(), expected);
    }
    EXPECT_EQ(live.write_preset_json("a", false), 0);
    EXPECT_TRUE(fs::is_regular_file(expected + "/a.json"));
    component->terminate();
}

}  // namespace
