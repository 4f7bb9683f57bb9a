/*
 * Holds a JSON value as a tagged union and writes it out as text. The tag says which of integer,
 * floating, boolean, string, members or elements is live. The string and vector payloads are built
 * with placement new and destroyed only by release, which always leaves the value null with
 * integer 0. Copy, move and assignment all go through construct_from, which needs a target with no
 * live payload. to_json walks the tree recursively and appends everything to one string, escaping
 * through a table built at compile time from escape_characters.
 */
#include "kv/json.h"

#include "kv/misc.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <new>

namespace kv::json {

// --- Value ----------------------------------------------------------------

value::value() noexcept : integer(0), tag(type::null) {}

// integer is zeroed first, so an integer or null kind needs nothing more; each other kind gets an
// empty payload of its own.
value::value(type kind) : integer(0), tag(kind) {
    switch (kind) {
        case type::object:
            new (&members) std::vector<member>();
            break;
        case type::string:
            new (&string) std::string();
            break;
        case type::array:
            new (&elements) std::vector<value>();
            break;
        case type::floating:
            floating = 0.0;
            break;
        case type::boolean:
            boolean = false;
            break;
        case type::null:
        case type::integer:
            break;
    }
}

value::value(float number) noexcept : floating(number), tag(type::floating) {}
value::value(double number) noexcept : floating(number), tag(type::floating) {}
value::value(bool flag) noexcept : boolean(flag), tag(type::boolean) {}
value::value(const char* text) : string(text ? text : ""), tag(type::string) {}
value::value(std::string text) : string(std::move(text)), tag(type::string) {}

// Starts as null so construct_from finds no payload to overwrite; construct_from sets the tag
// last, so a throw while copying leaves the tag null.
value::value(const value& other) : integer(0), tag(type::null) {
    construct_from(other);
}
value::value(value&& other) noexcept : integer(0), tag(type::null) {
    construct_from(std::move(other));
}

// The copy is made before anything changes, so a copy that throws leaves *this as it was; the
// noexcept move assignment then takes the copy over.
value& value::operator=(const value& other) {
    value copy(other);
    return *this = std::move(copy);
}

// The self-move check matters because release would otherwise destroy the payload that is about to
// be moved from.
value& value::operator=(value&& other) noexcept {
    if (this != &other) {
        // Taken out first: other may live inside the payload released below.
        value taken(std::move(other));
        release();
        construct_from(std::move(taken));
    }
    return *this;
}

value::~value() {
    release();
}

// Precondition: this holds no live payload, because placement new does not destroy what was there.
// Every caller makes sure of this, either by starting from null or by calling release first.
void value::construct_from(const value& other) {
    switch (other.tag) {
        case type::null:
            break;
        case type::integer:
            integer = other.integer;
            break;
        case type::floating:
            floating = other.floating;
            break;
        case type::boolean:
            boolean = other.boolean;
            break;
        case type::string:
            new (&string) std::string(other.string);
            break;
        case type::object: {
            // Built aside, so a copy that throws half way leaves nothing behind.
            std::vector<member> copied;
            copied.reserve(other.members.size());
            for (const member& m : other.members) copied.push_back(copy_member(m));
            new (&members) std::vector<member>(std::move(copied));
            break;
        }
        case type::array:
            new (&elements) std::vector<value>(copy_values(other.elements.begin(), other.elements.end()));
            break;
    }
    tag = other.tag;
}

// The source keeps its tag but is emptied: a moved-from string value is still a string, now "",
// and a moved-from number is 0.
void value::construct_from(value&& other) noexcept {
    switch (other.tag) {
        case type::null:
            break;
        case type::integer:
            integer = other.integer;
            other.integer = 0;
            break;
        case type::floating:
            floating = other.floating;
            other.floating = 0.0;
            break;
        case type::boolean:
            boolean = other.boolean;
            other.boolean = false;
            break;
        case type::string:
            new (&string) std::string(std::move(other.string));
            other.string.clear();
            break;
        case type::object:
            new (&members) std::vector<member>(std::move(other.members));
            other.members.clear();
            break;
        case type::array:
            new (&elements) std::vector<value>(std::move(other.elements));
            other.elements.clear();
            break;
    }
    tag = other.tag;
}

// null, integer, floating and boolean fall to default because they own nothing. The reset leaves a
// valid null, so a second release or a later construct_from is harmless.
void value::release() noexcept {
    switch (tag) {
        case type::string:
            string.~basic_string();
            break;
        case type::object:
            members.~vector();
            break;
        case type::array:
            elements.~vector();
            break;
        default:
            break;
    }
    tag = type::null;
    integer = 0;
}

// Duplicate keys are not checked: a second add with the same key appends another member,
// find_member returns the first one, and remove_members removes all of them.
void value::add_member(const std::string& key, const value& member_value) {
    KV_ASSERT(tag == type::object);
    members.push_back(member{key, member_value});
}

void value::add_member(const std::string& key, value&& member_value) {
    KV_ASSERT(tag == type::object);
    members.push_back(member{key, std::move(member_value)});
}

// Linear search in insertion order; it returns members.end() when the key is absent.
std::vector<member>::iterator value::find_member(const std::string& key) {
    KV_ASSERT(tag == type::object);
    return std::find_if(members.begin(), members.end(), [&](const member& m) { return m.key == key; });
}

std::vector<member>::const_iterator value::find_member(const std::string& key) const {
    KV_ASSERT(tag == type::object);
    return std::find_if(members.begin(), members.end(), [&](const member& m) { return m.key == key; });
}

// remove_if keeps the order of the remaining members; the result is the number removed, 0 when the
// key is absent.
std::size_t value::remove_members(const std::string& key) {
    KV_ASSERT(tag == type::object);
    const auto kept_end = std::remove_if(members.begin(), members.end(), [&](const member& m) { return m.key == key; });
    const std::size_t removed = static_cast<std::size_t>(members.end() - kept_end);
    members.erase(kept_end, members.end());
    return removed;
}

// The tags must match first, so integer 1 and floating 1.0 are unequal. Floating compares with ==,
// so NaN never equals itself and 0.0 equals -0.0. Objects compare in order, so the same members
// listed in a different order are unequal.
bool value::operator==(const value& other) const {
    if (tag != other.tag) return false;
    switch (tag) {
        case type::null:
            return true;
        case type::integer:
            return integer == other.integer;
        case type::floating:
            return floating == other.floating;
        case type::boolean:
            return boolean == other.boolean;
        case type::string:
            return string == other.string;
        case type::array:
            return elements == other.elements;
        case type::object:
            if (members.size() != other.members.size()) return false;
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].key != other.members[i].key || members[i].value != other.members[i].value) return false;
            }
            return true;
    }
    return false;
}

// A null key becomes an empty key instead of constructing a std::string from nullptr.
member make_member(const char* key, value&& member_value) {
    return member{key ? key : "", std::move(member_value)};
}

member copy_member(const member& source) {
    return member{source.key, value(source.value)};
}

std::vector<value> copy_values(std::vector<value>::const_iterator first, std::vector<value>::const_iterator last) {
    return std::vector<value>(first, last);
}

// --- Writer ---------------------------------------------------------------

namespace {

// A byte with no entry in escape_characters keeps an empty view, and append_escaped reads an empty
// view as "copy unchanged".
constexpr std::array<std::string_view, 256> make_escape_lookup() {
    std::array<std::string_view, 256> lookup{};
    for (const auto& entry : escape_characters) lookup[static_cast<unsigned char>(entry.first)] = entry.second;
    return lookup;
}
constexpr std::array<std::string_view, 256> escape_lookup = make_escape_lookup();

// Unescaped runs are copied with one append each. For the text a"b, reaching i=1 appends "a" and
// the escape, run_start becomes 2, and the final append adds "b".
void append_escaped(std::string& out, const std::string& text) {
    std::size_t run_start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view escape = escape_lookup[static_cast<unsigned char>(text[i])];
        if (escape.empty()) continue;
        out.append(text, run_start, i - run_start);
        out.append(escape);
        run_start = i + 1;
    }
    out.append(text, run_start, std::string::npos);
}

// Four spaces per level; a level of 0 or below adds nothing.
void append_blanks(std::string& out, int level) {
    if (level > 0) out.append(static_cast<std::size_t>(level) * 4, ' ');
}

// "%f" as in the C locale: fixed notation, six decimals, correctly rounded.
void append_fixed_six(std::string& out, double number) {
    char buffer[400];  // the longest double in fixed notation takes 309 digits, a sign, a point and six decimals
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed, 6);
    out.append(buffer, r.ptr);
}

// Any other format runs through printf with this thread switched to the C
// locale for the call; the process locale is never touched.
void append_formatted(std::string& out, double number, const char* format) {
    // The static locale is created once. If newlocale fails, printf runs in the thread's current
    // locale, and the comma-to-point replacement below still turns a decimal comma into a point.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = c_locale ? uselocale(c_locale) : static_cast<locale_t>(nullptr);
    std::string text = kv::snprintf(100, format, number);
    if (previous) uselocale(previous);
    std::replace(text.begin(), text.end(), ',', '.');
    out += text;
}

// float_format applies only to the value passed in: nested elements and members get nullptr, so a
// float inside an array or object is always written with six fixed decimals.
void write(std::string& out, const value& v, bool pretty, int indent, const char* float_format) {
    switch (v.tag) {
        case type::null:
            out += "null";
            break;
        case type::boolean:
            out += v.boolean ? "true" : "false";
            break;
        // to_chars is locale-independent and writes no terminator, so exactly the digits from
        // buffer to r.ptr are appended.
        case type::integer: {
            char buffer[24];
            const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v.integer);
            out.append(buffer, r.ptr);
            break;
        }
        // A null format or exactly "%f" takes the to_chars path, e.g. 2.5 becomes "2.500000"; any
        // other format goes through append_formatted.
        case type::floating:
            // JSON has no spelling for infinities and NaN; printf's "inf" and
            // "nan" would be words that no JSON reader takes.
            if (!std::isfinite(v.floating))
                out += "null";
            else if (float_format && std::strcmp(float_format, "%f") != 0)
                append_formatted(out, v.floating, float_format);
            else
                append_fixed_six(out, v.floating);
            break;
        case type::string:
            out += '"';
            append_escaped(out, v.string);
            out += '"';
            break;
        // Arrays stay on one line even in pretty mode, with ", " between elements and the indent
        // level unchanged.
        case type::array:
            out += '[';
            for (std::size_t i = 0; i < v.elements.size(); ++i) {
                if (i > 0) out += pretty ? ", " : ",";
                write(out, v.elements[i], pretty, indent, nullptr);
            }
            out += ']';
            break;
        case type::object:
            // A pretty nested object starts on a new line at its own indent. For {"a":{"b":1}} at
            // indent 0, the trace gives `{`, newline, four blanks `"a": `, newline, four blanks
            // `{`, newline, eight blanks `"b": 1`, newline, four blanks `}`, newline, `}`.
            if (pretty) {
                if (indent > 0) {
                    out += '\n';
                    append_blanks(out, indent);
                }
                out += "{\n";
                for (std::size_t i = 0; i < v.members.size(); ++i) {
                    append_blanks(out, indent + 1);
                    out += '"';
                    append_escaped(out, v.members[i].key);
                    out += "\": ";
                    write(out, v.members[i].value, true, indent + 1, nullptr);
                    if (i + 1 < v.members.size()) out += ',';
                    out += '\n';
                }
            } else {
                out += '{';
                for (std::size_t i = 0; i < v.members.size(); ++i) {
                    if (i > 0) out += ',';
                    out += '"';
                    append_escaped(out, v.members[i].key);
                    out += "\":";
                    write(out, v.members[i].value, false, indent + 1, nullptr);
                }
            }
            append_blanks(out, indent);
            out += '}';
            break;
    }
}

}  // namespace

// indent is the starting level; for a pretty object above 0 the text begins with a newline and
// that many blanks.
std::string value::to_json(bool pretty, int indent, const char* float_format) const {
    std::string out;
    write(out, *this, pretty, indent, float_format);
    return out;
}

}  // namespace kv::json
