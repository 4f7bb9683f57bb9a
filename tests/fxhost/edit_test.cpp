// fxhost's editor path and its parameter lines, through the program as a
// person runs it: lines that --print-params prints set the same values when
// given back, and --edit without a display says so.
#include "fxhost_edit.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct run_result {
    int status = -1;
    std::vector<std::string> value_lines;  // the name=value lines of standard output
    std::string errors;
};

// Runs fxhost on the test effect with the arguments (each quoted for the shell).
run_result run_fxhost(const std::vector<std::string>& args, const char* display = nullptr) {
    plain_support::temp_dir dir;
    std::string cmd = std::string(display ? "DISPLAY='" + std::string(display) + "' " : "") + "'" + FXHOST_PROGRAM +
                      "' '" + FXHOST_TEST_EFFECT + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " > '" + dir.file("out") + "' 2> '" + dir.file("err") + "'";
    run_result r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream out(plain_support::read_file(dir.file("out")));
    for (std::string line; std::getline(out, line);)
        if (line.find('=') != std::string::npos) r.value_lines.push_back(line);
    r.errors = plain_support::read_file(dir.file("err"));
    return r;
}

}  // namespace

TEST(FxHostPrintParams, LinesSetTheSameValuesWhenGivenBack) {
    const run_result set = run_fxhost({"Mode=Grey", "Tint=#ff8000", "Gain=0.3", "Invert=on", "--print-params"});
    ASSERT_EQ(set.status, 0) << set.errors;
    // Every parameter of the effect, in its order, in the forms the command line takes.
    ASSERT_EQ(set.value_lines.size(), 5u);
    EXPECT_EQ(set.value_lines[0], "Gain=0.3");
    EXPECT_EQ(set.value_lines[1], "Invert=on");
    EXPECT_EQ(set.value_lines[2], "Mode=Grey");
    EXPECT_EQ(set.value_lines[3], "Tint=#FF8000");
    EXPECT_EQ(set.value_lines[4].rfind("Offset=", 0), 0u);
    std::vector<std::string> back = set.value_lines;
    back.push_back("--print-params");
    const run_result again = run_fxhost(back);
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(again.value_lines, set.value_lines);
    // Without --print-params nothing of the kind is printed.
    EXPECT_TRUE(run_fxhost({"Gain=0.3"}).value_lines.empty());
}

// Numbers that only --clamp passes on are printed as the effect kept them, so
// the lines are taken without --clamp and render the same picture.
TEST(FxHostPrintParams, AfterClampTheLinesRenderTheSameWithoutIt) {
    plain_support::temp_dir dir;
    const run_result set = run_fxhost({"--clamp", "Gain=9", "Offset=-300", "Mode=Red only", "Tint=#FF8000", "--render",
                                       dir.file("clamped.png"), "--print-params"});
    ASSERT_EQ(set.status, 0) << set.errors;
    EXPECT_EQ(set.value_lines,
              (std::vector<std::string>{"Gain=4", "Invert=off", "Mode=Red only", "Tint=#FF8000", "Offset=-255"}));
    std::vector<std::string> back = set.value_lines;
    back.insert(back.end(), {"--render", dir.file("again.png")});
    const run_result again = run_fxhost(back);
    ASSERT_EQ(again.status, 0) << again.errors;
    const std::string clamped = plain_support::read_file(dir.file("clamped.png"));
    EXPECT_GT(clamped.size(), 100u);
    EXPECT_TRUE(clamped == plain_support::read_file(dir.file("again.png")));
}

TEST(FxHostEdit, WithoutADisplayItSaysSoAndFails) {
    for (const char* display : {"", ":97531"}) {
        SCOPED_TRACE(display);
        const run_result r = run_fxhost({"--edit", "--print-params"}, display);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.errors.find("--edit needs an X display"), std::string::npos) << r.errors;
        EXPECT_TRUE(r.value_lines.empty()) << "nothing ran";
    }
}

TEST(FxHostParameterLines, EachValueInTheFormTheCommandLineReadsBack) {
    fxhost::instance inst;
    inst.params.resize(1);
    inst.params[0].param_type = PF_Param_LAYER;
    auto add = [&](PF_ParamType type, const char* name) -> PF_ParamDef& {
        PF_ParamDef def{};
        def.param_type = type;
        std::strncpy(def.name, name, sizeof def.name);
        inst.params.push_back(def);
        return inst.params.back();
    };
    const char* items = "1|2|Big|Big|Small";
    struct popup_case {
        A_long item;
        const char* shown;
    };
    std::vector<std::string> expected;
    // A text that reads as a number, or names two items, gives the number.
    for (const popup_case c :
         {popup_case{2, "Size=2"}, popup_case{3, "Size=3"}, popup_case{5, "Size=Small"}, popup_case{9, "Size=9"}}) {
        PF_ParamDef& def = add(PF_Param_POPUP, "Size");
        def.u.pd.num_choices = 5;
        def.u.pd.value = c.item;
        def.u.pd.u.namesptr = items;
        expected.push_back(c.shown);
    }
    // Numbers as the plug-in renders with them: one passed on out of its
    // range is kept at the range's end.
    struct number_case {
        double value;
        const char* shown;
    };
    for (const number_case c : {number_case{0.1, "Amount=0.1"}, number_case{-2.5, "Amount=-2.5"},
                                number_case{-2.75, "Amount=-2.5"}, number_case{1e300, "Amount=4.25"}}) {
        PF_FloatSliderDef& d = add(PF_Param_FLOAT_SLIDER, "Amount").u.fs_d;
        d.value = c.value;
        d.valid_min = -2.5f;
        d.valid_max = 4.25f;
        expected.push_back(c.shown);
    }
    for (const number_case c :
         {number_case{-12, "Steps=-12"}, number_case{300, "Steps=255"}, number_case{-300, "Steps=-255"}}) {
        PF_SliderDef& d = add(PF_Param_SLIDER, "Steps").u.sd;
        d.value = A_long(c.value);
        d.valid_min = -255;
        d.valid_max = 255;
        expected.push_back(c.shown);
    }
    add(PF_Param_CHECKBOX, "Enabled").u.bd.value = 0;
    add(PF_Param_COLOR, "Tint").u.cd.value = PF_Pixel{255, 10, 171, 0};
    add(PF_Param_LAYER, "Matte");
    // A name that fills its field has no terminating zero.
    PF_SliderDef& full = add(PF_Param_SLIDER, "A name of thirty-two characters!").u.sd;
    full.value = 3;
    full.valid_max = 10;
    expected.insert(expected.end(), {"Enabled=off", "Tint=#0AAB00", "A name of thirty-two characters!=3"});
    EXPECT_EQ(fxhost::parameter_lines(inst), expected);
}
