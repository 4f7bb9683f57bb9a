// What the fxhost program reads from the user: the bundle and its
// registration, parameter values typed on the command line, and PNG frames.
#include "fxhost.h"
#include "fxhost_png.h"
#include "fxhost_registration.h"
#include "fxhost_values.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string good_registration =
    "effect-registration 1\n"
    "# comment\n"
    "\n"
    "kind effect\n"
    "name  Some Effect \n"
    "category Maker Name\n"
    "entry other-platform OtherEntry\n"
    "entry " +
    std::string(fxhost::platform_name()) +
    " TheEntry\n"
    "colour blue\n"
    "version 0x00188000\n"
    "flags 0x06008430\r\n"
    "flags2 0x18008040\n";

// Replaces only the first match. If `from` is not found, the text comes back unchanged, so a
// misspelt case would feed the good registration and fail because it parses.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Writes big-endian 16-bit samples of the given channel count.
void write_png16(const std::string& path, int width, int height, int channels, const std::vector<uint16_t>& samples) {
    // On a failed open, the ASSERT records a fatal failure and returns from this helper only; the
    // calling test goes on.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // One channel is written as grey, three as RGB, and any other count as RGBA.
    const int type = channels == 1   ? PNG_COLOR_TYPE_GRAY
                     : channels == 3 ? PNG_COLOR_TYPE_RGB
                                     : PNG_COLOR_TYPE_RGB_ALPHA;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row of samples at two bytes each: width 5 with 4 channels gives 40 bytes.
    std::vector<uint8_t> row(size_t(width) * size_t(channels) * 2);
    for (int y = 0; y < height; ++y) {
        for (size_t i = 0; i < row.size() / 2; ++i) {
            // `samples` is row-major with channels interleaved. row.size() / 2 is width *
            // channels, so row y starts at y * width * channels.
            const uint16_t v = samples[size_t(y) * row.size() / 2 + i];
            // PNG stores 16-bit samples high byte first: 0x1234 is written as 0x12 then 0x34.
            row[2 * i] = uint8_t(v >> 8);
            row[2 * i + 1] = uint8_t(v & 255);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Maps a file sample in 0..65535 onto the host's 16-bit range 0..32768, rounding to nearest. For
// example, 65535 gives 32768 and 32768 gives lround(16384.25) = 16384.
uint16_t host16(uint16_t file_value) {
    return uint16_t(std::lround(file_value * 32768.0 / 65535.0));
}

}  // namespace

TEST(Registration, ReadsThePropertiesForThisPlatform) {
    fxhost::registration r;
    std::string error;
    ASSERT_TRUE(fxhost::parse_registration(good_registration, r, error)) << error;
    EXPECT_EQ(r.kind, "effect");
    EXPECT_EQ(r.name, "Some Effect");
    EXPECT_EQ(r.category, "Maker Name");
    EXPECT_EQ(r.entry, "TheEntry");
    EXPECT_EQ(r.version, PF_Version(3, 1, 0, PF_Stage_DEVELOP, 0));
    EXPECT_EQ(r.out_flags, 0x06008430u);
    EXPECT_EQ(r.out_flags2, 0x18008040u);
    const std::string shown = fxhost::describe(r);
    EXPECT_NE(shown.find("version   3.1.0.0 develop (0x00188000)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("entry     TheEntry"), std::string::npos) << shown;
}

// Each broken text must be refused with a message containing the expected words. The name set to
// "untouched" must survive, so the registration is written only when the whole text parses.
TEST(Registration, RefusesWhatAHostCannotUse) {
    const std::string platform = fxhost::platform_name();
    struct Case {
        std::string text;
        std::string message;
    };
    // Hex values must start with 0x, hold only hex digits and have at most eight of them; a sign
    // or a ninth digit is refused. A platform entry needs both a platform and a function name.
    const std::vector<Case> cases = {
        {"", "first line"},
        {replaced(good_registration, "effect-registration 1", "effect-registration 2"), "first line"},
        {replaced(good_registration, "version 0x00188000\n", ""), "no 'version'"},
        {replaced(good_registration, "flags2 0x18008040\n", ""), "no 'flags2'"},
        {replaced(good_registration, "name  Some Effect \n", ""), "no 'name'"},
        {good_registration + "name Another\n", "line 13: 'name' again (first on line 5)"},
        {good_registration + "entry " + platform + " Second\n", "'entry " + platform + "' again"},
        {replaced(good_registration, "0x00188000", "0x0018800G"), "line 10: 'version' is not 0x and up to 8 hex"},
        {replaced(good_registration, "0x00188000", "188000"), "'version' is not 0x"},
        {replaced(good_registration, "0x00188000", "0x100188000"), "'version' is not 0x"},
        {replaced(good_registration, "0x06008430", "-0x6008430"), "'flags' is not 0x"},
        {replaced(good_registration, "category Maker Name", "category"), "'category' has no value"},
        {replaced(good_registration, "kind effect", "kind filter"), "kind 'filter' is not an effect"},
        {replaced(good_registration, platform + " TheEntry", "another-platform TheEntry"), "no entry for " + platform},
        {replaced(good_registration, platform + " TheEntry", platform), "a platform and a function name"},
    };
    // A fresh registration per case, so a half-filled one from an earlier case cannot hide a
    // write.
    for (const Case& c : cases) {
        fxhost::registration r;
        r.name = "untouched";
        std::string error;
        EXPECT_FALSE(fxhost::parse_registration(c.text, r, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error << "\n" << c.text;
        EXPECT_EQ(r.name, "untouched");
    }
}

// Versions print as major.minor.bug.build and then the stage. disagreements gives one sentence per
// differing field, version before flags2. Here `flags` still agrees, so only two entries appear.
TEST(Registration, VersionsAndDisagreementsAreShownUnpacked) {
    EXPECT_EQ(fxhost::version_text(PF_Version(3, 1, 0, PF_Stage_DEVELOP, 0)), "3.1.0.0 develop");
    EXPECT_EQ(fxhost::version_text(PF_Version(12, 15, 9, PF_Stage_RELEASE, 511)), "12.15.9.511 release");
    fxhost::registration r;
    r.version = PF_Version(3, 1, 0, PF_Stage_DEVELOP, 1);
    r.out_flags = 0x06008430;
    r.out_flags2 = 0x18008040;
    PF_OutData setup{};
    setup.my_version = r.version;
    setup.out_flags = PF_OutFlags(r.out_flags);
    setup.out_flags2 = PF_OutFlags2(r.out_flags2);
    // When version, flags and flags2 all match, nothing is reported.
    EXPECT_TRUE(fxhost::disagreements(r, setup).empty());
    setup.my_version = PF_Version(3, 1, 0, PF_Stage_DEVELOP, 0);
    setup.out_flags2 = 0x08000000;
    const std::vector<std::string> found = fxhost::disagreements(r, setup);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0],
              "the registration gives version 3.1.0.1 develop (0x00188001), global setup reports 3.1.0.0 develop "
              "(0x00188000)");
    EXPECT_EQ(found[1], "the registration gives flags2 0x18008040, global setup reports 0x08000000");
}

// find_bundle takes the bundle folder, the folder with a trailing slash, or the library inside
// Contents/Linux. It picks the .so, not notes.txt. The registration path is Contents/Resources
// plus the library's stem and ".registration"; that file is never written here, so the path is
// derived without being checked.
TEST(Registration, BundlesAreFoundByTheirFolderOrTheirLibrary) {
    plain_support::temp_dir dir;
    const fs::path root = fs::path(dir.path()) / "My Effect.plugin";
    fs::create_directories(root / "Contents" / "Linux");
    fs::create_directories(root / "Contents" / "Resources");
    plain_support::write_file((root / "Contents" / "Linux" / "Code.so").string(), "x");
    plain_support::write_file((root / "Contents" / "Linux" / "notes.txt").string(), "x");
    for (const std::string& given :
         {root.string(), root.string() + "/", (root / "Contents" / "Linux" / "Code.so").string()}) {
        fxhost::bundle b;
        std::string error;
        ASSERT_TRUE(fxhost::find_bundle(given, b, error)) << given << ": " << error;
        EXPECT_EQ(b.root, root.string());
        EXPECT_EQ(b.library, (root / "Contents" / "Linux" / "Code.so").string());
        EXPECT_EQ(b.registration, (root / "Contents" / "Resources" / "Code.registration").string());
    }
    // Neither a bundle nor a library in one.
    fs::create_directories(fs::path(dir.path()) / "Plain" / "Contents" / "Linux");
    // "Plain" has the same Contents/Linux/Code.so layout as a bundle, yet both it and its library
    // are refused; the expected messages separate this from a loose library and from a path that
    // does not exist.
    plain_support::write_file(dir.file("Plain/Contents/Linux/Code.so"), "x");
    plain_support::write_file(dir.file("loose.so"), "x");
    struct Case {
        std::string path, message;
    };
    for (const Case& c : {Case{dir.file("Plain"), "is not a plug-in bundle"},
                          Case{dir.file("Plain/Contents/Linux/Code.so"), "is not a plug-in bundle"},
                          Case{dir.file("loose.so"), "is not inside a plug-in bundle"},
                          Case{dir.file("missing.plugin"), "no such file or folder"}}) {
        fxhost::bundle b;
        std::string error;
        EXPECT_FALSE(fxhost::find_bundle(c.path, b, error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.path << ": " << error;
    }
    // A second .so in Contents/Linux leaves no single library, so the root that was found before
    // is now refused.
    plain_support::write_file((root / "Contents" / "Linux" / "Other.so").string(), "x");
    fxhost::bundle b;
    std::string error;
    EXPECT_FALSE(fxhost::find_bundle(root.string(), b, error));
    EXPECT_NE(error.find("more than one library"), std::string::npos) << error;
}

// Runs against the built test effect. Its registration file must agree with what its global setup
// reports, and asking for an entry it lacks must name that entry in the error.
TEST(Registration, TheTestEffectsBundleAgreesWithItsGlobalSetup) {
    fxhost::bundle b;
    fxhost::registration r;
    std::string error;
    ASSERT_TRUE(fxhost::find_bundle(FXHOST_TEST_EFFECT, b, error)) << error;
    ASSERT_TRUE(fxhost::read_registration(b.registration, r, error)) << error;
    fxhost::host host;
    ASSERT_TRUE(host.load_entry(b.library, r.entry, &error)) << error;
    const fxhost::command_result setup = host.global_setup();
    ASSERT_EQ(setup.err, PF_Err_NONE);
    EXPECT_TRUE(fxhost::disagreements(r, setup.out).empty());
    EXPECT_EQ(host.global_setdown().err, PF_Err_NONE);
    EXPECT_FALSE(host.load_entry(b.library, "NoSuchEntry", &error));
    EXPECT_NE(error.find("no NoSuchEntry in "), std::string::npos) << error;
}

// One definition per parameter type. Each case works on a copy, so an accepted value never carries
// into a later case.
TEST(ParameterValues, TextsAreCheckedAgainstTheParametersTypeAndRange) {
    PF_ParamDef fs{};
    fs.param_type = PF_Param_FLOAT_SLIDER;
    fs.u.fs_d.valid_min = -100;
    fs.u.fs_d.valid_max = 100;
    fs.u.fs_d.value = 7;
    PF_ParamDef sd{};
    sd.param_type = PF_Param_SLIDER;
    sd.u.sd.valid_min = 0;
    sd.u.sd.valid_max = 255;
    sd.u.sd.value = 7;
    PF_ParamDef pd{};
    pd.param_type = PF_Param_POPUP;
    pd.u.pd.num_choices = 3;
    pd.u.pd.u.namesptr = "Smooth|Steep|Strong";
    pd.u.pd.value = 1;
    PF_ParamDef bd{};
    bd.param_type = PF_Param_CHECKBOX;
    PF_ParamDef cd{};
    cd.param_type = PF_Param_COLOR;
    struct Case {
        PF_ParamDef* def;
        std::string text;
        bool pass;
        std::string why;  // empty: taken
        double value;     // of the taken text
    };
    // `pass` relaxes only the slider range check: "inf" and popup 0 are refused even with it.
    // Range ends are inclusive (-100 taken, -100.5 refused), a leading + is accepted, and a popup
    // takes either its 1-based number or an item name ("Steep" gives 2).
    const std::vector<Case> cases = {
        {&fs, "abc", false, "'abc' is not a number", 0},
        {&fs, "", false, "'' is not a number", 0},
        {&fs, "12abc", false, "'12abc' is not a number", 0},
        {&fs, "nan", false, "'nan' is not a number", 0},
        {&fs, "inf", true, "'inf' is not a number", 0},
        {&fs, "500", false, "500 is outside its range -100 to 100", 0},
        {&fs, "-100.5", false, "-100.5 is outside its range -100 to 100", 0},
        {&fs, "500", true, "", 500},
        {&fs, "-100", false, "", -100},
        {&fs, "+20.5", false, "", 20.5},
        {&sd, "2.5", false, "'2.5' is not a whole number", 0},
        {&sd, "x", false, "'x' is not a number", 0},
        {&sd, "256", false, "256 is outside its range 0 to 255", 0},
        {&sd, "-1", true, "", -1},
        {&sd, "255", false, "", 255},
        {&pd, "4", false, "4 is not an item (1 to 3: Smooth|Steep|Strong)", 0},
        {&pd, "0", true, "0 is not an item", 0},
        {&pd, "Soft", false, "'Soft' is not an item (Smooth|Steep|Strong)", 0},
        {&pd, "Steep", false, "", 2},
        {&pd, "3", false, "", 3},
        {&bd, "maybe", false, "'maybe' is not on or off", 0},
        {&bd, "on", false, "", 1},
        {&cd, "#12345", false, "'#12345' is not a colour", 0},
        {&cd, "256,0,0", false, "'256,0,0' is not a colour", 0},
        {&cd, "1,2", false, "'1,2' is not a colour", 0},
    };
    // Reads the value field that belongs to the definition's type. Colours fall to 0, so accepted
    // colours are checked after the loop instead.
    auto value_of = [](const PF_ParamDef& d) -> double {
        switch (d.param_type) {
            case PF_Param_FLOAT_SLIDER:
                return d.u.fs_d.value;
            case PF_Param_SLIDER:
                return d.u.sd.value;
            case PF_Param_POPUP:
                return d.u.pd.value;
            case PF_Param_CHECKBOX:
                return d.u.bd.value;
            default:
                return 0;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PF_ParamDef def = *c.def;
        std::string why;
        const bool taken = fxhost::apply_value(def, c.text, c.pass, why);
        // A case expects acceptance exactly when its `why` is empty.
        EXPECT_EQ(taken, c.why.empty()) << why;
        if (taken) {
            EXPECT_EQ(value_of(def), c.value);
        } else {
            // rfind at position 0 tests that the reason starts with the expected text, so "0 is
            // not an item" matches a longer message.
            EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
            // The whole definition is compared byte for byte with its source, so no field may
            // change on refusal.
            EXPECT_EQ(std::memcmp(&def, c.def, sizeof def), 0) << "a refused text changed the definition";
        }
    }
    PF_ParamDef colour = cd;
    std::string why;
    // "#RRGGBB" is read as hex: C0 goes to red and 40 to blue.
    ASSERT_TRUE(fxhost::apply_value(colour, "#C08040", false, why));
    EXPECT_EQ(colour.u.cd.value.red, 0xC0);
    EXPECT_EQ(colour.u.cd.value.blue, 0x40);
    // A comma triple is read as decimal components. "256,0,0" is refused above, so each component
    // must fit 0..255.
    ASSERT_TRUE(fxhost::apply_value(colour, "1,2,3", false, why));
    EXPECT_EQ(colour.u.cd.value.green, 2);
}

TEST(PngInput, SixteenBitFilesKeepTheirDepthInASixteenBitFrame) {
    plain_support::temp_dir dir;
    // Samples that 8 bits cannot hold (not multiples of 257), in RGBA, RGB and grey.
    const int width = 5, height = 2;
    std::vector<uint16_t> rgba, rgb, grey;
    for (int i = 0; i < width * height; ++i) {
        // v runs from 1 (i = 0) to 1 + 6553 * 9 = 58978, staying below 65535.
        const uint16_t v = uint16_t(1 + 6553 * i);
        // Alpha varies per pixel (40000 + i), so a reader that ignores alpha would show.
        rgba.insert(rgba.end(), {v, uint16_t(65535 - v), uint16_t(v / 3), uint16_t(40000 + i)});
        rgb.insert(rgb.end(), {v, uint16_t(65535 - v), uint16_t(v / 3)});
        grey.push_back(v);
    }
    write_png16(dir.file("rgba.png"), width, height, 4, rgba);
    write_png16(dir.file("rgb.png"), width, height, 3, rgb);
    write_png16(dir.file("grey.png"), width, height, 1, grey);
    const auto a = fxhost::read_png(dir.file("rgba.png"), AEGP_WorldType_16);
    const auto b = fxhost::read_png(dir.file("rgb.png"), AEGP_WorldType_16);
    const auto g = fxhost::read_png(dir.file("grey.png"), AEGP_WorldType_16);
    ASSERT_TRUE(a && b && g);
    ASSERT_EQ(a->width(), width);
    ASSERT_EQ(a->height(), height);
    for (int i = 0; i < width * height; ++i) {
        const int x = i % width, y = i / width;
        const uint16_t* s = &rgba[size_t(i) * 4];
        // PF_Pixel16 is ordered alpha, red, green, blue, so the file's RGBA samples are
        // rearranged, each scaled with host16.
        const PF_Pixel16 want{host16(s[3]), host16(s[0]), host16(s[1]), host16(s[2])};
        const PF_Pixel16 p = a->px16(x, y);
        EXPECT_EQ(std::memcmp(&p, &want, sizeof p), 0) << i << ": " << p.red << " " << want.red;
        const PF_Pixel16 q = b->px16(x, y);
        // A file without alpha is read as opaque, 32768.
        EXPECT_EQ(q.alpha, 32768);
        EXPECT_EQ(q.red, want.red);
        EXPECT_EQ(q.blue, want.blue);
        // A grey sample is copied into red, green and blue.
        const PF_Pixel16 k = g->px16(x, y);
        EXPECT_EQ(k.red, host16(grey[size_t(i)]));
        EXPECT_EQ(k.green, k.red);
        EXPECT_EQ(k.blue, k.red);
        EXPECT_EQ(k.alpha, 32768);
    }
    // In an 8-bit frame the same samples are reduced to 8 bits, as they stand
    // (libpng's simple reader would take them for linear light).
    const auto eight = fxhost::read_png(dir.file("rgba.png"), AEGP_WorldType_8);
    ASSERT_TRUE(eight);
    // Pixel 1 has red rgba[4] = 6554. 6554 / 257 = 25.50…, so 26 is expected.
    EXPECT_EQ(eight->px8(1, 0).red, uint8_t(std::lround(rgba[4] / 257.0)));
}

// A 16-bit frame written as PNG and read back must match exactly. An 8-bit file read into a 16-bit
// frame is scaled up.
TEST(PngInput, WrittenSixteenBitFramesComeBackExactlyAndEightBitFilesAreWidened) {
    plain_support::temp_dir dir;
    // Every level of a 16-bit frame, 0..32768.
    fxhost::world frame(AEGP_WorldType_16, 257, 128);
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            // 257 × 128 = 32896 positions, capped at 32768, so every level 0..32768 appears; the
            // last 128 pixels all hold 32768.
            const auto v = uint16_t(std::min(y * frame.width() + x, 32768));
            // Each channel stays within 0..32768: alpha is 32768 - v, red v, green v / 2 and blue
            // 32768 - v / 3.
            frame.px16(x, y) = PF_Pixel16{uint16_t(32768 - v), v, uint16_t(v / 2), uint16_t(32768 - v / 3)};
        }
    ASSERT_TRUE(fxhost::write_png(frame, dir.file("frame.png")));
    const auto back = fxhost::read_png(dir.file("frame.png"), AEGP_WorldType_16);
    ASSERT_TRUE(back);
    for (int y = 0; y < frame.height(); ++y)
        ASSERT_EQ(std::memcmp(back->row(y), frame.row(y), size_t(frame.width()) * sizeof(PF_Pixel16)), 0) << y;

    fxhost::world eight(AEGP_WorldType_8, 256, 1);
    // PF_Pixel8 is alpha, red, green, blue: opaque, with red rising 0..255 and green falling.
    for (int x = 0; x < 256; ++x) eight.px8(x, 0) = PF_Pixel8{255, uint8_t(x), uint8_t(255 - x), 0};
    ASSERT_TRUE(fxhost::write_png(eight, dir.file("eight.png")));
    const auto widened = fxhost::read_png(dir.file("eight.png"), AEGP_WorldType_16);
    ASSERT_TRUE(widened);
    for (int x = 0; x < 256; ++x) {
        // Widening is x * 32768 / 255 rounded. For example, 255 gives 32768 and 128 gives
        // lround(16448.25) = 16448.
        EXPECT_EQ(widened->px16(x, 0).red, uint16_t(std::lround(x * 32768.0 / 255.0)));
        EXPECT_EQ(widened->px16(x, 0).alpha, 32768);
    }
    // A damaged 16-bit file is refused, not half read.
    std::string bytes = plain_support::read_file(dir.file("frame.png"));
    // Keeping only the first half of the file must make read_png return null rather than a partly
    // filled frame.
    bytes.resize(bytes.size() / 2);
    plain_support::write_file(dir.file("cut.png"), bytes);
    EXPECT_EQ(fxhost::read_png(dir.file("cut.png"), AEGP_WorldType_16), nullptr);
}

namespace {

// Runs a command with standard error folded into the output.
std::string run(const std::string& command, int& status) {
    // Standard error is folded in so the program's refusal messages appear in the returned text,
    // where the tests look for them.
    return plain_support::run_command(command + " 2>&1", status);
}

// The path is single-quoted for the shell and ends in a space so arguments can follow.
const std::string program = std::string("'") + FXHOST_PROGRAM + "' ";
const std::string test_effect = std::string("'") + FXHOST_TEST_EFFECT + "' ";

}  // namespace

// Runs the program end to end on a 16-bit PNG with the effect's default parameters. With those
// defaults (gain 1, white tint, offset 0, Copy, no invert), the effect's shade leaves each channel
// as it is, so the output must equal the input as the host holds it.
TEST(FxHostProgram, ASixteenBitPngComesThroughANeutralRenderExactly) {
    plain_support::temp_dir dir;
    // Every level of a 16-bit frame, as 16-bit samples.
    const int width = 256, height = 129;
    std::vector<uint16_t> samples;
    for (int i = 0; i < width * height; ++i) {
        // 256 × 129 = 33024 pixels, so every level 0..32768 appears, capped at the top.
        const int level = std::min(i, 32768);
        // Spreads the level onto the file range: level 1 becomes lround(1.99997) = 2, and
        // host16(2) brings back 1.
        const auto v = uint16_t(std::lround(level * 65535.0 / 32768.0));
        samples.insert(samples.end(), {v, uint16_t(65535 - v), uint16_t(v / 7 * 3), uint16_t(65535 - v / 5)});
    }
    write_png16(dir.file("in.png"), width, height, 4, samples);
    int status = 0;
    const std::string out = run(program + test_effect + "--depth 16 --input '" + dir.file("in.png") + "' --render '" +
                                    dir.file("out.png") + "'",
                                status);
    ASSERT_EQ(status, 0) << out;
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, dir.file("out.png").c_str()));
    ASSERT_EQ(img.width, unsigned(width));
    ASSERT_EQ(img.height, unsigned(height));
    // The output must hold 16-bit samples; the simplified reader marks such files linear.
    ASSERT_TRUE(img.format & PNG_FORMAT_FLAG_LINEAR);
    png_image_free(&img);
    // The samples as stored, not through libpng's linear-light reading.
    const auto frame = fxhost::read_png(dir.file("out.png"), AEGP_WorldType_16);
    ASSERT_TRUE(frame);
    int differ = 0;
    for (int i = 0; i < width * height; ++i) {
        const PF_Pixel16 p = frame->px16(i % width, i / width);
        const uint16_t* s = &samples[size_t(i) * 4];
        // Counts mismatches so a single EXPECT reports them, instead of one failure per pixel.
        differ += p.red != host16(s[0]) || p.green != host16(s[1]) || p.blue != host16(s[2]) || p.alpha != host16(s[3]);
    }
    EXPECT_EQ(differ, 0);
    ASSERT_TRUE(fxhost::write_png(*frame, dir.file("again.png")));
    // Re-encoding the frame with write_png must reproduce the program's output byte for byte.
    EXPECT_EQ(plain_support::read_file(dir.file("again.png")), plain_support::read_file(dir.file("out.png")));
}

// The run succeeds exactly when no message is expected. --clamp lets Gain=9 past its 0..4 range,
// and the effect then clamps it itself. "Offset=-255" sits on its range end, and "Red only" shows
// an item name with a space.
TEST(FxHostProgram, ValuesThatDoNotFitAreRefusedWithTheReason) {
    struct Case {
        std::string args;
        std::string message;  // empty: the run succeeds
    };
    const std::vector<Case> cases = {
        {"'Gain=abc'", "fxhost: Gain: 'abc' is not a number"},
        {"'Gain=9'", "fxhost: Gain: 9 is outside its range 0 to 4"},
        {"'Offset=1.5'", "fxhost: Offset: '1.5' is not a whole number"},
        {"'Mode=Blue'", "fxhost: Mode: 'Blue' is not an item (Copy|Red only|Grey)"},
        {"'Nope=1'", "fxhost: no parameter named Nope"},
        {"--clamp 'Gain=9'", ""},
        {"'Gain=+2.5' 'Mode=Red only' 'Offset=-255'", ""},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string out = run(program + test_effect + c.args, status);
        EXPECT_EQ(status == 0, c.message.empty()) << c.args << "\n" << out;
        if (!c.message.empty()) {
            EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
        }
    }
}

// --about prints the registration's path and fields, then the effect's About text.
TEST(FxHostProgram, AboutPrintsTheRegistrationAndTheAboutText) {
    int status = 0;
    const std::string out = run(program + test_effect + "--about", status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("/fxhost_test_effect.plugin/Contents/Resources/fxhost_test_effect.registration\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("name      fxhost test effect\n"), std::string::npos) << out;
    EXPECT_NE(out.find("version   1.2.3.4 develop (0x00091804)\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Test effect v1.2.3"), std::string::npos) << out;
}
