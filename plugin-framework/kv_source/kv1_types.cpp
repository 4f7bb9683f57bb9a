/*
 * Holds the out-of-line parts of the shared records: names for host kinds, the zero-filled
 * param_value constructor, type-aware slot equality, freeing of owned image data, and
 * translate_text, which keeps one language's blocks of a text.
 */
#include "kv_source/kv1_types.h"

#include <cstring>

namespace kv1 {

const char* host_kind_name(uint32_t kind) {
    switch (kind) {
        case host_standalone:
            return "Standalone";
        case host_after_effects:
            return "After Effects";
        case host_premiere:
            return "Premiere";
        case host_fcp:
            return "FCP";
        default:
            return nullptr;
    }
}

param_value::param_value() {
    // Zeroing the whole object, padding included, keeps the unused bytes of the record
    // predictable. type is set afterwards because a zero tag would read as param_continuous.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    type = param_unset;
}

bool slots_equal(uint32_t type, const param_slot& a, const param_slot& b) {
    switch (type) {
        case param_continuous:
            return a.f == b.f;
        case param_integral:
            return a.i == b.i;
        case param_boolean:
            return a.b == b.b;
        case param_color:
            return a.argb.alpha == b.argb.alpha && a.argb.red == b.argb.red && a.argb.green == b.argb.green &&
                   a.argb.blue == b.argb.blue;
        default:
            // Types without their own rule compare all 16 bytes.
            return std::memcmp(a.bytes, b.bytes, sizeof(a.bytes)) == 0;
    }
}

image::~image() {
    // Data is freed only when the image owns it and the format is a known one (0 to 3). The
    // default format never frees.
    if (owns_data && format <= 3) delete[] data;
}

// Example: "A{en:hi}{de:hallo}B" with language 1 gives "AhalloB", and with any other language
// gives "AhiB". An unclosed block and everything after it is copied unchanged.
std::string translate_text(uint32_t language, const std::string& text) {
    const char* wanted = language == language_german ? "de" : "en";
    const size_t length = text.size();
    std::string result;
    size_t start = 0;
    for (;;) {
        size_t p = start;
        for (; p < length; ++p)
            if (text[p] == '{' && p + 3 < length && text[p + 3] == ':') break;
        if (p >= length) break;
        size_t q = std::string::npos;
        int depth = 0;
        // Inner braces are counted, so a body may itself contain balanced braces.
        for (size_t k = p + 1; k < length; ++k) {
            if (text[k] == '{') {
                ++depth;
            } else if (text[k] == '}') {
                if (depth == 0) {
                    q = k;
                    break;
                }
                --depth;
            }
        }
        if (q == std::string::npos) break;
        result.append(text, start, p - start);
        // Blocks whose tag differs from the wanted one are dropped entirely.
        if (text[p + 1] == wanted[0] && text[p + 2] == wanted[1]) result.append(text, p + 4, q - (p + 4));
        start = q + 1;
    }
    result.append(text, start, std::string::npos);
    return result;
}

}  // namespace kv1
