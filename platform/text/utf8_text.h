#pragma once
// UTF-8 text as a single-line field edits it: steps over whole characters,
// the bytes of one typed character, and the run of characters a double
// click selects. Offsets are bytes of the text and lie on character
// boundaries. The GUI kit's text field and the drawn dialogs' name field
// both use these, so that the two fields agree and a fix reaches both.

#include <algorithm>
#include <cstddef>
#include <string>

namespace platform::text {

inline bool continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The boundary after the character that starts at i; the end at most.
inline size_t next_boundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && continuation_byte(s[i])) ++i;
    return i;
}

// The boundary before i; 0 at least.
inline size_t previous_boundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    i = std::min(i, s.size()) - 1;
    while (i > 0 && continuation_byte(s[i])) --i;
    return i;
}

// Appends the UTF-8 bytes of one code point; nothing for a value beyond
// Unicode's range.
inline void append_code_point(std::string& s, char32_t c) {
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x110000) {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// The code point of the character that starts at i (at a boundary, before
// the end); U+FFFD for bytes that are no character.
inline char32_t code_point_at(const std::string& s, size_t i) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return lead;
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || next_boundary(s, i) != i + length) return 0xFFFD;
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

// What a double click selects a run of: letters, digits and the underscore
// (any character beyond ASCII counts as a letter), or spaces and tabs; any
// other character stands alone. ASCII is classed by hand, whatever the
// process locale.
enum class char_class { word, space, other };

inline char_class class_at(const std::string& s, size_t i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
        return char_class::word;
    if (c == ' ' || c == '\t') return char_class::space;
    return char_class::other;
}

struct range {
    size_t start = 0, end = 0;
};

// The run a double click at `offset` selects: the character there (the
// last one when offset is at the end) with its neighbours of the same
// class. Empty (at 0) for an empty text.
inline range word_at(const std::string& s, size_t offset) {
    if (s.empty()) return {};
    size_t i = std::min(offset, s.size());
    if (i == s.size()) i = previous_boundary(s, i);
    const char_class kind = class_at(s, i);
    range r{i, next_boundary(s, i)};
    if (kind == char_class::other) return r;
    while (r.start > 0 && class_at(s, previous_boundary(s, r.start)) == kind) r.start = previous_boundary(s, r.start);
    while (r.end < s.size() && class_at(s, r.end) == kind) r.end = next_boundary(s, r.end);
    return r;
}

}  // namespace platform::text
