#pragma once
// The small records that cross between host, component, parameters and view.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv1 {

// 32-bit FNV-1a of a name's bytes as stored: no terminator, no folding.
constexpr uint32_t fnv1a(std::string_view name) {
    uint32_t h = 0x811c9dc5u;
    for (char c : name) {
        h ^= static_cast<uint8_t>(c);
        h *= 0x01000193u;
    }
    return h;
}

// Names of parameters and interfaces, compared by their hash.
struct uid {
    uint32_t value = fnv1a("invalid_id");

    constexpr uid() = default;
    constexpr explicit uid(uint32_t v) : value(v) {}
    explicit uid(const std::string& name) : value(fnv1a(name)) {}
    constexpr explicit uid(std::string_view name) : value(fnv1a(name)) {}
    constexpr explicit uid(const char* name) : value(fnv1a(std::string_view(name))) {}

    constexpr bool operator==(uid o) const { return value == o.value; }
    constexpr bool operator!=(uid o) const { return value != o.value; }
    constexpr bool operator<(uid o) const { return value < o.value; }
};

// Carried by events that concern no parameter.
inline constexpr uid invalid_uid{uint32_t(0x6F12B008u)};
static_assert(fnv1a("invalid_id") == 0x6F12B008u);
static_assert(fnv1a("") == 0x811c9dc5u);

// Host kinds returned by a host's get_type.
enum host_kind : uint32_t {
    host_standalone = 0,
    host_after_effects = 1,
    host_premiere = 2,
    host_fcp = 3,
};
const char* host_kind_name(uint32_t kind);  // "Standalone", ...; null for an unknown kind

// Language ids returned by a host's get_language; any other id reads as English.
enum language_id : uint32_t {
    language_english = 0,
    language_german = 1,
};

enum param_type : uint32_t {
    param_continuous = 0,
    param_integral = 1,
    param_boolean = 2,
    param_color = 3,
    param_unset = 0xFFFFFFFFu,
};

struct param_argb {
    float alpha = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};
static_assert(sizeof(param_argb) == 16);

// A value or default slot. Bytes the type does not use stay zero.
union param_slot {
    uint8_t bytes[16];
    float f;
    int32_t i;
    uint8_t b;
    param_argb argb;

    param_slot() : bytes{} {}
};
static_assert(sizeof(param_slot) == 16);

union param_bound {
    uint8_t bytes[4];
    float f;
    int32_t i;

    param_bound() : bytes{} {}
};
static_assert(sizeof(param_bound) == 4);

// The tagged value of a parameter; its 44 bytes are the state blob's record.
struct param_value {
    param_type type;
    param_slot value;
    param_slot default_value;
    param_bound min;
    param_bound max;

    // Zero-filled and unset.
    param_value();
};
static_assert(sizeof(param_value) == 44);
static_assert(offsetof(param_value, type) == 0);
static_assert(offsetof(param_value, value) == 4);
static_assert(offsetof(param_value, default_value) == 20);
static_assert(offsetof(param_value, min) == 36);
static_assert(offsetof(param_value, max) == 40);

// Equality of two slots of one type: floats compare as floats (NaN never
// equal), booleans by their byte, unknown types byte for byte.
bool slots_equal(uint32_t type, const param_slot& a, const param_slot& b);

// An image shared between adapter, component and view.
struct image {
    uint8_t* data = nullptr;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t row_bytes = 0;
    uint32_t format = 0xFFFFFFFFu;  // 0 8-bit, 1 16-bit full, 2 16-bit host range, 3 float; all ARGB
    uint32_t row_order = 0;         // 0: first row in memory is the top row
    bool owns_data = false;

    image() = default;
    image(const image&) = delete;
    image& operator=(const image&) = delete;
    ~image();
};

enum event_kind : uint32_t {
    event_initialized = 0,
    event_terminated = 1,
    event_value_from_host = 2,
    event_value_from_plugin = 3,
    event_enabled_changed = 4,
    event_before_render = 5,
    event_rendered = 6,
    event_frame_finished = 7,
    event_render_requested = 8,
    event_editor_cancelled = 9,
    event_unknown_parameter = 10,
};

struct event {
    uint32_t kind = 0;
    ::kv1::uid uid = invalid_uid;
    std::weak_ptr<image> source_image;
    std::weak_ptr<image> result_image;
};

// Size of a window's content area in screen points.
struct rect {
    int32_t width = 0;
    int32_t height = 0;
};

struct argb_float {
    float alpha = 0.0f;
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

inline argb_float operator+(const argb_float& a, const argb_float& b) {
    return {a.alpha + b.alpha, a.red + b.red, a.green + b.green, a.blue + b.blue};
}
inline argb_float operator-(const argb_float& a, const argb_float& b) {
    return {a.alpha - b.alpha, a.red - b.red, a.green - b.green, a.blue - b.blue};
}
inline argb_float operator*(const argb_float& a, float s) {
    return {a.alpha * s, a.red * s, a.green * s, a.blue * s};
}

// A LUT handed out for export: node (r, g, b) at (r * edge + g) * edge + b.
struct lut_argb_variable {
    uint64_t edge = 0;
    std::vector<argb_float> nodes;
    std::string name;
};

// Four numbers, most significant first (a.b.c.d).
struct version_record {
    uint32_t number[4] = {0, 0, 0, 0};
};

// 16-byte record of get_project_info.
struct project_info {
    uint64_t first = 0;
    uint64_t second = 0;
};

// Keeps the text outside '{xx:...}' blocks and, of each block, the body whose
// tag is the language's ("de" for 1, "en" otherwise).
std::string translate_text(uint32_t language, const std::string& text);

}  // namespace kv1
