/*
 * Saves and loads the component's presets as JSON files in a folder named after the component.
 * Writing builds the text by hand from the parameter blocks, the raw state bytes and, when the
 * component exports one, the LUT's points, then replaces the file atomically. Reading parses with
 * a namespaced RapidJSON whose assertions throw, and checks the document and the state header
 * before touching the component. It then resets every parameter, applies the matching entries and
 * hands over the state blob, restoring the earlier state if that fails. The folder path is cached
 * in a file-level string under a mutex.
 */
#include "preset_manager.h"

#include "fixed_text.h"
#include "huvola.h"
#include "kv_source/kv1_atomic_file.h"
#include "kv_source/kv1_utils.h"
#include "lut_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

// The plug-in's own copy of RapidJSON: its own namespace, so that it cannot
// merge with another copy in the host process, and assertions that throw
// (and are caught below) instead of ending the host.
#define RAPIDJSON_NAMESPACE kv1_rapidjson
#define RAPIDJSON_NAMESPACE_BEGIN namespace kv1_rapidjson {
#define RAPIDJSON_NAMESPACE_END }
#define RAPIDJSON_ASSERT(x)                                             \
    do {                                                                \
        if (!(x)) throw std::logic_error("unexpected JSON value: " #x); \
    } while (0)
#include <rapidjson/document.h>

namespace kv1 {

namespace {

namespace json = kv1_rapidjson;

// A preset is about 150 KB; anything far beyond is not one of ours.
constexpr size_t largest_preset_file = size_t(16) << 20;
// 250 plus the five bytes of ".json" keeps a preset's file name at 255 bytes at most.
constexpr size_t longest_preset_name = 250;

// Mirrors the component base's state checks, so that a blob it would turn
// away is refused before anything is changed.
constexpr size_t state_header_size = 8;
// A blob is a 4-byte magic and a 4-byte little-endian record count, followed by 48-byte records;
// check_preset reads it this way.
constexpr size_t state_record_size = 48;

// apply_element compares the stored param_type text with this name, so writing and reading agree
// only through this one table; unknown types become "custom".
const char* type_name(uint32_t type) {
    switch (type) {
        case param_continuous:
            return "continuous";
        case param_integral:
            return "integral";
        case param_boolean:
            return "boolean";
        case param_color:
            return "color";
        default:
            return "custom";
    }
}

void append_key(std::string& out, const char* indent, const char* key) {
    out += indent;
    out += '"';
    out += key;
    out += "\":";
}

// Writes floats with six decimals, booleans from bit 0 and colours as [alpha, red, green, blue];
// last drops the trailing comma so the array closes as valid JSON.
void append_parameter_block(std::string& out, iparameter_v1& p, bool last) {
    const param_value v = p.get_param_value();
    const uint32_t type = p.get_type();
    out += "\t{\n";
    append_key(out, "\t\t", "param_name");
    out += '"' + p.get_name() + "\",\n";
    append_key(out, "\t\t", "param_id");
    append_integer(out, p.get_uid().value);
    out += ",\n";
    if (type > param_color) out += "\t\t// NOTE: Not yet supported\n";
    append_key(out, "\t\t", "param_type");
    out += '"';
    out += type_name(type);
    out += "\",\n";
    append_key(out, "\t\t", "param_value");
    switch (type) {
        case param_continuous:
            append_fixed(out, v.value.f, 6);
            break;
        case param_integral:
            append_integer(out, v.value.i);
            break;
        case param_boolean:
            out += (v.value.b & 1) ? "true" : "false";
            break;
        case param_color: {
            const param_argb& c = v.value.argb;
            out += '[';
            append_fixed_values(out, {c.alpha, c.red, c.green, c.blue}, ", ", 6);
            out += ']';
            break;
        }
        default:
            out += "null";
            break;
    }
    out += "\n\t}";
    out += last ? "\n" : ",\n";
}

// The buffer starts at edge 17 with 4913 (17^3) nodes for get_lut to fill; the leading comma is
// written only after both checks, so a component without a whole LUT leaves the file complete
// without this section.
void append_lut_section(std::string& out, icomponent_v1& component) {
    iobject* answer = nullptr;
    if (!component.query_interface("lut_exporter", &answer) || !answer) return;
    lut_argb_variable lut;
    lut.edge = 17;
    lut.nodes.assign(4913, argb_float{});
    if (!static_cast<lut_exporter*>(answer)->get_lut(&lut) || !lut_is_whole(lut)) return;
    out += ",\n";
    append_key(out, "\t", "lut_edge_length");
    append_integer(out, int64_t(lut.edge));
    out += ",\n";
    append_key(out, "\t", "lut_points");
    out += '[';
    // About nine characters for each of three values per node, e.g. "0.062500" plus a comma: 4913
    // * 27 is about 132,000 characters.
    out.reserve(out.size() + lut.nodes.size() * 3 * 9);
    bool first = true;
    // Only red, green and blue are written, flattened in the LUT's order; alpha is dropped.
    for (const argb_float& n : lut.nodes)
        for (const float v : {n.red, n.green, n.blue}) {
            if (!first) out += ',';
            first = false;
            append_fixed(out, v, 6);
        }
    out += ']';
}

// The order is fixed: name, version as three dot-separated numbers, the parameter blocks, the
// state as one decimal per byte, then the optional LUT.
std::string preset_text(icomponent_v1& component) {
    std::string out = "{\n";
    append_key(out, "\t", "plugin_name");
    out += '"' + component.get_name() + "\",\n";
    const version_record version = component.get_version();
    append_key(out, "\t", "plugin_version");
    out += '"';
    for (int k = 0; k < 3; ++k) {
        if (k) out += '.';
        append_integer(out, version.number[k]);
    }
    out += "\",\n";
    const int count = component.get_parameter_count();
    append_key(out, "\t", "parameter_count");
    append_integer(out, count);
    out += ",\n";
    append_key(out, "\t", "parameters");
    out += "[\n";
    // Collected first, so that the last parameter present, not the last index, is the one written
    // without a trailing comma.
    std::vector<std::shared_ptr<iparameter_v1>> listed;
    for (int k = 0; k < count; ++k)
        if (auto p = component.get_parameter(k)) listed.push_back(std::move(p));
    for (size_t k = 0; k < listed.size(); ++k) append_parameter_block(out, *listed[k], k + 1 == listed.size());
    out += "\t],\n";
    const std::vector<uint8_t> state = component.get_state();
    append_key(out, "\t", "plugin_state_size");
    append_integer(out, int64_t(state.size()));
    out += ",\n";
    append_key(out, "\t", "plugin_state");
    out += '[';
    for (size_t k = 0; k < state.size(); ++k) {
        if (k) out += ',';
        append_integer(out, state[k]);
    }
    out += ']';
    append_lut_section(out, component);
    out += "\n}";
    return out;
}

// lstat, so a dangling symbolic link also counts as existing and is not replaced unless overwrite
// is set.
bool path_exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The whole file when it is a regular file of a preset's size; empty
// otherwise (which then does not parse). Never waits on a pipe or device.
std::string read_preset_file(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a FIFO; fstat on the same descriptor then decides, so
    // the file checked is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= largest_preset_file) {
        text.resize(size_t(st.st_size));
        size_t done = 0;
        // Reads interrupted by a signal are retried; end of file or an error stops the loop, and
        // the resize keeps only what arrived, so a file that shrank reads short instead of padded.
        while (done < text.size()) {
            const ssize_t n = ::read(fd, &text[done], text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        text.resize(done);
    }
    ::close(fd);
    return text;
}

// Callers check that object is an object first: on anything else RapidJSON asserts, which here
// throws.
const json::Value* member(const json::Value& object, const char* key) {
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// The array under array_key when count_key holds a 32-bit integer of at
// least 1 and the array has that many elements; null otherwise. A key of
// another type counts as missing.
const json::Value* counted_array(const json::Value& object, const char* count_key, const char* array_key) {
    // E.g. parameter_count 52 with a 51-element array gives null, as do a zero or negative count.
    const json::Value* count = member(object, count_key);
    if (!count || !count->IsInt() || count->GetInt() < 1) return nullptr;
    const json::Value* array = member(object, array_key);
    if (!array || !array->IsArray() || array->Size() != unsigned(count->GetInt())) return nullptr;
    return array;
}

// Doubles beyond float range are clamped to plus or minus FLT_MAX instead of being converted out
// of range; GetDouble also accepts JSON integers.
float to_float(const json::Value& v) {
    const double d = v.GetDouble();
    if (d > double(FLT_MAX)) return FLT_MAX;
    if (d < -double(FLT_MAX)) return -FLT_MAX;
    return float(d);
}

// Everything the reader will need, checked before the component is touched.
struct checked_preset {
    const json::Value* parameters = nullptr;
    std::vector<uint8_t> state;
};

// plugin_name is compared only when it is present as a string; every parameter entry must be an
// object and every state element a number from 0 to 255. out.parameters is set last, on success
// only.
bool check_preset(const json::Document& doc, icomponent_v1& component, checked_preset& out) {
    if (!doc.IsObject()) return false;
    if (const json::Value* name = member(doc, "plugin_name"); name && name->IsString()) {
        if (std::string(name->GetString(), name->GetStringLength()) != component.get_name()) return false;
    }
    const json::Value* parameters = counted_array(doc, "parameter_count", "parameters");
    if (!parameters) return false;
    for (const json::Value& element : parameters->GetArray())
        if (!element.IsObject()) return false;
    const json::Value* state = counted_array(doc, "plugin_state_size", "plugin_state");
    if (!state) return false;
    out.state.clear();
    out.state.reserve(state->Size());
    for (const json::Value& byte : state->GetArray()) {
        if (!byte.IsUint() || byte.GetUint() > 255) return false;
        out.state.push_back(uint8_t(byte.GetUint()));
    }
    // The state blob as the component will check it: magic, a record count
    // that is not negative and records the blob holds whole.
    const std::vector<uint8_t>& blob = out.state;
    // E.g. count bytes 2, 0, 0, 0 give 2 records, needing at least 8 + 96 = 104 bytes; longer
    // blobs pass.
    if (component.get_parameter_count() <= 0 || blob.size() < state_header_size ||
        std::memcmp(blob.data(), "s1vc", 4) != 0)
        return false;
    // Assembled little-endian; a top byte of 128 or more makes the count negative, and it is
    // refused.
    const int32_t records =
        int32_t(uint32_t(blob[4]) | uint32_t(blob[5]) << 8 | uint32_t(blob[6]) << 16 | uint32_t(blob[7]) << 24);
    // The product is taken in 64 bits, so a huge record count cannot wrap around and pass.
    if (records < 0 || state_header_size + state_record_size * uint64_t(records) > blob.size()) return false;
    out.parameters = parameters;
    return true;
}

// Looks the parameter up by param_id (0 when the id is missing or not unsigned) and skips the
// entry unless the name matches; a value is taken only when the type text matches and its JSON
// form fits, otherwise the caller's reset value stays.
void apply_element(const json::Value& element, icomponent_v1& component) {
    const json::Value* id = member(element, "param_id");
    const uint32_t uid_value = id && id->IsUint() ? id->GetUint() : 0;
    const std::shared_ptr<iparameter_v1> p = component.get_parameter(uid(uid_value));
    if (!p) return;
    const json::Value* name = member(element, "param_name");
    const json::Value* type = member(element, "param_type");
    if (!name || !name->IsString() || std::string(name->GetString(), name->GetStringLength()) != p->get_name()) return;
    if (!type || !type->IsString()) return;
    param_value v = p->get_param_value();
    const uint32_t own_type = p->get_type();
    const json::Value* value = member(element, "param_value");
    if (std::string(type->GetString(), type->GetStringLength()) == type_name(own_type) && own_type <= param_color) {
        switch (own_type) {
            case param_continuous:
                if (value && value->IsNumber()) v.value.f = to_float(*value);
                break;
            case param_integral:
                if (value && value->IsInt()) v.value.i = value->GetInt();
                break;
            case param_boolean:
                // Anything but JSON true, including a missing value, gives false.
                v.value.b = value && value->IsTrue() ? 1 : 0;
                break;
            case param_color:
                if (value && value->IsArray() && value->Size() == 4) {
                    const auto a = value->GetArray();
                    if (a[0].IsNumber() && a[1].IsNumber() && a[2].IsNumber() && a[3].IsNumber())
                        v.value.argb = {to_float(a[0]), to_float(a[1]), to_float(a[2]), to_float(a[3])};
                }
                break;
        }
    }
    // Written back even when no field was taken, so the parameter ends on either its reset value
    // or the stored one.
    p->set_param_value(v, false);
}

// One path for the whole process, shared by every preset_manager; folder_mutex guards it.
std::mutex folder_mutex;
std::string folder_cache;

}  // namespace

preset_manager::preset_manager(std::weak_ptr<icomponent_v1> component) : component(std::move(component)) {}

// Refuses empty names, names over 250 bytes and any containing '/' or NUL, so a name cannot reach
// outside the folder or cut the path short.
bool preset_manager::usable_preset_name(const std::string& name) {
    return !name.empty() && name.size() <= longest_preset_name && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Builds the path as common directory, then "Plugin Presets", then the component's name, calling
// create_dir at each level before the path goes into the cache.
std::string preset_manager::presets_folder() {
    std::lock_guard<std::mutex> lock(folder_mutex);
    if (!folder_cache.empty()) return folder_cache;
    // Only a complete path is kept: a folder found while the component was
    // gone would put every later preset beside the common folder.
    const std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c) return {};
    iutils* utils = iutils::get_instance();
    std::string folder = utils->get_common_directory();
    if (folder.empty()) return {};
    const std::string& separator = utils->get_path_separator();
    folder += separator + "Plugin Presets";
    utils->create_dir(folder);
    folder += separator + c->get_name();
    utils->create_dir(folder);
    folder_cache = folder;
    return folder_cache;
}

// Empty for an unusable name or when no folder is known; e.g. "Warm" gives the folder, a separator
// and "Warm.json".
std::string preset_manager::preset_path(const std::string& name) {
    if (!usable_preset_name(name)) return {};
    const std::string folder = presets_folder();
    if (folder.empty()) return {};
    return folder + iutils::get_instance()->get_path_separator() + name + ".json";
}

// 0 on success, 2 when the file exists and overwrite is false, 1 for every other failure,
// including a thrown exception.
int preset_manager::write_preset_json(const std::string& name, bool overwrite) {
    try {
        const std::shared_ptr<icomponent_v1> c = component.lock();
        if (!c) return 1;
        const std::string path = preset_path(name);
        if (path.empty()) return 1;
        if (!overwrite && path_exists(path)) return 2;
        // The whole text is built before write_file_atomically replaces the file.
        return write_file_atomically(path, preset_text(*c)) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

// Any failure before the first change returns false with the component untouched; once parameters
// have been reset, a refused blob or an exception leads to the restore below.
bool preset_manager::read_preset_json(const std::string& path) {
    const std::shared_ptr<icomponent_v1> c = component.lock();
    if (!c) return false;
    std::vector<uint8_t> before;
    bool changing = false;
    try {
        const std::string text = read_preset_file(path);
        json::Document doc;
        // Iterative parsing keeps deep nesting off the call stack; an unreadable file gives empty
        // text, which fails here.
        doc.Parse<json::kParseIterativeFlag>(text.data(), text.size());
        if (doc.HasParseError()) return false;
        checked_preset preset;
        if (!check_preset(doc, *c, preset)) return false;
        // Saved before anything changes, for the restore below.
        before = c->get_state();
        changing = true;
        // Every parameter is reset first, so that those the file leaves out do not keep their
        // current values.
        for (int k = 0; k < c->get_parameter_count(); ++k)
            if (auto p = c->get_parameter(k)) p->reset_to_default();
        for (const json::Value& element : preset.parameters->GetArray()) apply_element(element, *c);
        // set_state runs last and has the final word over the values applied above.
        if (c->set_state(preset.state, false)) return true;
    } catch (...) {
        // An exception before any change returns false; after a change it falls through to the
        // restore.
        if (!changing) return false;
    }
    // The component refused the blob after all: put back what was there.
    try {
        // Best effort: an exception from the restore is swallowed and false is still returned.
        c->set_state(before, false);
    } catch (...) {
    }
    return false;
}

// Does nothing when the component is gone or the name is unusable; the result of std::remove is
// ignored.
void preset_manager::delete_preset_file(const std::string& name) {
    if (component.expired()) return;
    const std::string path = preset_path(name);
    if (!path.empty()) std::remove(path.c_str());
}

}  // namespace kv1
