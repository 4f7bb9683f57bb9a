/*
 * Implements the macOS utilities behind iutils as one process-wide cutils_mac, built on the first
 * get_instance call. Settings go to one of two user-defaults suites, a vendor-wide one and an
 * application one. Every store call first requires a non-empty key and a usable suite, and reports
 * false otherwise. The rest reads system facts, bundle resources, directories and screen geometry
 * through the platform helpers.
 */
#include "kv_source/kv1_utils.h"

#include "macos_dialogs.h"
#include "macos_system.h"
#include "macos_window.h"
#include "vstgui/draw.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>

namespace kv1 {

namespace {

// A suite is usable only when it exists and its ok check passes.
bool usable(const std::unique_ptr<platform::macos::user_defaults>& suite) {
    return suite && suite->ok();
}

}  // namespace

iutils* iutils::get_instance() {
    // A function-local static is built once, even when several threads call at the same time, and
    // lives until the process exits.
    static cutils_mac the_utils(cutils_mac::vendor_suite_name, cutils_mac::application_suite_name);
    return &the_utils;
}

namespace {
// Made while the library's static data is initialised, so that the kit knows
// the bundle before any bitmap is loaded; a static initialiser elsewhere that
// asks first gets the same object.
iutils* const made_at_load = iutils::get_instance();
}  // namespace

cutils_mac::cutils_mac(const std::string& vendor_suite, const std::string& application_suite)
    : vendor(std::make_unique<platform::macos::user_defaults>(vendor_suite)),
      application(std::make_unique<platform::macos::user_defaults>(application_suite)) {}

cutils_mac::~cutils_mac() = default;

namespace {

using suite_ptr = std::unique_ptr<platform::macos::user_defaults>;

bool put_bytes(const suite_ptr& suite, const std::string& key, const std::vector<uint8_t>& data) {
    if (key.empty() || !usable(suite)) return false;
    suite->set_data(key, data);
    return true;
}

// The output is cleared first, so any failure leaves it empty.
bool take_bytes(const suite_ptr& suite, const std::string& key, std::vector<uint8_t>& data) {
    data.clear();
    return !key.empty() && usable(suite) && suite->get_data(key, data);
}

bool drop_key(const suite_ptr& suite, const std::string& key) {
    if (key.empty() || !usable(suite)) return false;
    suite->remove(key);
    return true;
}

bool put_string(const suite_ptr& suite, const std::string& key, const std::string& value) {
    if (key.empty() || !usable(suite)) return false;
    suite->set_string(key, value);
    return true;
}

bool take_string(const suite_ptr& suite, const std::string& key, std::string& value) {
    value.clear();
    return !key.empty() && usable(suite) && suite->get_string(key, value);
}

}  // namespace

// The plain setters use the application suite; the vendor_ variants use the suite shared by the
// vendor's effects.
bool cutils_mac::set_bytes(const std::string& key, const std::vector<uint8_t>& data) {
    return put_bytes(application, key, data);
}
bool cutils_mac::get_bytes(const std::string& key, std::vector<uint8_t>& data) {
    return take_bytes(application, key, data);
}
bool cutils_mac::del_bytes(const std::string& key) {
    return drop_key(application, key);
}
bool cutils_mac::set_string(const std::string& key, const std::string& value) {
    return put_string(application, key, value);
}
bool cutils_mac::get_string(const std::string& key, std::string& value) {
    return take_string(application, key, value);
}
bool cutils_mac::set_vendor_bytes(const std::string& key, const std::vector<uint8_t>& data) {
    return put_bytes(vendor, key, data);
}
bool cutils_mac::get_vendor_bytes(const std::string& key, std::vector<uint8_t>& data) {
    return take_bytes(vendor, key, data);
}
bool cutils_mac::del_vendor_key(const std::string& key) {
    return drop_key(vendor, key);
}
bool cutils_mac::set_vendor_string(const std::string& key, const std::string& value) {
    return put_string(vendor, key, value);
}
bool cutils_mac::get_vendor_string(const std::string& key, std::string& value) {
    return take_string(vendor, key, value);
}

bool cutils_mac::set_vendor_uint32(const std::string& key, uint32_t value) {
    if (key.empty() || !usable(vendor)) return false;
    // Stored as a 64-bit integer, so every uint32 value fits without a sign change.
    vendor->set_integer(key, int64_t(value));
    return true;
}

bool cutils_mac::get_vendor_uint32(const std::string& key, uint32_t& value) {
    // The has_key check lets a missing key return false without touching value.
    if (key.empty() || !usable(vendor) || !vendor->has_key(key)) return false;
    int64_t stored = 0;
    if (!vendor->get_integer(key, stored)) return false;
    // Only the low 32 bits are kept, e.g. a stored -1 reads back as 4294967295.
    value = uint32_t(uint64_t(stored));
    return true;
}

std::string cutils_mac::get_os_name_string() {
    return "macOS";
}

bool cutils_mac::get_os_version_string(std::string& out) {
    platform::macos::os_version v;
    if (!platform::macos::operating_system_version(v)) return false;
    // Produces text such as "14.2.1".
    out = std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
    return true;
}

bool cutils_mac::get_os_string(std::string& out) {
    out = "Mac OS BUILD " + std::to_string(static_cast<long long>(platform::macos::app_kit_version_number())) +
          " (64 Bits)";
    return true;
}

bool cutils_mac::get_host_name(std::string& out) {
    out.clear();
    return platform::macos::host_name(out);
}

// The window argument is not used; the alert runs without an owner.
bool cutils_mac::alert_box(void*, const std::string& title, const std::string& text, const std::string& alternate) {
    return platform::macos::run_alert(platform::macos::alert_request{title, text, alternate});
}

bool cutils_mac::get_resource(const std::string& name, std::vector<uint8_t>& data) {
    data.clear();
    const std::string& bundle = VSTGUI::getBundlePath();
    // Names with a slash, ".", or ".." are refused, so the path cannot leave the Resources folder.
    if (bundle.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..")
        return false;
    // C stdio rather than a stream: reading a folder must fail, not throw.
    FILE* in = std::fopen((bundle + "/Contents/Resources/" + name).c_str(), "rb");
    if (!in) return false;
    struct stat st {};
    // fstat with S_ISREG makes a folder or device fail before any read.
    bool ok = ::fstat(::fileno(in), &st) == 0 && S_ISREG(st.st_mode);
    uint8_t chunk[65536];
    while (ok) {
        const size_t got = std::fread(chunk, 1, sizeof(chunk), in);
        data.insert(data.end(), chunk, chunk + got);
        // A short read ends the loop, and ferror tells end of file apart from an error. On failure
        // any bytes already read are dropped.
        if (got < sizeof(chunk)) {
            ok = !std::ferror(in);
            break;
        }
    }
    std::fclose(in);
    if (!ok) data.clear();
    return ok;
}

void cutils_mac::open_url(const std::string& url) {
    platform::macos::open_url(url);
}

bool cutils_mac::is_main_thread() {
    return platform::macos::is_main_thread();
}

bool cutils_mac::create_dir(const std::string& path) {
    if (path.empty()) return false;
    // mkdir creates only the last path element. It gives false when the folder already exists or
    // its parent is missing.
    return ::mkdir(path.c_str(), 0755) == 0;
}

const std::string& cutils_mac::get_path_separator() {
    static const std::string separator = "/";
    return separator;
}

// Picks the screen that shares the largest area with the window; on a tie the earlier screen wins.
// With no window, an empty frame or no overlap, the main screen's size is kept, and index keeps
// its default.
chosen_screen choose_screen(void* window) {
    chosen_screen chosen;
    platform::macos::rect main;
    platform::macos::main_screen_frame(main);
    chosen.width = main.width;
    chosen.height = main.height;
    if (!window) return chosen;
    const auto frame = platform::macos::window_frame(static_cast<platform::macos::window_ref>(window));
    if (frame.empty()) return chosen;
    const auto list = platform::macos::screens();
    long long best = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        const auto common = list[k].intersection(frame);
        if (common.empty()) continue;
        const long long area = static_cast<long long>(common.width * common.height);
        if (area > best) {
            best = area;
            chosen.index = int(k);
            chosen.width = list[k].width;
            chosen.height = list[k].height;
        }
    }
    return chosen;
}

void cutils_mac::get_screen_dimensions(void* window, int& width, int& height) {
    const chosen_screen s = choose_screen(window);
    width = int(s.width);
    height = int(s.height);
}

std::string cutils_mac::get_common_directory() {
    const std::string home = platform::macos::home_directory();
    if (home.empty()) return {};
    // Creation is tried on every call and its result ignored, so the path is returned even when
    // the folder already existed. An empty home directory gives an empty string.
    const std::string path = home + get_path_separator() + "Kestrova";
    create_dir(path);
    return path;
}

bool cutils_mac::list_dir(const std::string& path, std::vector<std::string>* dirs, std::vector<std::string>* files,
                          bool full_path) {
    // At least one output list must be given. Both lists are cleared before reading.
    if (path.empty() || (!dirs && !files)) return false;
    if (dirs) dirs->clear();
    if (files) files->clear();
    DIR* d = ::opendir((path + "/").c_str());
    if (!d) return false;
    while (const dirent* entry = ::readdir(d)) {
        std::string text = full_path ? path + "/" + entry->d_name : std::string(entry->d_name);
        // Only entries reported as DT_DIR count as folders. Every other entry type goes into
        // files.
        bool is_dir = entry->d_type == DT_DIR;
        if (is_dir) {
            if (dirs) dirs->push_back(std::move(text));
        } else if (files) {
            files->push_back(std::move(text));
        }
    }
    ::closedir(d);
    return true;
}

double cutils_mac::get_dpi_scale() {
    // Always reports a scale of 1.0.
    return 1.0;
}

}  // namespace kv1
