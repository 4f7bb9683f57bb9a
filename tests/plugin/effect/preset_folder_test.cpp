// The presets folder is found once per process: the case needs the first
// call, and makes it below the home folder that the whole program shares.

#include "preset_manager.h"

#include "huvola.h"
#include "kv_source/kv1_host.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(PresetsFolder, MadeBelowHomeAndKeptOnlyWhenComplete) {
    // The program's home (a temporary folder), which the later cases of the
    // program find the presets folder in.
    const char* home_variable = std::getenv("HOME");
    ASSERT_NE(home_variable, nullptr);
    const std::string home = home_variable;
    if (fs::exists(home + "/Kestrova/Plugin Presets"))
        GTEST_SKIP() << "an earlier case of this process found the folder first";

    std::weak_ptr<kv1::icomponent_v1> dead;
    {
        auto gone = kv1::make_effect_component();
        dead = gone;
    }
    kv1::preset_manager without(dead);
    // A dead component finds no folder and does not fix one for later calls.
    EXPECT_EQ(without.presets_folder(), "");
    EXPECT_FALSE(fs::exists(home + "/Kestrova/Plugin Presets"));
    EXPECT_EQ(without.write_preset_json("a", true), 1);

    auto component = kv1::make_effect_component();
    component->initialize(std::make_shared<kv1::chost_v1>(component));
    kv1::preset_manager live(component);
    const std::string expected = home + "/Kestrova/Plugin Presets/Huvola";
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
    fs::remove(expected + "/a.json");
    component->terminate();
}

}  // namespace
