// Bundle, language, preferences, system descriptions and opening addresses.
#include "macos_system.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace pm = platform::macos;
using plain_support::scoped_env;

TEST(MacosSystem, LanguageCodeFromTheEnvironment) {
    struct row {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* code;
    };
    const row rows[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "en_US", "en"},
        {nullptr, nullptr, "fr_FR.UTF-8@euro", "fr"},
        {nullptr, "de_AT", "en_US.UTF-8", "de"},  // LC_MESSAGES before LANG
        {"en_GB", "de_DE", "de_DE", "en"},        // LC_ALL before both
        {"", "", "de", "de"},                     // empty counts as unset
        {nullptr, nullptr, "C", "en"},
        {nullptr, nullptr, "POSIX", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "en"},
        {nullptr, nullptr, "DE_de", "de"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(std::string(r.lc_all ? r.lc_all : "-") + " " + (r.lc_messages ? r.lc_messages : "-") + " " +
                     (r.lang ? r.lang : "-"));
        scoped_env a("LC_ALL", r.lc_all), m("LC_MESSAGES", r.lc_messages), l("LANG", r.lang);
        EXPECT_EQ(pm::language_code(), r.code);
    }
}

TEST(MacosSystem, BundleAsTheHostSetsIt) {
    pm::clear_main_bundle();
    EXPECT_FALSE(pm::has_main_bundle());
    EXPECT_FALSE(pm::main_bundle_name());
    pm::set_main_bundle("After Effects", 0x24100000);
    EXPECT_TRUE(pm::has_main_bundle());
    EXPECT_EQ(pm::main_bundle_name().value_or(""), "After Effects");
    EXPECT_EQ(pm::main_bundle_version_number(), 0x24100000u);
    pm::set_main_bundle("", 0x01000000);  // a bundle without a name
    EXPECT_TRUE(pm::has_main_bundle());
    EXPECT_FALSE(pm::main_bundle_name());
    pm::clear_main_bundle();
}

TEST(MacosSystem, PreferencesSurviveAReopen) {
    plain_support::temp_dir dir;
    scoped_env config("XDG_CONFIG_HOME", dir.path().c_str());
    const std::vector<uint8_t> bytes{0, 1, '\n', 255, ' ', 'x'};
    {
        pm::user_defaults d("com.example.plugin");
        ASSERT_TRUE(d.ok());
        EXPECT_TRUE(d.set_data("blob", bytes));
        EXPECT_TRUE(d.set_string("name with blanks\nand a line", "Grüße ü"));
        EXPECT_TRUE(d.set_integer("count", -4294967297));
        EXPECT_TRUE(d.set_string("gone", "x"));
        EXPECT_TRUE(d.remove("gone"));
        EXPECT_FALSE(d.set_string("", "empty key"));
    }
    pm::user_defaults again("com.example.plugin");
    ASSERT_TRUE(again.ok());
    std::vector<uint8_t> data;
    std::string text;
    int64_t number = 0;
    EXPECT_TRUE(again.get_data("blob", data));
    EXPECT_EQ(data, bytes);
    EXPECT_TRUE(again.get_string("name with blanks\nand a line", text));
    EXPECT_EQ(text, "Grüße ü");
    EXPECT_TRUE(again.get_integer("count", number));
    EXPECT_EQ(number, -4294967297);
    EXPECT_FALSE(again.has_key("gone"));
    // A key holds one kind of value; asking for another kind finds nothing.
    EXPECT_FALSE(again.get_string("count", text));
    EXPECT_FALSE(again.get_integer("missing", number));
    EXPECT_EQ(number, -4294967297);
    // Suites are apart from each other.
    pm::user_defaults other("com.example.vendor");
    EXPECT_TRUE(other.keys().empty());
    // No temporary file is left behind.
    EXPECT_FALSE(plain_support::read_file(again.path()).empty());
    struct stat st {};
    EXPECT_NE(::stat((again.path() + ".tmp-" + std::to_string(::getpid())).c_str(), &st), 0);
}

// A library opens its suites when it loads, before a host (or a test) has
// chosen the folders: opening and reading make nothing on disk, the first
// change makes the folder.
TEST(MacosSystem, ASuiteMakesItsFolderOnlyAtTheFirstChange) {
    plain_support::temp_dir dir;
    const std::string config = dir.path() + "/config";
    scoped_env env("XDG_CONFIG_HOME", config.c_str());
    struct stat st {};
    pm::user_defaults d("com.example.plugin");
    ASSERT_TRUE(d.ok());
    std::string text;
    EXPECT_FALSE(d.get_string("k", text));
    EXPECT_FALSE(d.has_key("k"));
    EXPECT_TRUE(d.remove("k"));
    EXPECT_NE(::stat(config.c_str(), &st), 0) << "opened, read and nothing removed, yet " << config << " was made";
    EXPECT_TRUE(d.set_string("k", "v"));
    EXPECT_EQ(plain_support::read_file(d.path()), "huvola-defaults 1\ns 1 1\nkv\n");
    // A folder that cannot be made fails the change, not the opening.
    plain_support::write_file(dir.path() + "/file", "");
    const std::string blocked = dir.path() + "/file/config";
    scoped_env under_a_file("XDG_CONFIG_HOME", blocked.c_str());
    pm::user_defaults nowhere("com.example.plugin");
    EXPECT_TRUE(nowhere.ok());
    EXPECT_FALSE(nowhere.set_string("k", "v"));
}

namespace {

// Everything a suite reports, value by value, as the get functions read it.
std::string suite_contents(const pm::user_defaults& d) {
    std::string out;
    for (const std::string& key : d.keys()) {
        std::string text;
        int64_t number = 0;
        std::vector<uint8_t> data;
        out += key + (d.has_key(key) ? "" : " (no key)") + ":";
        if (d.get_string(key, text)) out += " string " + text;
        if (d.get_integer(key, number)) out += " integer " + std::to_string(number);
        if (d.get_data(key, data)) out += " data " + std::string(data.begin(), data.end());
        out += "\n";
    }
    return out;
}

}  // namespace

// A change that could not be stored is not reported afterwards: the suite
// stays as it was before it, be it a suite under a configuration folder
// that is a file or a stored suite whose file can no longer be replaced.
TEST(MacosSystem, AChangeThatCouldNotBeStoredLeavesTheSuiteAsItWas) {
    struct change {
        const char* name;
        const char* key;
        bool (*apply)(pm::user_defaults&, const char* key);
    };
    const auto set_string = [](pm::user_defaults& d, const char* key) { return d.set_string(key, "new"); };
    const auto set_integer = [](pm::user_defaults& d, const char* key) { return d.set_integer(key, 8); };
    const auto set_data = [](pm::user_defaults& d, const char* key) { return d.set_data(key, {'n', 'e', 'w'}); };
    const auto remove_key = [](pm::user_defaults& d, const char* key) { return d.remove(key); };
    const change changes[] = {
        {"set_string over a string", "text", set_string}, {"set_string over an integer", "number", set_string},
        {"set_string of a new key", "fresh", set_string}, {"set_integer over an integer", "number", set_integer},
        {"set_integer over data", "bytes", set_integer},  {"set_integer of a new key", "fresh", set_integer},
        {"set_data over data", "bytes", set_data},        {"set_data over a string", "text", set_data},
        {"set_data of a new key", "fresh", set_data},     {"remove", "text", remove_key},
    };
    for (const bool stored_before : {false, true}) {
        SCOPED_TRACE(stored_before ? "a stored suite" : "a configuration folder that is a file");
        plain_support::temp_dir dir;
        const std::string config = dir.path() + "/config";
        scoped_env env("XDG_CONFIG_HOME", config.c_str());
        pm::user_defaults d("com.example.plugin");
        ASSERT_TRUE(d.ok());
        if (stored_before) {
            ASSERT_TRUE(d.set_string("text", "old"));
            ASSERT_TRUE(d.set_integer("number", 7));
            ASSERT_TRUE(d.set_data("bytes", {'o', 'l', 'd'}));
            // A folder in the file's place: the new file cannot be renamed over it.
            ASSERT_EQ(std::remove(d.path().c_str()), 0);
            ASSERT_EQ(::mkdir(d.path().c_str(), 0700), 0);
        } else {
            plain_support::write_file(config, "");
        }
        const std::string before = suite_contents(d);
        ASSERT_EQ(before.empty(), !stored_before) << before;
        for (const change& c : changes) {
            SCOPED_TRACE(c.name);
            // Removing a key that the suite does not hold stores nothing.
            const bool nothing_to_store = c.apply == +remove_key && !d.has_key(c.key);
            EXPECT_EQ(c.apply(d, c.key), nothing_to_store);
            EXPECT_EQ(suite_contents(d), before);
            EXPECT_FALSE(d.has_key("fresh"));
            // Another object of the suite shares its values, and sees the same.
            EXPECT_EQ(suite_contents(pm::user_defaults("com.example.plugin")), before);
        }
    }
}

TEST(MacosSystem, ObjectsOfOneSuiteShareTheirValuesAcrossThreads) {
    plain_support::temp_dir dir;
    scoped_env config("XDG_CONFIG_HOME", dir.path().c_str());
    {
        pm::user_defaults a("shared"), b("shared");
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&, t] {
                pm::user_defaults& d = t % 2 ? a : b;
                for (int i = 0; i < 20; ++i) d.set_integer("k" + std::to_string(t) + "_" + std::to_string(i), i);
            });
        for (auto& w : writers) w.join();
        EXPECT_EQ(a.keys().size(), 80u);
        EXPECT_EQ(b.keys(), a.keys());
    }
    // Nothing one object wrote was lost by the other's later writes.
    pm::user_defaults reread("shared");
    EXPECT_EQ(reread.keys().size(), 80u);
}

TEST(MacosSystem, SuiteNamesCannotLeaveTheFolder) {
    plain_support::temp_dir dir;
    scoped_env config("XDG_CONFIG_HOME", dir.path().c_str());
    for (const char* name : {"", "../escape", "a/b", ".hidden", ".."}) {
        SCOPED_TRACE(name);
        pm::user_defaults d(name);
        EXPECT_FALSE(d.ok());
        EXPECT_FALSE(d.set_string("k", "v"));
    }
}

TEST(MacosSystem, ADamagedPreferenceFileReadsAsFarAsItIsWhole) {
    plain_support::temp_dir dir;
    scoped_env config("XDG_CONFIG_HOME", dir.path().c_str());
    std::string path;
    {
        pm::user_defaults d("suite");
        d.set_string("a", "1");
        d.set_string("b", "2");
        path = d.path();
    }
    const std::string whole = plain_support::read_file(path);
    plain_support::write_file(path, whole.substr(0, whole.size() - 3));  // cut inside the last entry
    {
        pm::user_defaults cut("suite");
        std::string v;
        EXPECT_TRUE(cut.get_string("a", v));
        EXPECT_FALSE(cut.has_key("b"));
    }
    plain_support::write_file(path, "huvola-defaults 1\ns 99999999999 1\nab\n");
    pm::user_defaults huge("suite");
    EXPECT_TRUE(huge.ok());
    EXPECT_TRUE(huge.keys().empty());
}

TEST(MacosSystem, OpenUrlHandsTheTextOnUnchanged) {
    std::vector<std::string> opened;
    pm::set_open_url_hook([&](const std::string& url) { opened.push_back(url); });
    struct row {
        std::string url;
        bool accepted;
    };
    const row rows[] = {
        {"https://example.com/a b;c$(x)`y`'z\"", true},
        {"file with blanks; rm -rf $(x)", true},
        {"-x", false},
        {"--help", false},
        {"", false},
        {std::string("a\0b", 3), false},
    };
    for (const row& r : rows) EXPECT_EQ(pm::open_url(r.url), r.accepted) << r.url;
    EXPECT_EQ(opened, (std::vector<std::string>{rows[0].url, rows[1].url}));
    pm::set_open_url_hook({});
    // Without a hook and without a display nothing is started.
    scoped_env display("DISPLAY", nullptr);
    EXPECT_FALSE(pm::open_url("https://example.com"));
}

TEST(MacosSystem, MainThreadAndSystemDescriptions) {
    EXPECT_TRUE(pm::is_main_thread());
    bool other = true;
    std::thread([&] { other = pm::is_main_thread(); }).join();
    EXPECT_FALSE(other);

    pm::os_version v;
    EXPECT_TRUE(pm::operating_system_version(v));
    EXPECT_GT(v.major, 0);
    std::string name = "stale";
    if (pm::host_name(name)) {
        EXPECT_FALSE(name.empty());
    } else {
        EXPECT_TRUE(name.empty());
    }
    {
        scoped_env home("HOME", "/somewhere/else");
        EXPECT_EQ(pm::home_directory(), "/somewhere/else");
    }
    scoped_env no_home("HOME", nullptr);
    EXPECT_FALSE(pm::home_directory().empty());  // from the user database
}
