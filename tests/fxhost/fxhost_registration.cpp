/*
 * Locates a plug-in bundle on disk, reads its text registration and compares it with what the
 * plug-in reports at global setup. find_bundle turns either a bundle folder or the library inside
 * it into the root, library and registration paths. read_registration limits the file size and
 * passes the text to parse_registration. That parser fills the result only when every required key
 * is present, the kind is effect and an entry names this platform. describe and disagreements
 * format the values, with version_text showing a packed version number as its fields.
 */
#include "fxhost_registration.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fxhost {

namespace fs = std::filesystem;

namespace {

// The first line must equal this once surrounding blanks are trimmed; otherwise the text is not
// taken as a registration.
constexpr const char* layout_line = "effect-registration 1";
// A registration is a few lines; anything much larger is not one.
constexpr std::uintmax_t largest_registration = 64 * 1024;

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Trims spaces, tabs and carriage returns, so lines from a file with CRLF endings compare equal; a
// line of blanks alone becomes empty.
std::string trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

bool parse_hex32(const std::string& s, uint32_t& out) {
    // Accepts 0x or 0X followed by one to eight hex digits: "0x" alone is too short, and
    // "0x123456789" at 11 characters is too long.
    if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) return false;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data() + 2, end, out, 16);
    // The digits must reach the end of the string, so "0x12g" is refused.
    return r.ec == std::errc() && r.ptr == end;
}

std::string hex32(uint32_t v) {
    char text[16];
    // Always eight uppercase digits, e.g. 255 gives 0x000000FF.
    std::snprintf(text, sizeof text, "0x%08X", v);
    return text;
}

}  // namespace

bool find_bundle(const std::string& path, bundle& out, std::string& error) {
    fs::path p = fs::path(path).lexically_normal();
    // A path with a trailing slash, such as "A.plugin/", has an empty filename after normalizing,
    // so the folder itself is taken.
    if (!p.has_filename()) p = p.parent_path();
    std::error_code ec;
    fs::path root, library;
    if (fs::is_directory(p, ec)) {
        root = p;
        const fs::path code = root / "Contents" / "Linux";
        // With the error code, a missing Contents/Linux folder gives no entries and is reported as
        // "no library"; exactly one .so file is allowed.
        for (const fs::directory_entry& e : fs::directory_iterator(code, ec)) {
            if (!e.is_regular_file(ec) || e.path().extension() != ".so") continue;
            if (!library.empty()) {
                error = code.string() + " holds more than one library";
                return false;
            }
            library = e.path();
        }
        if (library.empty()) {
            error = "no library in " + code.string();
            return false;
        }
    } else if (fs::is_regular_file(p, ec)) {
        library = p;
        // The library sits at NAME.plugin/Contents/Linux/lib.so, so the root is three levels up;
        // the two folder names are checked next.
        root = p.parent_path().parent_path().parent_path();
        if (p.parent_path().filename() != "Linux" || p.parent_path().parent_path().filename() != "Contents") {
            error = path + " is not inside a plug-in bundle (NAME.plugin/Contents/Linux/)";
            return false;
        }
    } else {
        error = "no such file or folder";
        return false;
    }
    if (!ends_with(root.filename().string(), ".plugin")) {
        error = root.string() + " is not a plug-in bundle (a folder NAME.plugin)";
        return false;
    }
    out.root = root.string();
    out.library = library.string();
    // The registration takes the library's stem, e.g. Contents/Linux/Blur.so gives
    // Contents/Resources/Blur.registration.
    out.registration = (root / "Contents" / "Resources" / library.stem()).string() + ".registration";
    return true;
}

const char* platform_name() {
    return fxhost_platform_name;
}

bool parse_registration(const std::string& text, registration& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || trim(line) != layout_line) {
        error = std::string("not a registration (its first line is not \"") + layout_line + "\")";
        return false;
    }
    // Filled locally and copied to out only on success, so a failed parse leaves out unchanged.
    registration r;
    std::map<std::string, int> seen;  // key (entry: "entry <platform>") -> line
    bool has_entry = false;
    for (int number = 2; std::getline(in, line); ++number) {
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find_first_of(" \t");
        const std::string key = line.substr(0, blank);
        const std::string value = blank == std::string::npos ? std::string() : trim(line.substr(blank));
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        std::string slot = key;
        std::string platform, entry;
        // An entry is split into platform and function name before unknown keys are skipped. The
        // slot includes the platform, so each platform may have one entry. Entries for other
        // platforms are still checked for form and duplicates, then ignored.
        if (key == "entry") {
            const size_t gap = value.find_first_of(" \t");
            platform = value.substr(0, gap);
            entry = gap == std::string::npos ? std::string() : trim(value.substr(gap));
            if (entry.empty() || entry.find_first_of(" \t") != std::string::npos)
                return fail("an entry is a platform and a function name");
            slot += " " + platform;
        }
        // Other keys are ignored, so a registration may carry lines this reader does not use.
        if (key != "kind" && key != "name" && key != "category" && key != "entry" && key != "version" &&
            key != "flags" && key != "flags2")
            continue;
        if (value.empty()) return fail("'" + key + "' has no value");
        // A repeated key, or a repeated entry for the same platform, is refused, and the message
        // names the line where it first appeared.
        if (seen.count(slot)) return fail("'" + slot + "' again (first on line " + std::to_string(seen[slot]) + ")");
        seen[slot] = number;
        if (key == "kind") {
            r.kind = value;
        } else if (key == "name") {
            r.name = value;
        } else if (key == "category") {
            r.category = value;
        } else if (key == "entry") {
            if (platform == platform_name()) {
                r.entry = entry;
                has_entry = true;
            }
        } else {
            // version, flags and flags2 each parse into their own field; any other key is already
            // handled above or skipped.
            uint32_t& number_out = key == "version" ? r.version : key == "flags" ? r.out_flags : r.out_flags2;
            if (!parse_hex32(value, number_out)) return fail("'" + key + "' is not 0x and up to 8 hex digits");
        }
    }
    // The entry is not in this list because has_entry checks it below, counting only an entry for
    // this platform.
    for (const char* key : {"kind", "name", "category", "version", "flags", "flags2"})
        if (!seen.count(key)) {
            error = std::string("no '") + key + "'";
            return false;
        }
    if (r.kind != "effect") {
        error = "kind '" + r.kind + "' is not an effect";
        return false;
    }
    if (!has_entry) {
        error = std::string("no entry for ") + platform_name();
        return false;
    }
    out = r;
    return true;
}

bool read_registration(const std::string& path, registration& out, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        error = "no registration " + path;
        return false;
    }
    // A file larger than 64 KiB, or one whose size cannot be read, is refused before it is read.
    if (fs::file_size(path, ec) > largest_registration || ec) {
        error = path + " is too large for a registration";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    if (!parse_registration(text.str(), out, error)) {
        // Parse errors name only a line, so the path is added in front.
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::string version_text(uint32_t v) {
    static const char* const stages[] = {"develop", "alpha", "beta", "release"};
    const uint32_t major = ((v >> 19) & 7u) | ((v >> 26) & 0xFu) << 3;
    return std::to_string(major) + "." + std::to_string((v >> 15) & 0xFu) + "." + std::to_string((v >> 11) & 0xFu) +
           "." + std::to_string(v & 0x1FFu) + " " + stages[(v >> 9) & 3u];
}

std::string describe(const registration& r) {
    std::string text;
    text += "kind      " + r.kind + "\n";
    text += "name      " + r.name + "\n";
    text += "category  " + r.category + "\n";
    text += "entry     " + r.entry + " (" + platform_name() + ")\n";
    text += "version   " + version_text(r.version) + " (" + hex32(r.version) + ")\n";
    text += "flags     " + hex32(r.out_flags) + "\n";
    text += "flags2    " + hex32(r.out_flags2) + "\n";
    return text;
}

// Gives one line per field that differs, so an empty result means version, flags and flags2 all
// match. A version is shown both decoded and in hex.
std::vector<std::string> disagreements(const registration& r, const PF_OutData& setup) {
    std::vector<std::string> found;
    auto compare = [&](const char* what, uint32_t registered, uint32_t reported, bool as_version) {
        if (registered == reported) return;
        auto shown = [&](uint32_t v) { return as_version ? version_text(v) + " (" + hex32(v) + ")" : hex32(v); };
        found.push_back(std::string("the registration gives ") + what + " " + shown(registered) +
                        ", global setup reports " + shown(reported));
    };
    compare("version", r.version, setup.my_version, true);
    compare("flags", r.out_flags, uint32_t(setup.out_flags), false);
    compare("flags2", r.out_flags2, uint32_t(setup.out_flags2), false);
    return found;
}

}  // namespace fxhost
