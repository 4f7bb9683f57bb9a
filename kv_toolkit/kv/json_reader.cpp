// The lenient JSON reader. It decides each value's kind from its first
// characters and moves a position through the text; malformed text yields
// whatever these rules give. Every index is checked against the length of
// the text, every loop moves forward, and nesting is bounded.

#include "kv/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kv::json {

namespace {

using text_view = kv::view<char>;

constexpr unsigned long position_limit = std::numeric_limits<unsigned long>::max();

void advance(unsigned long& position, unsigned long count) {
    position = position > position_limit - count ? position_limit : position + count;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Maps the second character of an escape text to the character it stands
// for; -1 where there is no escape.
constexpr std::array<int, 256> make_unescape_lookup() {
    std::array<int, 256> lookup{};
    for (int& entry : lookup) entry = -1;
    for (const auto& entry : escape_characters)
        lookup[static_cast<unsigned char>(entry.second[1])] = static_cast<unsigned char>(entry.first);
    return lookup;
}
constexpr std::array<int, 256> unescape_lookup = make_unescape_lookup();

// Index of the first double quote at or after from that no backslash
// escapes; the length of the text when there is none.
unsigned long find_string_end(text_view text, unsigned long from) {
    for (unsigned long i = from; i < text.length; ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == '"')
            return i;
    }
    return text.length;
}

// The characters in [from, to) with their escapes decoded; a backslash
// followed by anything else stays as both characters.
std::string decode(text_view text, unsigned long from, unsigned long to) {
    std::string out;
    if (from >= to) return out;
    out.reserve(to - from);
    for (unsigned long i = from; i < to; ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 >= to) {
            out += c;
            continue;
        }
        const char next = text[++i];
        const int decoded = unescape_lookup[static_cast<unsigned char>(next)];
        if (decoded >= 0) {
            out += static_cast<char>(decoded);
        } else {
            out += '\\';
            out += next;
        }
    }
    return out;
}

// Index of the bracket that closes the one at open, counting brackets of
// that pair and skipping strings, so brackets inside strings do not count;
// the length of the text when there is none.
unsigned long find_close(text_view text, unsigned long open, char opening, char closing) {
    long depth = 0;
    for (unsigned long i = open + 1; i < text.length; ++i) {
        const char c = text[i];
        if (c == '"') {
            i = find_string_end(text, i + 1);
        } else if (c == opening) {
            ++depth;
        } else if (c == closing && --depth < 0) {
            return i;
        }
    }
    return text.length;
}

struct classification {
    type kind;
    bool is_true;          // for booleans
    unsigned long offset;  // where the value starts, past the trimmed characters
};

// The kind the characters start with, after trimming blanks and line breaks
// (not tabs) from both ends.
classification classify(const char* first, unsigned long count) {
    auto trimmed = [](char c) { return c == ' ' || c == '\n' || c == '\r'; };
    unsigned long offset = 0;
    while (offset < count && trimmed(first[offset])) ++offset;
    while (count > offset && trimmed(first[count - 1])) --count;
    first += offset;
    count -= offset;
    if (count == 0) return {type::null, false, offset};
    const char c = first[0];
    if (c == '"') return {type::string, false, offset};
    if (c == '-' || is_digit(c)) return {type::integer, false, offset};
    if (c == '[') return {type::array, false, offset};
    if (c == '{') return {type::object, false, offset};
    if (count < 4) return {type::null, false, offset};
    const std::string_view start(first, count);
    if (start.substr(0, 4) == "true") return {type::boolean, true, offset};
    if (start.substr(0, 5) == "false") return {type::boolean, false, offset};
    return {type::null, false, offset};
}

// What the C library's strtod gives for a number outside the range of
// double: infinity when it is too large, zero when too small. Decided from
// the position of the leading significant digit and the exponent.
double out_of_range_double(const char* first, const char* last) {
    const bool negative = first < last && *first == '-';
    if (negative) ++first;
    long long leading_digit = 0;  // decimal exponent of the leading significant digit, plus one
    bool significant = false;
    const char* c = first;
    for (; c < last && is_digit(*c); ++c) {
        if (*c != '0') significant = true;
        if (significant) ++leading_digit;
    }
    if (c < last && *c == '.') {
        for (++c; c < last && is_digit(*c); ++c) {
            if (significant) continue;
            if (*c == '0')
                --leading_digit;
            else
                significant = true;
        }
    }
    long long exponent = 0;
    if (c < last && (*c == 'e' || *c == 'E')) {
        ++c;
        const bool exponent_negative = c < last && *c == '-';
        if (c < last && (*c == '-' || *c == '+')) ++c;
        for (; c < last && is_digit(*c); ++c) exponent = std::min(exponent * 10 + (*c - '0'), 1000000000LL);
        if (exponent_negative) exponent = -exponent;
    }
    const double magnitude = leading_digit + exponent > 0 ? HUGE_VAL : 0.0;
    return negative ? -magnitude : magnitude;
}

// strtod's reading of the text from first on, without the locale: a sign,
// digits with a point, an optional exponent; nothing readable gives 0.
double read_double(const char* first, const char* last) {
    if (first < last && *first == '+') ++first;
    double result = 0.0;
    const std::from_chars_result r = std::from_chars(first, last, result, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) return out_of_range_double(first, last);
    return r.ec == std::errc() ? result : 0.0;
}

// atoi's reading of the text from first on, but in 64 bits and checked:
// values beyond the range are held at its ends.
std::int64_t read_integer(const char* first, const char* last) {
    if (first < last && *first == '+') ++first;
    std::int64_t result = 0;
    const std::from_chars_result r = std::from_chars(first, last, result, 10);
    if (r.ec == std::errc::result_out_of_range)
        return *first == '-' ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return r.ec == std::errc() ? result : 0;
}

value read_value(text_view text, unsigned long& position, int depth);

// The elements and members of a container are read from the text before
// its closing bracket only. On well-formed text that changes nothing; on
// malformed text it keeps every read inside its container, so the positions
// only move forward and reading stays linear in the text for each level.

value read_array(text_view text, unsigned long& position, unsigned long close, int depth) {
    close = std::min(close, text.length);
    const text_view inner(text.data, close);
    value result(type::array);
    while (position < close && close - position > 1) {
        ++position;  // past the opening bracket or the separator, whatever stands there
        result.elements.push_back(read_value(inner, position, depth));
    }
    advance(position = close, 1);
    return result;
}

value read_object(text_view text, unsigned long& position, unsigned long close, int depth) {
    close = std::min(close, text.length);
    value result(type::object);
    const bool at_opening = position < text.length && text[position] == '{';
    const bool closed = close < text.length && text[close] == '}';
    const text_view inner(text.data, close);
    if (at_opening || closed) {
        while (position < close && close - position > 1) {
            // The position stands on the key's opening quote (just after the
            // opening brace) or on the brace or separator before it.
            unsigned long key_start;
            if (text[position] == '"')
                key_start = position + 1;
            else if (text[position + 1] == '"')
                key_start = position + 2;
            else
                break;
            if (key_start >= inner.length) break;
            const unsigned long key_end = find_string_end(inner, key_start);
            if (key_end + 1 >= inner.length || inner[key_end + 1] != ':') break;
            position = key_end + 2;
            value member_value = read_value(inner, position, depth);
            result.members.push_back(member{decode(inner, key_start, key_end), std::move(member_value)});
        }
    }
    advance(position = close, 1);
    return result;
}

value read_string(text_view text, unsigned long& position) {
    if (position >= text.length) return value(type::string);
    const unsigned long start = position + 1;
    const unsigned long end = find_string_end(text, start);
    value result(decode(text, start, end));
    position = end < text.length ? end + 1 : text.length;
    return result;
}

value read_number(text_view text, unsigned long& position) {
    const unsigned long start = std::min(position, text.length);
    unsigned long end = start;
    bool has_point = false;
    for (; end < text.length; ++end) {
        const char c = text[end];
        if (c == '.')
            has_point = true;
        else if (!is_digit(c) && c != '+' && c != '-')
            break;
    }
    // The conversion may go on past the run (an exponent after a point), the
    // position does not.
    const char* first = text.data + start;
    const char* last = text.data + text.length;
    position = std::max(position, end);
    if (has_point) return value(read_double(first, last));
    return value(read_integer(first, last));
}

// Index of the first ',', ']' or '}' at or after from that stands outside
// double quotes; the length of the text when there is none.
unsigned long word_end(text_view text, unsigned long from) {
    for (unsigned long i = from; i < text.length; ++i) {
        const char c = text[i];
        if (c == '"')
            i = find_string_end(text, i + 1);
        else if (c == ',' || c == ']' || c == '}')
            return i;
    }
    return text.length;
}

// A word the reader does not know where a value should stand ("nan",
// "-inf", "+1", "nul"...) reads as null and is skipped up to the next
// separator or closing bracket, so no value after it is lost. Where nothing
// stands before the separator, the position moves on by four, as it always
// did.
value read_unknown_word(text_view text, unsigned long& position) {
    const unsigned long end = word_end(text, position);
    if (end > position)
        position = end;
    else
        advance(position, 4);
    return value();
}

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

value read_value(text_view text, unsigned long& position, int depth) {
    if (position >= text.length) {
        advance(position, 4);
        return value();
    }
    const classification kind = classify(text.data + position, std::min(5UL, text.length - position));
    // Text from interpret has no blanks outside strings; a caller's own text
    // may, and the value then starts after them.
    if (kind.kind != type::null) position += kind.offset;
    switch (kind.kind) {
        case type::integer:
            // "-nan" and "-inf", as C's printf writes them, are words, not numbers.
            if (text[position] == '-' && position + 1 < text.length && is_letter(text[position + 1]))
                return read_unknown_word(text, position);
            return read_number(text, position);
        case type::boolean:
            advance(position, kind.is_true ? 4 : 5);
            return value(kind.is_true);
        case type::string:
            return read_string(text, position);
        case type::object: {
            const unsigned long close = find_close(text, position, '{', '}');
            if (depth >= max_nesting_depth) {
                advance(position = close, 1);
                return value();
            }
            ++position;
            return read_object(text, position, close, depth + 1);
        }
        case type::array: {
            const unsigned long close = find_close(text, position, '[', ']');
            if (depth >= max_nesting_depth) {
                advance(position = close, 1);
                return value();
            }
            return read_array(text, position, close, depth + 1);
        }
        default:
            return read_unknown_word(text, position);
    }
}

unsigned long last_index(text_view text) {
    return text.length > 0 ? text.length - 1 : 0;
}

}  // namespace

std::string remove_whitespace(std::string text) {
    // One pass does what a pass per whitespace character would: a removed
    // character is never a quote or a backslash, and never the character a
    // backslash keeps, so removing it changes no other decision.
    std::size_t kept = 0;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            text[kept++] = c;
            if (i + 1 < text.size()) text[kept++] = text[++i];
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            continue;
        }
        text[kept++] = c;
    }
    text.resize(kept);
    return text;
}

type get_type(std::string text) {
    return classify(text.data(), text.size()).kind;
}

value interpret(kv::string text) {
    const std::string compact = remove_whitespace(std::move(text));
    unsigned long position = 0;
    return read_value(compact, position, 0);
}

value interpret_value(kv::view<char> text, unsigned long& position) {
    return read_value(text, position, 0);
}

value interpret_string(kv::view<char> text, unsigned long& position) {
    return read_string(text, position);
}

value interpret_number(kv::view<char> text, unsigned long& position) {
    return read_number(text, position);
}

value interpret_boolean(kv::view<char> text, unsigned long& position) {
    static constexpr std::string_view word = "true";
    bool is_true = position < text.length && text[position] == 't';
    for (unsigned long i = 1; is_true && i < word.size() && position + i < text.length; ++i)
        is_true = text[position + i] == word[i];
    advance(position, is_true ? 4 : 5);
    return value(is_true);
}

value interpret_array(kv::view<char> text, unsigned long& position, unsigned long close) {
    return read_array(text, position, close, 1);
}

value interpret_array(kv::view<char> text, unsigned long& position) {
    return read_array(text, position, last_index(text), 1);
}

value interpret_object(kv::view<char> text, unsigned long& position, unsigned long close) {
    return read_object(text, position, close, 1);
}

value interpret_object(kv::view<char> text, unsigned long& position) {
    return read_object(text, position, last_index(text), 1);
}

}  // namespace kv::json
