/*
 * Keeps the host's bundle details in a mutex-guarded record that is never destroyed. It reads the
 * language code, home folder, host name and kernel release from the environment and the system.
 * Each preference suite is a file whose path maps to one shared in-memory store: the store is
 * loaded once when first opened, and every change rewrites the whole file through a temporary file
 * that is then renamed over it. The main thread's id is captured during static initialisation.
 * Opening a web address goes to the host's hook when one is set, else to a spawned `xdg-open` that
 * a detached thread reaps.
 */
#include "macos_system.h"

#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

extern char** environ;

namespace platform::macos {

namespace {

// Guarded by its own mutex. `present` tells a bundle that was set with an empty name apart from
// one that was never set or was cleared.
struct bundle_state {
    std::mutex mutex;
    bool present = false;
    std::string name;
    uint32_t version = 0;
};

// Allocated once and never deleted, so no destructor runs for it and calls made during static
// destruction still find it.
bundle_state& bundle() {
    static bundle_state* b = new bundle_state;
    return *b;
}

// The first call records the calling thread's id; `set_main_thread_to_current` later overwrites it
// through the returned reference.
std::thread::id& main_thread() {
    static std::thread::id id = std::this_thread::get_id();
    return id;
}

// The library's static data is set up on the thread that loads it, which for
// a library linked to the program is the main thread.
[[maybe_unused]] const bool main_thread_taken = (main_thread(), true);

// The hook sits in a `shared_ptr` so that `open_url` can copy it under the lock and call it
// unlocked, while `set_open_url_hook` may replace it at the same time.
struct url_state {
    std::mutex mutex;
    std::shared_ptr<std::function<void(const std::string&)>> hook;
};

url_state& urls() {
    static url_state* u = new url_state;
    return *u;
}

// Succeeds only when the whole text is one decimal number that fits: "42" gives 42, while "42x",
// "" and "+5" fail, and so does a value out of int64 range.
bool parse_int(const std::string& text, int64_t& value) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, value);
    return r.ec == std::errc() && r.ptr == end;
}

}  // namespace

void set_main_bundle(const std::string& name, uint32_t version_number) {
    std::lock_guard<std::mutex> lock(bundle().mutex);
    bundle().present = true;
    bundle().name = name;
    bundle().version = version_number;
}

void clear_main_bundle() {
    std::lock_guard<std::mutex> lock(bundle().mutex);
    bundle().present = false;
    bundle().name.clear();
    bundle().version = 0;
}

bool has_main_bundle() {
    std::lock_guard<std::mutex> lock(bundle().mutex);
    return bundle().present;
}

std::optional<std::string> main_bundle_name() {
    std::lock_guard<std::mutex> lock(bundle().mutex);
    // Nothing when no bundle was set, after `clear_main_bundle`, or when the name is empty.
    if (!bundle().present || bundle().name.empty()) return std::nullopt;
    return bundle().name;
}

uint32_t main_bundle_version_number() {
    std::lock_guard<std::mutex> lock(bundle().mutex);
    return bundle().present ? bundle().version : 0;
}

std::string language_code() {
    const char* value = nullptr;
    // The first variable that is set and not empty wins, even if a later one would give another
    // language.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            value = v;
            break;
        }
    }
    if (!value) return "en";
    std::string code;
    // Copies up to the first '_', '.' or '@'; "pt_BR.UTF-8" gives "pt". The cast to unsigned char
    // keeps `tolower` defined for bytes above 127.
    for (const char* p = value; *p && *p != '_' && *p != '.' && *p != '@'; ++p)
        code += char(std::tolower(static_cast<unsigned char>(*p)));
    // "C.UTF-8" reduces to "c", so it also falls back to "en".
    if (code.empty() || code == "c" || code == "posix") return "en";
    return code;
}

// ---- user_defaults ----------------------------------------------------------------

namespace {

// The first line of every suite file; `load` ignores a file that does not begin with it exactly.
constexpr const char* defaults_header = "huvola-defaults 1\n";

std::string config_home() {
    // A relative XDG_CONFIG_HOME is ignored. With no home folder the result is empty, and the
    // constructor then leaves the suite unusable.
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x == '/') return x;
    const std::string home = home_directory();
    return home.empty() ? std::string() : home + "/.config";
}

bool make_dir(const std::string& path) {
    struct stat st {};
    // An existing path counts as success only when it is a directory. No parents are made, so
    // `save` calls this for the outer folder first.
    if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    return ::mkdir(path.c_str(), 0700) == 0;
}

// Each letter is written as the first character of an entry's line in the file and checked again
// when reading.
enum class value_kind : char { data = 'd', string = 's', integer = 'i' };

struct stored_value {
    value_kind type;
    std::string bytes;  // data and strings; integers as decimal text
};

}  // namespace

// One object per suite file; `values` mirrors the file's contents and is read or changed only
// while `mutex` is held.
struct user_defaults::store {
    std::mutex mutex;
    std::string path;
    std::map<std::string, stored_value> values;

    void load();
    bool save() const;
    // Sets the key's value, or removes the key (no value), and stores the
    // suite. A change that could not be stored is taken back: the suite
    // reports only what it stored.
    bool change(const std::string& key, std::optional<stored_value> value) {
        std::lock_guard<std::mutex> lock(mutex);
        std::optional<stored_value> before;
        if (auto it = values.find(key); it != values.end()) {
            // The old value is kept so that it can be put back if the write fails.
            before = std::move(it->second);
            values.erase(it);
        } else if (!value) {
            return true;  // nothing to remove, nothing to write
        }
        if (value) values.emplace(key, std::move(*value));
        // On failure the new value is removed and any old one restored, so memory again matches
        // the file.
        if (save()) return true;
        values.erase(key);
        if (before) values.emplace(key, std::move(*before));
        return false;
    }
    std::optional<std::string> get(const std::string& key, value_kind type) {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = values.find(key);
        // A key holding a value of another kind reads as absent: after `set_string`, `get_integer`
        // on the same key fails.
        if (it == values.end() || it->second.type != type) return std::nullopt;
        return it->second.bytes;
    }
};

namespace {

// One store per file in the process, shared by every object of the suite.
std::shared_ptr<user_defaults::store> store_for(const std::string& path) {
    static std::mutex mutex;
    // Weak pointers keep a store alive only while some `user_defaults` holds it. Once all are
    // gone, the next open reads the file again.
    static auto* stores = new std::map<std::string, std::weak_ptr<user_defaults::store>>;
    std::lock_guard<std::mutex> lock(mutex);
    // `operator[]` inserts an empty weak pointer for a new path, and locking that gives null.
    if (auto live = (*stores)[path].lock()) return live;
    auto created = std::make_shared<user_defaults::store>();
    created->path = path;
    // Loading happens under the registry lock, so two threads opening the same new suite still
    // share one store.
    created->load();
    (*stores)[path] = created;
    return created;
}

}  // namespace

user_defaults::user_defaults(const std::string& suite) {
    // The `||` order checks for an empty name before `front()` is read.
    if (suite.empty() || suite.find('/') != std::string::npos || suite.front() == '.' ||
        suite.find('\0') != std::string::npos)
        return;
    // Nothing is made on disk before the first change: a library that opens
    // its suites when it loads leaves the user's folders as they were.
    const std::string base = config_home();
    if (base.empty()) return;
    path_ = base + "/huvola-defaults/" + suite;
    store_ = store_for(path_);
    ok_ = true;
}

// With no file or a foreign header the store starts empty; the next successful change then writes
// a complete file over it.
void user_defaults::store::load() {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;  // a suite never written is empty
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string header = defaults_header;
    if (all.compare(0, header.size(), header) != 0) return;  // not ours: start empty, replace on write
    size_t pos = header.size();
    while (pos < all.size()) {
        // "<kind> <key length> <value length>\n<key><value>\n"; a damaged
        // entry ends the reading, keeping what came before it.
        const size_t eol = all.find('\n', pos);
        if (eol == std::string::npos) break;
        // Example entry "s 4 2\nlangde\n": kind 's', key "lang", value "de". The trailing newline
        // is then skipped by the `+ 1` below.
        std::istringstream line(all.substr(pos, eol - pos));
        char k = 0;
        size_t key_len = 0, value_len = 0;
        if (!(line >> k >> key_len >> value_len)) break;
        pos = eol + 1;
        // The bounds are compared by subtraction so a huge length cannot overflow. `pos` is at
        // most the size here because `eol` lies inside the text.
        if (key_len > all.size() - pos || value_len > all.size() - pos - key_len) break;
        if (k != char(value_kind::data) && k != char(value_kind::string) && k != char(value_kind::integer)) break;
        // A key that appears twice keeps its later value.
        values[all.substr(pos, key_len)] = stored_value{value_kind(k), all.substr(pos + key_len, value_len)};
        pos += key_len + value_len + 1;
    }
}

bool user_defaults::store::save() const {
    // The path is <configuration folder>/huvola-defaults/<suite>.
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!make_dir(folder.substr(0, folder.rfind('/'))) || !make_dir(folder)) return false;
    std::string out = defaults_header;
    for (const auto& [key, v] : values) {
        out += char(v.type);
        out += ' ' + std::to_string(key.size()) + ' ' + std::to_string(v.bytes.size()) + '\n';
        out += key;
        out += v.bytes;
        out += '\n';
    }
    // The process id keeps two processes from writing one temporary file. The rename then replaces
    // the suite file in a single step.
    const std::string temp = path + ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), std::streamsize(out.size()));
        f.flush();
        // Checked after `flush`, so an error from the final write is also caught.
        if (!f) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool user_defaults::set_data(const std::string& key, const std::vector<uint8_t>& data) {
    // An empty key is refused before the store is touched.
    if (!ok_ || key.empty()) return false;
    return store_->change(key, stored_value{value_kind::data, std::string(data.begin(), data.end())});
}

bool user_defaults::set_string(const std::string& key, const std::string& v) {
    if (!ok_ || key.empty()) return false;
    return store_->change(key, stored_value{value_kind::string, v});
}

bool user_defaults::set_integer(const std::string& key, int64_t v) {
    if (!ok_ || key.empty()) return false;
    // Stored as decimal text; `get_integer` parses it back and fails if the file holds text that
    // is not a number.
    return store_->change(key, stored_value{value_kind::integer, std::to_string(v)});
}

bool user_defaults::get_data(const std::string& key, std::vector<uint8_t>& data) const {
    if (!ok_) return false;
    const auto bytes = store_->get(key, value_kind::data);
    if (!bytes) return false;
    data.assign(bytes->begin(), bytes->end());
    return true;
}

bool user_defaults::get_string(const std::string& key, std::string& v) const {
    if (!ok_) return false;
    const auto bytes = store_->get(key, value_kind::string);
    if (!bytes) return false;
    v = *bytes;
    return true;
}

bool user_defaults::get_integer(const std::string& key, int64_t& v) const {
    if (!ok_) return false;
    const auto bytes = store_->get(key, value_kind::integer);
    int64_t parsed = 0;
    if (!bytes || !parse_int(*bytes, parsed)) return false;
    v = parsed;
    return true;
}

bool user_defaults::has_key(const std::string& key) const {
    if (!ok_) return false;
    std::lock_guard<std::mutex> lock(store_->mutex);
    // True for a value of any kind.
    return store_->values.count(key) != 0;
}

bool user_defaults::remove(const std::string& key) {
    if (!ok_ || key.empty()) return false;
    // Removing a key that is not there returns true and writes nothing.
    return store_->change(key, std::nullopt);
}

std::vector<std::string> user_defaults::keys() const {
    std::vector<std::string> out;
    if (!ok_) return out;
    std::lock_guard<std::mutex> lock(store_->mutex);
    // The keys come out in the map's order, sorted by byte comparison.
    for (const auto& kv : store_->values) out.push_back(kv.first);
    return out;
}

// ---- System -----------------------------------------------------------------------

bool operating_system_version(os_version& out) {
    // Reads up to three dot-separated numbers from the release text: "23.4.0" gives 23.4.0, "5.15"
    // gives 5.15.0 and "6.5.0-generic" gives 6.5.0. Parts that cannot be read stay 0, and the call
    // still returns true.
    utsname u{};
    if (::uname(&u) != 0) return false;
    int parts[3] = {0, 0, 0};
    const char* p = u.release;
    const char* end = p + std::strlen(p);
    for (int i = 0; i < 3 && p < end; ++i) {
        auto r = std::from_chars(p, end, parts[i]);
        if (r.ec != std::errc()) break;
        p = r.ptr;
        if (p < end && *p == '.')
            ++p;
        else
            break;
    }
    out = os_version{parts[0], parts[1], parts[2]};
    return true;
}

double app_kit_version_number() {
    return 2299.0;
}

bool host_name(std::string& out) {
    out.clear();
    char buffer[256] = {};
    // Passing one byte less than the buffer keeps a terminating zero even if the name is cut
    // short. An empty name counts as none.
    if (::gethostname(buffer, sizeof(buffer) - 1) != 0 || !buffer[0]) return false;
    out = buffer;
    return true;
}

bool is_main_thread() {
    return std::this_thread::get_id() == main_thread();
}
void set_main_thread_to_current() {
    main_thread() = std::this_thread::get_id();
}

std::string home_directory() {
    // A non-empty HOME wins over the user database.
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

bool open_url(const std::string& url) {
    // A leading '-' would be read as an option of the opener; an embedded zero byte would cut the
    // argument short.
    if (url.empty() || url.front() == '-' || url.find('\0') != std::string::npos) return false;
    std::shared_ptr<std::function<void(const std::string&)>> hook;
    {
        std::lock_guard<std::mutex> lock(urls().mutex);
        hook = urls().hook;
    }
    // The hook is called after the lock is released, so it may itself call `set_open_url_hook`.
    // With a hook, DISPLAY is not checked.
    if (hook && *hook) {
        (*hook)(url);
        return true;
    }
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    // One argument, no shell: nothing in the text can become a command.
    std::string program = "xdg-open";
    // `argv` needs non-const `char*`; `program` provides writable storage for the first entry.
    std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // `posix_spawnp` finds the opener through PATH. The result only tells whether the opener
    // started, not whether it opened the address.
    if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ) != 0) return false;
    // The opener hands the address to the browser and ends; reap it so it
    // leaves no zombie, without waiting for the browser.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void set_open_url_hook(std::function<void(const std::string&)> hook) {
    std::lock_guard<std::mutex> lock(urls().mutex);
    // An empty function stores null, and `open_url` falls back to the opener.
    urls().hook = hook ? std::make_shared<std::function<void(const std::string&)>>(std::move(hook)) : nullptr;
}

}  // namespace platform::macos
