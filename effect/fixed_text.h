#pragma once
// Numbers as text for the effect's files: always "C"-locale text (a full
// stop, no grouping), whatever locale the host process has set.

#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <system_error>
#include <string>

namespace kv1 {

// v in fixed-point form with the given number of decimals, rounded as the C
// library's "%.*f" rounds.
inline void append_fixed(std::string& out, double v, int decimals) {
    char buffer[400];  // the widest double in fixed form with a few decimals
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), v, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) out.append(buffer, r.ptr);
}

// The values in that form, separated by separator.
inline void append_fixed_values(std::string& out, std::initializer_list<double> values, const char* separator,
                                int decimals) {
    bool first = true;
    for (const double v : values) {
        if (!first) out += separator;
        first = false;
        append_fixed(out, v, decimals);
    }
}

inline void append_integer(std::string& out, int64_t v) {
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
    out.append(buffer, r.ptr);
}

}  // namespace kv1
