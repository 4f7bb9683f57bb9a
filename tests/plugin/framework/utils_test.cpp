// Utilities object and string helpers.

#include "kv_source/kv1_utils.h"
#include "macos_dialogs.h"
#include "macos_system.h"
#include "plain_support.h"
#include "vstgui/draw.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

namespace {

using plain_support::scoped_env;
using plain_support::temp_dir;

TEST(Kv1Strings, Split) {
    struct row {
        const char* text;
        unsigned max_splits;
        std::vector<std::string> fields;
    };
    // A max_splits of 0 means no limit. A limit above the number of separators changes nothing,
    // and once a limit is reached the rest stays in the last field. With no limit a trailing empty
    // field is dropped while a leading one is kept, yet "a,b," with a limit of 2 keeps it. Both ""
    // and "," give one empty field.
    const row rows[] = {
        {"a,b,c", 0, {"a", "b", "c"}},
        {"a,,b", 0, {"a", "", "b"}},
        {"a,b,", 0, {"a", "b"}},
        {",a", 0, {"", "a"}},
        {"", 0, {""}},
        {"a,b,c,d", 2, {"a", "b", "c,d"}},
        {"abc", 0, {"abc"}},
        {",", 0, {""}},
        {"a,b", 5, {"a", "b"}},
        {"a,b,", 2, {"a", "b", ""}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(kv1::split(r.text, ',', r.max_splits), r.fields) << '"' << r.text << "\" " << r.max_splits;
    EXPECT_EQ(kv1::split(std::wstring(L"x;y"), L';'), (std::vector<std::wstring>{L"x", L"y"}));
}

TEST(Kv1Strings, TrimAndRemove) {
    struct row {
        const char* text;
        const char* left;
        const char* right;
        const char* both;
    };
    // The trimmed set covers space, tab, newline, vertical tab, form feed and carriage return, and
    // a string made only of those trims to empty.
    const row rows[] = {
        {" \tx y \n", "x y \n", " \tx y", "x y"},
        {"   ", "", "", ""},
        {"", "", "", ""},
        {"\v\f\rz", "z", "\v\f\rz", "z"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(kv1::ltrim_copy(r.text), r.left);
        EXPECT_EQ(kv1::rtrim_copy(r.text), r.right);
        EXPECT_EQ(kv1::trim_copy(r.text), r.both);
        std::string in_place = r.text;
        // The in-place trim must agree with trim_copy on every row.
        kv1::trim(in_place);
        EXPECT_EQ(in_place, r.both);
    }
    EXPECT_EQ(kv1::trim_copy(std::wstring(L" \tw \n")), L"w");
    const std::string removed = kv1::remove("a-b-c", '-');
    EXPECT_EQ(removed, "abc");
    // The size check shows that remove erases the characters rather than leaving trailing bytes.
    EXPECT_EQ(removed.size(), 3u);
    EXPECT_EQ(kv1::remove(std::wstring(L"--"), L'-'), L"");
}

TEST(Kv1Strings, CaseMappingKeepsBytesAbove127) {
    std::string high;
    // Every byte from 128 to 255 must pass both mappings unchanged, so UTF-8 sequences such as the
    // one below survive case mapping.
    for (int b = 128; b < 256; ++b) high.push_back(char(b));
    EXPECT_EQ(kv1::lowercase(high), high);
    EXPECT_EQ(kv1::uppercase(high), high);
    EXPECT_EQ(kv1::lowercase("AbC \xC3\x84"), "abc \xC3\x84");
    EXPECT_EQ(kv1::uppercase("abc"), "ABC");
    EXPECT_EQ(kv1::lowercase(std::wstring(L"XY")), L"xy");
}

TEST(Kv1Strings, ByteVectors) {
    struct row {
        const char* text;
        unsigned value;
    };
    // vec_to_uint skips leading whitespace and stops at the first non-digit; no digits, a leading
    // sign or a value past 4294967295 all give 0.
    const row rows[] = {{"  42", 42}, {"x", 0}, {"", 0}, {"7abc", 7}, {"-3", 0}, {"99999999999", 0}, {"\t\n5", 5}};
    for (const auto& r : rows)
        EXPECT_EQ(kv1::vec_to_uint(kv1::to_vec(std::string(r.text))), r.value) << '"' << r.text << '"';
    // Numbers become their decimal text, so -5 is the two bytes '-' and '5'.
    EXPECT_EQ(kv1::to_vec(-5), (std::vector<uint8_t>{'-', '5'}));
    EXPECT_EQ(kv1::to_vec(4000000000u), kv1::to_vec(std::string("4000000000")));
    // An embedded zero byte is kept, giving a three-byte string.
    EXPECT_EQ(kv1::vec_to_string({'h', 0, 'i'}), std::string("h\0i", 3));
}

TEST(Kv1Utils, CreateDirKeepsTheUmask) {
    temp_dir dir;
    // With umask 022, a directory made with full rights ends as 0777 & ~022 = 0755; the old mask
    // is kept so it can be restored at the end.
    const mode_t old = ::umask(022);
    kv1::cutils_mac utils("com.kestrova.test", "com.kestrova.test.app");
    const std::string path = dir.file("made");
    EXPECT_TRUE(utils.create_dir(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // umask returns the previous mask, so this confirms that create_dir left it at 022.
    EXPECT_EQ(::umask(022), 022);
    // Creating fails for an existing path, for an empty path and for a child under a missing
    // parent.
    EXPECT_FALSE(utils.create_dir(path));
    EXPECT_FALSE(utils.create_dir(""));
    EXPECT_FALSE(utils.create_dir(dir.file("missing/child")));
    ::umask(old);
}

TEST(Kv1Utils, CommonDirectoryUnderHome) {
    temp_dir home;
    // HOME points at a temporary folder, so the common directory is created under it.
    scoped_env env("HOME", home.path().c_str());
    kv1::cutils_mac utils("com.kestrova.test", "com.kestrova.test.app");
    const std::string expected = home.path() + "/Kestrova";
    EXPECT_EQ(utils.get_common_directory(), expected);
    struct stat st {};
    EXPECT_EQ(::stat(expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(utils.get_common_directory(), expected);  // exists already: still the path
    EXPECT_EQ(utils.get_path_separator(), "/");
}

TEST(Kv1Utils, ListDir) {
    temp_dir dir;
    kv1::cutils_mac utils("com.kestrova.test", "com.kestrova.test.app");
    ASSERT_TRUE(utils.create_dir(dir.file("sub")));
    plain_support::write_file(dir.file("a.txt"), "x");
    std::vector<std::string> dirs, files;
    ASSERT_TRUE(utils.list_dir(dir.path(), &dirs, &files, false));
    // The dirs list is sorted because listing order is not fixed; directories include the . and ..
    // entries.
    std::sort(dirs.begin(), dirs.end());
    EXPECT_EQ(dirs, (std::vector<std::string>{".", "..", "sub"}));
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt"}));
    // With the last argument true, files come back as full paths. The earlier a.txt entry is
    // replaced, so the output is overwritten rather than appended to. A null dirs pointer is
    // accepted.
    ASSERT_TRUE(utils.list_dir(dir.path(), nullptr, &files, true));
    EXPECT_EQ(files, (std::vector<std::string>{dir.file("a.txt")}));

    dirs = {"stale"};
    files = {"stale"};
    // Both outputs are seeded with stale entries to show that a failed listing clears them.
    EXPECT_FALSE(utils.list_dir(dir.file("missing"), &dirs, &files, false));
    EXPECT_TRUE(dirs.empty());
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(utils.list_dir("", &dirs, &files, false));
    // Asking for neither list is a failure.
    EXPECT_FALSE(utils.list_dir(dir.path(), nullptr, nullptr, false));
}

TEST(Kv1Utils, PreferencesRoundTrip) {
    temp_dir config;
    // XDG_CONFIG_HOME points at a temporary folder. One object writes the values and a fresh one
    // reads them, so the round trip goes through the stored preferences.
    scoped_env env("XDG_CONFIG_HOME", config.path().c_str());
    {
        kv1::cutils_mac utils("com.kestrova", "com.kestrova.HuvolaFx");
        EXPECT_TRUE(utils.set_bytes("blob", {1, 2, 3}));
        EXPECT_TRUE(utils.set_string("name", "Grün"));
        EXPECT_TRUE(utils.set_vendor_uint32("count", 0xFFFFFFFEu));
        EXPECT_TRUE(utils.set_vendor_string("who", "me"));
        // An empty key is refused.
        EXPECT_FALSE(utils.set_bytes("", {1}));
    }
    kv1::cutils_mac utils("com.kestrova", "com.kestrova.HuvolaFx");
    // The vector is seeded with a byte so the read is seen to replace its contents rather than
    // append to them.
    std::vector<uint8_t> bytes{9};
    EXPECT_TRUE(utils.get_bytes("blob", bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
    std::string text;
    EXPECT_TRUE(utils.get_string("name", text));
    EXPECT_EQ(text, "Grün");
    uint32_t n = 0;
    EXPECT_TRUE(utils.get_vendor_uint32("count", n));
    EXPECT_EQ(n, 0xFFFFFFFEu);
    EXPECT_TRUE(utils.get_vendor_string("who", text));
    EXPECT_EQ(text, "me");
    EXPECT_FALSE(utils.get_vendor_bytes("blob", bytes));  // another suite
    // A failed byte read clears its output.
    EXPECT_TRUE(bytes.empty());

    // A failed uint32 read leaves its output as it was, unlike the byte read.
    uint32_t untouched = 77;
    EXPECT_FALSE(utils.get_vendor_uint32("never", untouched));
    EXPECT_EQ(untouched, 77u);
    EXPECT_TRUE(utils.del_bytes("blob"));
    EXPECT_FALSE(utils.get_bytes("blob", bytes));
    EXPECT_FALSE(utils.del_bytes(""));
}

TEST(Kv1Utils, ResourcesOfTheBundle) {
    temp_dir bundle;
    // A bundle layout with Contents/Resources is built in a temporary folder and set as the bundle
    // path; the saved path is put back at the end so later tests see the old bundle.
    ASSERT_EQ(::mkdir(bundle.file("Contents").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(bundle.file("Contents/Resources").c_str(), 0755), 0);
    plain_support::write_file(bundle.file("Contents/Resources/panel.png"), "PNGDATA");
    ASSERT_EQ(::mkdir(bundle.file("Contents/Resources/dir.png").c_str(), 0755), 0);
    const std::string saved = VSTGUI::getBundlePath();
    kv1::cutils_mac utils("com.kestrova.test", "com.kestrova.test.app");
    VSTGUI::setBundlePath(bundle.path());
    // The vector is seeded with a byte to show that a successful read replaces the contents.
    std::vector<uint8_t> data{1};
    EXPECT_TRUE(utils.get_resource("panel.png", data));
    EXPECT_EQ(kv1::vec_to_string(data), "PNGDATA");
    EXPECT_FALSE(utils.get_resource("missing.png", data));
    EXPECT_TRUE(data.empty());
    EXPECT_FALSE(utils.get_resource("dir.png", data));  // exists but cannot be read as a file
    // A name that climbs out of the resources folder with .. is refused, even though the file it
    // points to exists.
    EXPECT_FALSE(utils.get_resource("../Resources/panel.png", data));
    VSTGUI::setBundlePath("");
    // With no bundle path, no resource is found.
    EXPECT_FALSE(utils.get_resource("panel.png", data));
    VSTGUI::setBundlePath(saved);
}

TEST(Kv1Utils, AlertsAndSystemStrings) {
    kv1::cutils_mac utils("com.kestrova.test", "com.kestrova.test.app");
    platform::macos::reset_dialogs();
    platform::macos::push_alert_answer(false);
    // The queued false answer is returned, and the message, percent sequences included, reaches
    // the dialog exactly as given.
    EXPECT_FALSE(utils.alert_box(nullptr, "Title", "100% %s %n", "Abbrechen"));
    const auto shown = platform::macos::shown_alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "100% %s %n");
    EXPECT_EQ(shown[0].alternate, "Abbrechen");
    platform::macos::reset_dialogs();

    EXPECT_EQ(utils.get_os_name_string(), "macOS");
    std::string version;
    ASSERT_TRUE(utils.get_os_version_string(version));
    // The version string has three dot-separated parts.
    EXPECT_EQ(kv1::split(version, '.').size(), 3u);
    std::string os;
    EXPECT_TRUE(utils.get_os_string(os));
    // Calling rfind from position 0 is a starts-with check.
    EXPECT_EQ(os.rfind("Mac OS BUILD ", 0), 0u);
    EXPECT_NE(os.find(" (64 Bits)"), std::string::npos);
    EXPECT_EQ(utils.get_dpi_scale(), 1.0);
    // The singleton is one object across calls, and its translate_text picks the German part for
    // language 1.
    EXPECT_EQ(kv1::iutils::get_instance(), kv1::iutils::get_instance());
    EXPECT_EQ(kv1::iutils::get_instance()->translate_text(1, "{en:Cancel}{de:Abbrechen}"), "Abbrechen");
}

TEST(Kv1Utils, ScreenDimensionsWithoutAWindow) {
    const auto saved = platform::macos::screens();
    platform::macos::set_screens({platform::macos::rect{0, 0, 1440, 900}, platform::macos::rect{1440, 0, 800, 600}});
    int w = 0, h = 0;
    // With no window the first screen is used, so its 1440 by 900 size is returned rather than the
    // second screen's.
    kv1::iutils::get_instance()->get_screen_dimensions(nullptr, w, h);
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(h, 900);
    platform::macos::set_screens(saved);
}

}  // namespace
