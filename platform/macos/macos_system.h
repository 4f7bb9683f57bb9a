#pragma once
// What the plug-in asks of the operating system besides windows: the host
// application's bundle, the user's language, preferences, the system's
// version and host name, the main thread, the home folder and opening a web
// address.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::macos {

// ---- Host application bundle -------------------------------------------------

// The host sets its bundle's name and version number before it loads the
// plug-in. The version number is packed by nibbles: major tens and ones in
// the top byte, then minor and patch (0x24100000 is 24.1.0).
void set_main_bundle(const std::string& name, uint32_t version_number);
void clear_main_bundle();
bool has_main_bundle();
// The name as a C string, or nothing when the bundle has no name.
std::optional<std::string> main_bundle_name();
uint32_t main_bundle_version_number();

// ---- Locale ---------------------------------------------------------------------

// The language code of the user's locale, from LC_ALL, LC_MESSAGES or LANG
// (the first that is set and not empty): the letters before "_", "." or "@"
// in lower case, so "de_DE.UTF-8" gives "de". "C", "POSIX" or nothing give
// "en". The process locale is neither read nor changed.
std::string language_code();

// ---- Preferences -------------------------------------------------------------------

// One suite of preferences, stored as the file <suite> in the folder
// "huvola-defaults" of $XDG_CONFIG_HOME (else ~/.config). Every change is
// written at once to a temporary file that then replaces the old one, so a
// crash leaves the old or the new state. A suite name that is empty or holds
// "/" or begins with "." cannot be opened. Values are bytes, strings or
// integers; a key holds one value. Objects of one suite in one process share
// their values, and every operation is thread-safe.
class user_defaults {
public:
    // Opens the suite; `ok()` is false when the name is not allowed or there
    // is no configuration folder. Nothing is made on disk before the first
    // change, which makes the folder (and fails when it cannot).
    explicit user_defaults(const std::string& suite);
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

    bool set_data(const std::string& key, const std::vector<uint8_t>& data);
    bool set_string(const std::string& key, const std::string& value);
    bool set_integer(const std::string& key, int64_t value);
    // False when the key holds no value of that kind.
    bool get_data(const std::string& key, std::vector<uint8_t>& data) const;
    bool get_string(const std::string& key, std::string& value) const;
    bool get_integer(const std::string& key, int64_t& value) const;
    bool has_key(const std::string& key) const;
    bool remove(const std::string& key);
    std::vector<std::string> keys() const;

    struct store;

private:
    bool ok_ = false;
    std::string path_;
    std::shared_ptr<store> store_;
};

// ---- System ------------------------------------------------------------------------

struct os_version {
    int major = 0, minor = 0, patch = 0;
};
// The running kernel's release numbers; false when they cannot be read.
bool operating_system_version(os_version& out);
// The application kit's version number (ours: a fixed number).
double app_kit_version_number();
// The computer's network name; false when there is none.
bool host_name(std::string& out);
// The thread that loaded this library, unless a host names another.
bool is_main_thread();
void set_main_thread_to_current();
// $HOME, else the user database's entry; empty when neither gives one.
std::string home_directory();

// ---- Opening web addresses ------------------------------------------------------------

// Hands the text to the desktop's opener (xdg-open) as its one argument,
// without a shell, and only when a display is there (DISPLAY set). A text
// that is empty or begins with "-" is refused (it would be read as an
// option). Returns whether the text was handed on. With a hook set, the hook
// gets the text instead and nothing is started.
bool open_url(const std::string& url);
void set_open_url_hook(std::function<void(const std::string&)> hook);

}  // namespace platform::macos
