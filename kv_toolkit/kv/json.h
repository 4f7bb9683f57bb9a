#pragma once
// The toolkit's JSON: a value tree, a small lenient reader and a writer whose
// text the reader reads back. Presets, the undo history and kvlut files pass
// through it.
//
// Numbers are read and written without the process locale (std::from_chars,
// std::to_chars), so a file looks the same under every language setting and
// any thread may read or write while others do.
//
// The reader never reports an error: text that is not JSON yields whatever
// the reading rules produce (callers test the kind of the result); a word
// it does not know where a value should stand (such as "nan" or "-inf" from
// older files) reads as null and costs none of the values after it. It never
// reads past the end of the text, always ends, and reads containers nested
// deeper than max_nesting_depth as null.

#include "kv/diagnostics.h"
#include "kv/view.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kv::json {

// The kind of a value; the numbers are those the reader's classification
// gives.
enum class type : std::uint8_t {
    null = 0,
    integer = 1,
    floating = 2,
    object = 3,
    boolean = 4,
    string = 5,
    array = 6,
};

struct member;

// A tagged union. The payload and the tag are public: callers read the tag
// and then the payload of the kind it names. Copies are deep; a value moved
// from keeps its tag and is left with an empty payload of that kind.
class value {
public:
    union {
        std::int64_t integer;
        double floating;
        std::vector<member> members;  // object: insertion order, duplicate keys side by side
        bool boolean;
        std::string string;           // bytes as read; the program's texts are UTF-8
        std::vector<value> elements;  // array
    };
    type tag;

    value() noexcept;
    // An empty value of the kind: an empty object, array or string, 0, false.
    explicit value(type kind);
    // Integral types become integers: signed ones keep their sign, unsigned
    // ones are widened without it.
    template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    value(T number) noexcept : integer(static_cast<std::int64_t>(number)), tag(type::integer) {}
    value(float number) noexcept;
    value(double number) noexcept;
    value(bool flag) noexcept;
    value(const char* text);  // nullptr gives an empty string
    value(std::string text);

    value(const value& other);
    value(value&& other) noexcept;
    // Both assignments also work when the source is a part of this value.
    value& operator=(const value& other);
    value& operator=(value&& other) noexcept;
    ~value();

    // Writes the value as text. pretty: objects one member per line, indented
    // by four blanks per level; arrays stay on one line. float_format applies
    // to a floating-point value at the top only (a printf format taking one
    // double, formatted as in the C locale); floating-point values inside
    // objects and arrays are written as "%f" does, with six decimals. An
    // infinity or NaN is written as null, at any level, so every text the
    // writer gives is standard JSON that the reader reads back.
    std::string to_json(bool pretty, int indent, const char* float_format) const;

    // The object operations below check that the value is an object.
    // Appends a member; an existing member of the same key stays.
    void add_member(const std::string& key, const value& member_value);
    void add_member(const std::string& key, value&& member_value);
    // The first member whose key equals key byte for byte, or members.end().
    std::vector<member>::iterator find_member(const std::string& key);
    std::vector<member>::const_iterator find_member(const std::string& key) const;
    // Removes every member of that key; returns how many there were.
    std::size_t remove_members(const std::string& key);

    // Same tag and equal contents; floating point by numeric equality (a NaN
    // equals nothing), members and elements position by position.
    bool operator==(const value& other) const;
    bool operator!=(const value& other) const { return !(*this == other); }

private:
    void construct_from(const value& other);
    void construct_from(value&& other) noexcept;
    void release() noexcept;
};

struct member {
    std::string key;
    json::value value;
};

// The escapes shared by the reader and the writer. There is no escape for the
// tab or the slash and no numeric (u) escape.
inline constexpr std::array<std::pair<char, std::string_view>, 8> escape_characters{{
    {'\\', "\\\\"},
    {'\'', "\\'"},
    {'"', "\\\""},
    {'\n', "\\n"},
    {'\r', "\\r"},
    {'\v', "\\v"},
    {'\b', "\\b"},
    {'\f', "\\f"},
}};

// Containers nested deeper than this read as null, so hostile text cannot
// exhaust the stack.
inline constexpr int max_nesting_depth = 256;

// --- Reader ---------------------------------------------------------------
// Positions are indices into the text; each function moves the position
// past what it read (possibly beyond the end of the text, never reading
// there).

// Reads the first value of the text; text after it is ignored. Blanks, tabs
// and line breaks outside quotes are removed first (remove_whitespace).
value interpret(kv::string text);
// Removes blanks, line feeds, carriage returns and tabs that stand outside
// single- or double-quoted stretches; a backslash keeps the character after
// it.
std::string remove_whitespace(std::string text);
// The kind that a text starts with (numbers give type::integer); unknown
// starts give type::null.
type get_type(std::string text);

value interpret_value(kv::view<char> text, unsigned long& position);
// From the opening double quote; without a closing quote the string runs to
// the end of the text.
value interpret_string(kv::view<char> text, unsigned long& position);
value interpret_number(kv::view<char> text, unsigned long& position);
value interpret_boolean(kv::view<char> text, unsigned long& position);
// close is the index of the closing bracket; without it, the last character
// of the text.
value interpret_array(kv::view<char> text, unsigned long& position, unsigned long close);
value interpret_array(kv::view<char> text, unsigned long& position);
value interpret_object(kv::view<char> text, unsigned long& position, unsigned long close);
value interpret_object(kv::view<char> text, unsigned long& position);

// --- Building values --------------------------------------------------------

member make_member(const char* key, value&& member_value);

// Appends one member per (key, value) pair, in argument order; each value
// becomes a kv::json::value by the constructors above.
inline value& make_object(value& object) {
    return object;
}
template <typename T, typename... Rest>
value& make_object(value& object, const char* key, T&& member_value, Rest&&... rest) {
    object.add_member(key ? key : "", value(std::forward<T>(member_value)));
    return make_object(object, std::forward<Rest>(rest)...);
}

// Appends one floating-point element per number, in argument order.
template <typename... Numbers>
void append_values(value& array, Numbers... numbers) {
    static_assert((std::is_floating_point_v<Numbers> && ...), "append_values takes floating-point numbers");
    KV_ASSERT(array.tag == type::array);
    (array.elements.emplace_back(static_cast<double>(numbers)), ...);
}

member copy_member(const member& source);
std::vector<value> copy_values(std::vector<value>::const_iterator first, std::vector<value>::const_iterator last);

}  // namespace kv::json
