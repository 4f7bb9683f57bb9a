// Preset files: the writer's exact text, reading back, the files a reader
// must refuse without changing anything, names that must not become paths,
// and writes that fail.

#include "preset_manager.h"
#include "small_preset_component.h"

#include "huvola.h"
#include "kv_source/kv1_host.h"
#include "plain_support.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// The presets folder is found once per process, below the home folder that
// the test program's main makes for the whole run.
fs::path home() {
    const char* h = std::getenv("HOME");
    // An unset HOME yields an empty path, which SetUp refuses before removing anything.
    return h ? fs::path(h) : fs::path();
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // directory_iterator gives no order, so names are sorted before two listings are compared.
    std::sort(names.begin(), names.end());
    return names;
}

// Every file below the home folder with its content.
std::map<std::string, std::string> files_below_home() {
    // Keys are full paths and values whole contents, so comparing two snapshots catches a file
    // that was added, removed or rewritten anywhere below home.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(home()))
        if (e.is_regular_file()) files[e.path().string()] = plain_support::read_file(e.path().string());
    return files;
}

std::string state_text(const std::vector<uint8_t>& state) {
    std::string s;
    // Decimal bytes joined by commas with no spaces, the form the writer uses inside plugin_state;
    // {1, 200} gives "1,200".
    for (size_t k = 0; k < state.size(); ++k) s += (k ? "," : "") + std::to_string(state[k]);
    return s;
}

struct effect_fixture {
    // A real effect component with the library's plain host instead of a recording one.
    std::shared_ptr<kv1::icomponent_v1> component = kv1::make_effect_component();
    std::shared_ptr<kv1::chost_v1> host = std::make_shared<kv1::chost_v1>(component);
    effect_fixture() { component->initialize(host); }
    ~effect_fixture() { component->terminate(); }
};

std::string preset_file(kv1::preset_manager& m, const std::string& name) {
    // File names are the preset name plus .json inside the folder presets_folder answers with.
    return m.presets_folder() + "/" + name + ".json";
}

// The presets folders belong to the whole run, as the home folder does:
// every case starts with them empty, whatever ran before it.
class empty_preset_folders : public ::testing::Test {
protected:
    void SetUp() override {
        // Fails rather than clean an empty path, which would resolve against the working
        // directory.
        ASSERT_FALSE(home().empty());
        const fs::path presets = home() / "Kestrova" / "Plugin Presets";
        if (!fs::is_directory(presets)) return;
        // Stray files directly in Plugin Presets are removed, while each component folder is kept
        // and only emptied, since the process keeps using the folder path once it has been found.
        for (const auto& component : fs::directory_iterator(presets)) {
            if (!component.is_directory()) {
                fs::remove(component.path());
                continue;
            }
            for (const auto& entry : fs::directory_iterator(component.path())) fs::remove_all(entry.path());
        }
    }
};
// Four fixtures that differ only in name, so results group by topic while every case starts from
// empty folders.
class PresetWriter : public empty_preset_folders {};
class PresetReader : public empty_preset_folders {};
class PresetNames : public empty_preset_folders {};
class PresetManager : public empty_preset_folders {};

// ---------------------------------------------------------------- writer

TEST_F(PresetWriter, SmallComponentGoldenFile) {
    // The true argument adds the fifth parameter, Odd, of a type the writer can only mark with a
    // note and null.
    preset_test::small_fixture f(true);
    std::static_pointer_cast<kv1::cparameter_continuous_v1>(f.param("Gain"))->set_value(-2.25f, false);
    std::static_pointer_cast<kv1::cparameter_integral_v1>(f.param("Steps"))->set_value(7, false);
    std::static_pointer_cast<kv1::cparameter_boolean_v1>(f.param("Active"))->set_value(false, false);
    kv1::preset_manager m(f.component);
    ASSERT_EQ(m.write_preset_json("golden", false), 0);

    // 8 + 48 x 5 = 248, the plugin_state_size in the expected text; any other size puts a text
    // into the state line that cannot match, which names the cause in the failure.
    const std::string state = f.component->get_state().size() == 8 + 48 * 5 ? state_text(f.component->get_state())
                                                                            : std::string("wrong state size");
    // The writer's exact bytes: tab indents, no space after colons, six decimals, ids from fnv1a
    // of each name, then the state and a LUT of edge 2, whose 2^3 = 8 nodes give 24 numbers, three
    // per node.
    const std::string expected =
        std::string() +
        "{\n"
        "\t\"plugin_name\":\"Small\",\n"
        "\t\"plugin_version\":\"2.7.13\",\n"
        "\t\"parameter_count\":5,\n"
        "\t\"parameters\":[\n"
        "\t{\n"
        "\t\t\"param_name\":\"Gain\",\n"
        "\t\t\"param_id\":" +
        std::to_string(kv1::fnv1a("Gain")) +
        ",\n"
        "\t\t\"param_type\":\"continuous\",\n"
        "\t\t\"param_value\":-2.250000\n"
        "\t},\n"
        "\t{\n"
        "\t\t\"param_name\":\"Steps\",\n"
        "\t\t\"param_id\":" +
        std::to_string(kv1::fnv1a("Steps")) +
        ",\n"
        "\t\t\"param_type\":\"integral\",\n"
        "\t\t\"param_value\":7\n"
        "\t},\n"
        "\t{\n"
        "\t\t\"param_name\":\"Active\",\n"
        "\t\t\"param_id\":" +
        std::to_string(kv1::fnv1a("Active")) +
        ",\n"
        "\t\t\"param_type\":\"boolean\",\n"
        "\t\t\"param_value\":false\n"
        "\t},\n"
        "\t{\n"
        "\t\t\"param_name\":\"Tint\",\n"
        "\t\t\"param_id\":" +
        std::to_string(kv1::fnv1a("Tint")) +
        ",\n"
        "\t\t\"param_type\":\"color\",\n"
        "\t\t\"param_value\":[1.000000, 0.250000, 0.500000, 0.750000]\n"
        "\t},\n"
        "\t{\n"
        "\t\t\"param_name\":\"Odd\",\n"
        "\t\t\"param_id\":" +
        std::to_string(kv1::fnv1a("Odd")) +
        ",\n"
        "\t\t// NOTE: Not yet supported\n"
        "\t\t\"param_type\":\"custom\",\n"
        "\t\t\"param_value\":null\n"
        "\t}\n"
        "\t],\n"
        "\t\"plugin_state_size\":248,\n"
        "\t\"plugin_state\":[" +
        state +
        "],\n"
        "\t\"lut_edge_length\":2,\n"
        "\t\"lut_points\":[0.125000,0.000000,0.000000,0.125000,0.000000,0.750000,0.125000,0.250000,0.000000,"
        "0.125000,0.250000,0.750000,0.625000,0.000000,0.000000,0.625000,0.000000,0.750000,0.625000,0.250000,"
        "0.000000,0.625000,0.250000,0.750000]\n"
        "}";
    EXPECT_EQ(plain_support::read_file(preset_file(m, "golden")), expected);
    // The note line is not JSON: such a file cannot be read back.
    EXPECT_FALSE(m.read_preset_json(preset_file(m, "golden")));
}

TEST_F(PresetWriter, WithoutLutTheStateEndsTheFile) {
    // Each case removes the LUT another way: no lut_exporter interface, get_lut failing, or an
    // edge of 1 or 0; in every one the file must end with plugin_state and hold no lut_ key.
    struct case_t {
        const char* what;
        bool answers;
        bool available;
        uint64_t edge;
    } const cases[] = {{"no exporter", false, true, 2},
                       {"get_lut fails", true, false, 2},
                       {"edge 1", true, true, 1},
                       {"edge 0", true, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preset_test::small_fixture f;
        f.component->answers_lut_exporter = c.answers;
        f.component->lut_available = c.available;
        f.component->lut.edge = c.edge;
        // Nodes match edge cubed (8, 1 or 0), so only the edge and the two flags differ between
        // cases.
        f.component->lut.nodes.resize(c.edge * c.edge * c.edge);
        kv1::preset_manager m(f.component);
        ASSERT_EQ(m.write_preset_json("no lut", true), 0);
        const std::string text = plain_support::read_file(preset_file(m, "no lut"));
        // Without a LUT the state line carries no trailing comma and the closing brace follows it.
        const std::string tail = "\t\"plugin_state\":[" + state_text(f.component->get_state()) + "]\n}";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
        EXPECT_EQ(text.find("lut_"), std::string::npos);
    }
}

TEST_F(PresetWriter, EffectFileHasItsSizes) {
    effect_fixture f;
    kv1::preset_manager m(f.component);
    ASSERT_EQ(m.write_preset_json("effect", true), 0);
    const std::string text = plain_support::read_file(preset_file(m, "effect"));
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    ASSERT_FALSE(doc.HasParseError()) << doc.GetErrorOffset();
    EXPECT_STREQ(doc["plugin_name"].GetString(), "Huvola");
    EXPECT_STREQ(doc["plugin_version"].GetString(), "3.1.0");
    EXPECT_EQ(doc["parameter_count"].GetInt(), 52);
    ASSERT_EQ(doc["parameters"].Size(), 52u);
    EXPECT_STREQ(doc["parameters"][42]["param_name"].GetString(), "Global Bypass");
    EXPECT_STREQ(doc["parameters"][42]["param_type"].GetString(), "boolean");
    EXPECT_STREQ(doc["parameters"][2]["param_type"].GetString(), "color");
    EXPECT_STREQ(doc["parameters"][6]["param_type"].GetString(), "integral");
    // 2504 is 8 + 48 x 52, built the same way as the small component's 248 for five parameters.
    EXPECT_EQ(doc["plugin_state_size"].GetInt(), 2504);
    EXPECT_EQ(doc["plugin_state"].Size(), 2504u);
    EXPECT_EQ(doc["lut_edge_length"].GetInt(), 17);
    // 14739 is 4913 nodes (17^3) of three numbers each.
    EXPECT_EQ(doc["lut_points"].Size(), 14739u);
    // The identity's node (1, 0, 0) comes after 289 nodes.
    EXPECT_DOUBLE_EQ(doc["lut_points"][289 * 3].GetDouble(), 0.0625);
    // Only tabs indent; the grey default reads with six decimals.
    EXPECT_EQ(text.find("\n "), std::string::npos);
    EXPECT_EQ(text.find(": "), std::string::npos);
    EXPECT_NE(text.find("\"param_value\":[1.000000, 0.498039, 0.498039, 0.498039]\n"), std::string::npos);
    EXPECT_NE(text.find("\"param_value\":73.000000\n"), std::string::npos);
    // The parameter list closes without a trailing comma, and the state size follows on its own
    // line.
    EXPECT_NE(text.find("\t}\n\t],\n\t\"plugin_state_size\":2504,\n"), std::string::npos);
    EXPECT_NE(text.find("],\n\t\"lut_edge_length\":17,\n\t\"lut_points\":[0.000000,0.000000,0.000000,0.000000,"),
              std::string::npos);
    // The identity's last node ends in 1.000000, so the text ends with that zero, the closing
    // bracket, a newline and the brace.
    EXPECT_EQ(text.substr(text.size() - 4), "0]\n}");
}

TEST_F(PresetWriter, SameBytesUnderAGermanLocale) {
    effect_fixture f;
    std::static_pointer_cast<kv1::cparameter_continuous_v1>(f.component->get_parameter(std::string("Radius 3")))
        ->set_value(12.625f, false);
    kv1::preset_manager m(f.component);
    ASSERT_EQ(m.write_preset_json("c locale", true), 0);
    // The locale name is copied into a string before setlocale changes it, since the returned
    // pointer may be overwritten.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Confirms that the decimal point really became a comma, so the comparison below means
    // something.
    ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
    const int result = m.write_preset_json("german locale", true);
    // The locale is restored before the ASSERT, so a failed write cannot leave the rest of the run
    // in the German locale.
    std::setlocale(LC_ALL, old.c_str());
    ASSERT_EQ(result, 0);
    const std::string c_text = plain_support::read_file(preset_file(m, "c locale"));
    // 12.625 is exactly representable, so the C-locale file reads 12.625000; the German file must
    // equal it byte for byte.
    EXPECT_NE(c_text.find("12.625000"), std::string::npos);
    EXPECT_EQ(plain_support::read_file(preset_file(m, "german locale")), c_text);
}

// ---------------------------------------------------------------- reader

TEST_F(PresetReader, RoundTripOfRandomValuesOfAllParameters) {
    // A fixed seed makes the drawn values, and so any failure, repeatable.
    std::mt19937 random(20261213);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        effect_fixture f;
        for (int k = 0; k < f.component->get_parameter_count(); ++k) {
            const auto p = f.component->get_parameter(k);
            kv1::param_value v = p->get_param_value();
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            // Continuous values fall within min..max, integral values anywhere from min to max
            // inclusive, booleans 0 or 1, colour channels in 0..1; any other type fails the case.
            switch (v.type) {
                case kv1::param_continuous:
                    v.value.f = v.min.f + (v.max.f - v.min.f) * unit(random);
                    break;
                case kv1::param_integral:
                    v.value.i = std::uniform_int_distribution<int>(v.min.i, v.max.i)(random);
                    break;
                case kv1::param_boolean:
                    v.value.b = uint8_t(random() & 1);
                    break;
                case kv1::param_color:
                    v.value.argb = {unit(random), unit(random), unit(random), unit(random)};
                    break;
                default:
                    FAIL() << k;
            }
            p->set_param_value(v, false);
        }
        // Even rounds write with bypass on, odd rounds with it off, so both values must survive
        // the file.
        f.component->set_bypass(round % 2 == 0);
        const std::vector<uint8_t> written = f.component->get_state();
        kv1::preset_manager m(f.component);
        ASSERT_EQ(m.write_preset_json("round trip", true), 0);
        f.component->reset_to_default();
        // Resetting must change the state, or reading back would prove nothing.
        ASSERT_NE(f.component->get_state(), written);
        ASSERT_TRUE(m.read_preset_json(preset_file(m, "round trip")));
        EXPECT_EQ(f.component->get_state(), written);
        EXPECT_EQ(f.component->get_bypass(), round % 2 == 0);
    }
}

// A readable file of the small component (no parameter of unknown type).
std::string small_file_text(preset_test::small_fixture& f) {
    kv1::preset_manager m(f.component);
    // Overwrite is on, so repeated calls replace the same small.json.
    EXPECT_EQ(m.write_preset_json("small", true), 0);
    return plain_support::read_file(preset_file(m, "small"));
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    // A pattern that is not found fails the test, so no case silently reads the unchanged good
    // file.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Reads text as a preset file; true when accepted. Expects a refused file to
// leave the state exactly as it was and to have changed no parameter on the
// way (not even for a moment: the host and the view would have seen it).
bool read_text(preset_test::small_fixture& f, const std::string& text) {
    kv1::preset_manager m(f.component);
    const std::string path = m.presets_folder() + "/probe.json";
    plain_support::write_file(path, text);
    // The state is taken after the probe is written and the events are cleared just before
    // reading, so an event during a refused read, even one undone later, fails the case.
    const std::vector<uint8_t> before = f.component->get_state();
    f.host->events.clear();
    const bool accepted = m.read_preset_json(path);
    if (!accepted) {
        EXPECT_EQ(f.component->get_state(), before);
        EXPECT_TRUE(f.host->events.empty());
    }
    return accepted;
}

TEST_F(PresetReader, RefusedFilesChangeNothing) {
    preset_test::small_fixture writer;
    const std::string good = small_file_text(writer);
    const std::string state = state_text(writer.component->get_state());
    std::string elements_as_numbers = good;
    {
        // Keeps the '[' of the parameters list and replaces everything up to its closing tab line,
        // leaving four numbers where the four objects were.
        const size_t from = good.find("[\n") + 1, to = good.find("\t],\n");
        elements_as_numbers.replace(from, to - from, "1,2,3,4\n");
    }
    // Each text changes one thing in the good file: names and counts, the state and its size,
    // single state values out of range or of the wrong JSON type, the blob's first bytes, the JSON
    // shape, and sizes and nesting depths the reader must refuse; 17 << 20 is 17 x 1,048,576 =
    // 17,825,792 bytes of padding.
    struct case_t {
        const char* what;
        std::string text;
    } const cases[] = {
        {"other plugin_name", replaced(good, "\"Small\"", "\"Huvola\"")},
        {"parameter_count 0", replaced(good, "\"parameter_count\":4", "\"parameter_count\":0")},
        {"parameter_count a string", replaced(good, "\"parameter_count\":4", "\"parameter_count\":\"4\"")},
        {"parameter_count missing", replaced(good, "\t\"parameter_count\":4,\n", "")},
        {"short list", replaced(good, "\"parameter_count\":4", "\"parameter_count\":5")},
        {"no state", replaced(good, "\t\"plugin_state\":[" + state + "],\n", "")},
        {"no state size", replaced(good, "\t\"plugin_state_size\":200,\n", "")},
        {"state size a string", replaced(good, "\"plugin_state_size\":200", "\"plugin_state_size\":\"200\"")},
        {"state size beyond the list", replaced(good, "\"plugin_state_size\":200", "\"plugin_state_size\":201")},
        {"one element more, 256", replaced(good, "[115,49,118,99,", "[115,49,118,99,256,")},
        // As a byte 256 is the 0 it replaces: only the range check refuses it.
        {"state element 256 for a 0", replaced(good, "[115,49,118,99,4,0,", "[115,49,118,99,4,256,")},
        {"state element 371 for 115", replaced(good, "[115,49,118,99,", "[371,49,118,99,")},
        {"state element -1", replaced(good, "[115,49,118,99,4,", "[115,49,118,99,-1,")},
        {"state element \"7\"", replaced(good, "[115,49,118,99,4,", "[115,49,118,99,\"7\",")},
        {"state element 7.0", replaced(good, "[115,49,118,99,4,", "[115,49,118,99,4.0,")},
        {"bad magic", replaced(good, "[115,49,118,99,", "[116,49,118,99,")},
        {"a count beyond the blob", replaced(good, "[115,49,118,99,4,0,0,0,", "[115,49,118,99,5,0,0,0,")},
        {"a negative count", replaced(good, "[115,49,118,99,4,0,0,0,", "[115,49,118,99,4,0,0,128,")},
        {"array root", "[" + good + "]"},
        {"non-object elements", elements_as_numbers},
        {"parameters an object",
         replaced(replaced(good, "\"parameters\":[", "\"parameters\":{\"a\":["), "\t],\n", "\t]},\n")},
        {"the note line", replaced(good, "\t\t\"param_type\":\"integral\"",
                                   "\t\t// NOTE: Not yet supported\n\t\t\"param_type\":\"integral\"")},
        {"trailing comma", replaced(good, "\t}\n\t],", "\t},\n\t],")},
        {"text after the value", good + " x"},
        {"NaN literal", replaced(good, "\"param_value\":1.500000", "\"param_value\":NaN")},
        {"number beyond double", replaced(good, "\"param_value\":1.500000", "\"param_value\":1e999")},
        {"empty file", ""},
        {"17 MiB file", good + std::string(size_t(17) << 20, ' ')},
        {"100,000 nested brackets", "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}"},
        {"100,000 open brackets", std::string(100000, '[')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preset_test::small_fixture f;
        // Values start away from the defaults, so a refused read that had reset the parameters
        // would show in the state.
        f.move_away_from_defaults();
        EXPECT_FALSE(read_text(f, c.text));
    }
    // The table's base file itself is accepted.
    preset_test::small_fixture f;
    f.move_away_from_defaults();
    // The unchanged text is accepted, so each refusal above comes from its one change.
    EXPECT_TRUE(read_text(f, good));
    EXPECT_EQ(f.component->get_state(), writer.component->get_state());
}

TEST_F(PresetReader, EveryTruncationIsRefused) {
    preset_test::small_fixture writer;
    const std::string good = small_file_text(writer);
    preset_test::small_fixture f;
    f.move_away_from_defaults();
    // Every prefix from the empty text to one byte short is refused; ASSERT stops at the first
    // accepted prefix and reports its length.
    for (size_t n = 0; n < good.size(); ++n) ASSERT_FALSE(read_text(f, good.substr(0, n))) << n;
    EXPECT_TRUE(read_text(f, good));
}

TEST_F(PresetReader, AFileWithoutPluginNameIsAccepted) {
    preset_test::small_fixture writer;
    writer.move_away_from_defaults();
    // Only the plugin_name line goes; a missing name is accepted, while a different name is
    // refused in the table above.
    const std::string text = replaced(small_file_text(writer), "\t\"plugin_name\":\"Small\",\n", "");
    preset_test::small_fixture f;
    EXPECT_TRUE(read_text(f, text));
    EXPECT_EQ(f.component->get_state(), writer.component->get_state());
}

// With an empty state blob the parameter list alone decides the values.
std::string one_element_file(const std::string& element) {
    // parameter_count describes the list in the file, not the component: the small component has
    // four parameters, yet a count of 1 with one element is accepted.
    return "{\"plugin_name\":\"Small\",\"parameter_count\":1,\"parameters\":[" + element +
           "],\"plugin_state_size\":8,\"plugin_state\":[115,49,118,99,0,0,0,0]}";
}

std::string element(const std::string& name, uint32_t id, const std::string& type, const std::string& value) {
    // The value is inserted raw, so callers pass JSON text such as true, "3" or [1, 0.5, 0.5, 1].
    return "{\"param_name\":\"" + name + "\",\"param_id\":" + std::to_string(id) + ",\"param_type\":\"" + type +
           "\",\"param_value\":" + value + "}";
}

TEST_F(PresetReader, ElementRules) {
    const uint32_t gain = kv1::fnv1a("Gain"), steps = kv1::fnv1a("Steps"), active = kv1::fnv1a("Active"),
                   tint = kv1::fnv1a("Tint");
    // The values after reading an element that is not applied, which the read resets to; a case
    // states only what its element changes.
    struct expected_values {
        float gain = 1.5f;
        int steps = 3;
        bool active = true;
        kv1::param_argb tint{1.0f, 0.25f, 0.5f, 0.75f};
    };
    struct case_t {
        const char* what;
        std::string element;
        expected_values after;
    };
    // Copies those values and applies one change.
    const auto with = [](auto change) {
        expected_values v;
        change(v);
        return v;
    };
    // 4294967303 is 2^32 + 7, so a read that cut it to 32 bits would set 7; the case requires it
    // to be ignored. The clamped Gain cases end at 10 and -10.
    const case_t cases[] = {
        {"boolean 1 is false", element("Active", active, "boolean", "1"), with([](auto& v) { v.active = false; })},
        {"boolean \"true\" is false", element("Active", active, "boolean", "\"true\""),
         with([](auto& v) { v.active = false; })},
        {"boolean true", element("Active", active, "boolean", "true"), {}},
        {"three-number colour not applied", element("Tint", tint, "color", "[1, 0.1, 0.2]"), {}},
        {"colour with a string", element("Tint", tint, "color", "[1, 0.1, 0.2, \"0.3\"]"), {}},
        {"four-number colour", element("Tint", tint, "color", "[1, 0.125, 0.5, 1]"), with([](auto& v) {
             v.tint = {1.0f, 0.125f, 0.5f, 1.0f};
         })},
        // Colours are never clamped: the parameter refuses them and keeps its default.
        {"colour out of range refused by the parameter", element("Tint", tint, "color", "[1, 2, 0.5, -1]"), {}},
        {"colour with one channel of 1.5 refused", element("Tint", tint, "color", "[1, 0.125, 1.5, 1]"), {}},
        {"continuous from an integer", element("Gain", gain, "continuous", "3"), with([](auto& v) { v.gain = 3.0f; })},
        {"continuous beyond float range is clamped", element("Gain", gain, "continuous", "1e300"),
         with([](auto& v) { v.gain = 10.0f; })},
        {"continuous below float range is clamped", element("Gain", gain, "continuous", "-1e300"),
         with([](auto& v) { v.gain = -10.0f; })},
        {"continuous as a string", element("Gain", gain, "continuous", "\"3\""), {}},
        {"type name of another type", element("Gain", gain, "integral", "3"), {}},
        {"integral", element("Steps", steps, "integral", "7"), with([](auto& v) { v.steps = 7; })},
        {"integral 7.5 not applied", element("Steps", steps, "integral", "7.5"), {}},
        {"integral beyond 32 bits not applied", element("Steps", steps, "integral", "4294967303"), {}},
        {"uid of another name skipped", element("Gain", steps, "integral", "7"), {}},
        {"unknown uid", element("Gain", 12345, "continuous", "3"), {}},
        {"uid missing", "{\"param_name\":\"Gain\",\"param_type\":\"continuous\",\"param_value\":3}", {}},
        {"uid a string",
         "{\"param_name\":\"Gain\",\"param_id\":\"" + std::to_string(gain) +
             "\",\"param_type\":\"continuous\",\"param_value\":3}",
         {}},
        {"type missing", "{\"param_name\":\"Gain\",\"param_id\":" + std::to_string(gain) + ",\"param_value\":3}", {}},
        {"name a number",
         "{\"param_name\":1,\"param_id\":" + std::to_string(gain) + ",\"param_type\":\"continuous\",\"param_value\":3}",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preset_test::small_fixture f;
        f.move_away_from_defaults();
        // The file is accepted every time; only the one element's effect differs between cases.
        ASSERT_TRUE(read_text(f, one_element_file(c.element)));
        EXPECT_EQ(f.param("Gain")->get_param_value().value.f, c.after.gain);
        EXPECT_EQ(f.param("Steps")->get_param_value().value.i, c.after.steps);
        // Booleans are compared as the stored byte, 0 or 1.
        EXPECT_EQ(f.param("Active")->get_param_value().value.b, c.after.active ? 1 : 0);
        const kv1::param_argb t = f.param("Tint")->get_param_value().value.argb;
        EXPECT_EQ(t.alpha, c.after.tint.alpha);
        EXPECT_EQ(t.red, c.after.tint.red);
        EXPECT_EQ(t.green, c.after.tint.green);
        EXPECT_EQ(t.blue, c.after.tint.blue);
    }
}

TEST_F(PresetReader, TheStateBlobDecidesOverTheList) {
    preset_test::small_fixture writer;
    writer.move_away_from_defaults();
    // The list says boolean 1 (false) and a three-number colour; the blob
    // carries the written values.
    const std::string text =
        replaced(replaced(small_file_text(writer), "\"param_value\":false", "\"param_value\":1"),
                 "\"param_value\":[1.000000, 0.900000, 0.800000, 0.700000]", "\"param_value\":[0.9, 0.8, 0.7]");
    preset_test::small_fixture f;
    ASSERT_TRUE(read_text(f, text));
    // Equal states show that the list's altered values, which on their own would not set these
    // values, were overridden by the blob.
    EXPECT_EQ(f.component->get_state(), writer.component->get_state());
}

TEST_F(PresetReader, AStateTheComponentRefusesRestoresTheOldValues) {
    preset_test::small_fixture writer;
    const std::string text = small_file_text(writer);
    preset_test::small_fixture f;
    f.move_away_from_defaults();
    // The test component refuses a state equal to this one, so its own set_state fails on the
    // file's blob although everything else in the file is valid.
    f.component->refused_state = writer.component->get_state();
    const std::vector<uint8_t> before = f.component->get_state();
    kv1::preset_manager m(f.component);
    plain_support::write_file(preset_file(m, "refused"), text);
    // Only the component's own check finds the fault, after the parameters
    // were reset: the values come back.
    EXPECT_FALSE(m.read_preset_json(preset_file(m, "refused")));
    EXPECT_EQ(f.component->get_state(), before);
    // 8 is Steps' moved-away value, not its default 3, so the reset made before set_state was
    // undone.
    EXPECT_EQ(f.param("Steps")->get_param_value().value.i, 8);
}

TEST_F(PresetReader, OnlyRegularFilesAreRead) {
    preset_test::small_fixture f;
    kv1::preset_manager m(f.component);
    const std::string folder = m.presets_folder();
    const std::string fifo = folder + "/pipe.json";
    // A FIFO with a .json name; opening it for reading would block until some writer appears.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A pipe nobody writes to must not hang the host.
    EXPECT_FALSE(m.read_preset_json(fifo));
    ::unlink(fifo.c_str());
    // A directory and a missing file are refused too.
    EXPECT_FALSE(m.read_preset_json(folder));
    EXPECT_FALSE(m.read_preset_json(folder + "/missing.json"));
}

// ---------------------------------------------------------------- names, overwrite, failures

TEST_F(PresetNames, NamesThatAreNotFileNamesWriteNothing) {
    preset_test::small_fixture f;
    kv1::preset_manager m(f.component);
    // Finds the folder, creating it if needed, before the snapshot, so its creation is not counted
    // as a change.
    ASSERT_FALSE(m.presets_folder().empty());
    const auto before = files_below_home();
    const std::string cases[] = {
        "a/b", "../x", "", std::string(300, 'n'), std::string("a\0b", 3), "/", std::string(251, 'n')};
    for (const std::string& name : cases) {
        SCOPED_TRACE(name);
        // Both overwrite settings return 1, and delete with the same names must remove nothing.
        EXPECT_EQ(m.write_preset_json(name, true), 1);
        EXPECT_EQ(m.write_preset_json(name, false), 1);
        m.delete_preset_file(name);
    }
    EXPECT_EQ(files_below_home(), before);
    // 250 bytes is the longest name: with ".json" it is the longest file name.
    EXPECT_EQ(m.write_preset_json(std::string(250, 'n'), false), 0);
    m.delete_preset_file(std::string(250, 'n'));
    EXPECT_EQ(files_below_home(), before);
}

TEST_F(PresetNames, DeleteDoesNotLeaveTheFolder) {
    preset_test::small_fixture f;
    kv1::preset_manager m(f.component);
    // A file beside the presets folder, where ../x would lead.
    const std::string outside = fs::path(m.presets_folder()).parent_path().string() + "/x.json";
    plain_support::write_file(outside, "keep");
    m.delete_preset_file("../x");
    EXPECT_EQ(plain_support::read_file(outside), "keep");
    // Removed by hand so it outlives no case.
    fs::remove(outside);
    ASSERT_EQ(m.write_preset_json("gone", false), 0);
    m.delete_preset_file("gone");
    EXPECT_FALSE(fs::exists(preset_file(m, "gone")));
}

TEST_F(PresetNames, ExistingNameWithoutOverwrite) {
    preset_test::small_fixture f;
    kv1::preset_manager m(f.component);
    plain_support::write_file(preset_file(m, "taken"), "old");
    // 2 means the name is taken; the old text stays.
    EXPECT_EQ(m.write_preset_json("taken", false), 2);
    EXPECT_EQ(plain_support::read_file(preset_file(m, "taken")), "old");
    // Existence is what counts, not whether the file can be read.
    ::chmod(preset_file(m, "taken").c_str(), 0);
    // With mode 0 the file cannot be read, yet the answer is still 2.
    EXPECT_EQ(m.write_preset_json("taken", false), 2);
    ::chmod(preset_file(m, "taken").c_str(), 0644);
    // Permissions are back, so overwriting succeeds and the read below works.
    EXPECT_EQ(m.write_preset_json("taken", true), 0);
    // Overwriting yields the same text a fresh write of this component produces.
    EXPECT_EQ(plain_support::read_file(preset_file(m, "taken")), small_file_text(f));
    // "x.json" names the file x.json.json.
    EXPECT_EQ(m.write_preset_json("x.json", false), 0);
    // Only the .json suffix is added, never checked for.
    EXPECT_TRUE(fs::exists(m.presets_folder() + "/x.json.json"));
}

TEST_F(PresetWriter, AFailedWriteKeepsTheOldPreset) {
    effect_fixture f;
    kv1::preset_manager m(f.component);
    plain_support::write_file(preset_file(m, "kept"), "old preset");
    const auto before = folder_names(m.presets_folder());
    {
        // With this 4096-byte file size limit in force both writes must fail; the effect's file,
        // with 14739 LUT numbers, is far larger. The limit ends with the block.
        preset_test::file_size_limit limit(4096);
        ASSERT_TRUE(limit.ok());
        // Overwriting an existing preset and writing a new one both return 1.
        EXPECT_EQ(m.write_preset_json("kept", true), 1);
        EXPECT_EQ(m.write_preset_json("new", false), 1);
    }
    EXPECT_EQ(plain_support::read_file(preset_file(m, "kept")), "old preset");
    EXPECT_EQ(folder_names(m.presets_folder()), before);  // no temporary file left
}

TEST_F(PresetManager, ADeadComponentDoesNothing) {
    std::weak_ptr<kv1::icomponent_v1> dead;
    {
        preset_test::small_fixture f;
        dead = f.component;
        kv1::preset_manager live(f.component);
        // Written while the component lives; leaving the block destroys the fixture and expires
        // dead.
        ASSERT_EQ(live.write_preset_json("for the dead", true), 0);
    }
    // presets_folder still answers here, since the path found once stays for the process.
    kv1::preset_manager m(dead);
    const auto before = files_below_home();
    EXPECT_EQ(m.write_preset_json("dead", true), 1);
    EXPECT_FALSE(m.read_preset_json(m.presets_folder() + "/for the dead.json"));
    m.delete_preset_file("for the dead");
    // Write, read and delete all do nothing for an expired component, so the file written earlier
    // is still there.
    EXPECT_EQ(files_below_home(), before);
}

}  // namespace
