/*
 * Encodes a packet as a series of records, each led by a tag byte. Tags 1 to 10 hold one number.
 * Tags 17 to 26 hold a one-byte count followed by that many numbers. Tag 12 holds a string with a
 * 32-bit length, and tags 11 and 27 hold one with a 64-bit length. for_each_number_list ties each
 * list to its tag and label, so reading, writing, describing and counting all follow the same
 * order. Numbers are copied byte for byte in host order.
 */
#include "kv/packet.h"

#include <cstring>
#include <sstream>
#include <tuple>

namespace kv {

namespace {

constexpr uint8_t k_string32_tag = 12;
constexpr uint8_t k_string64_tag_a = 11;
constexpr uint8_t k_string64_tag_b = 27;
// An array tag is its single tag plus 16, so i8 arrays use 17 and f64 arrays use 26.
constexpr uint8_t k_array_offset = 16;

// The ten number lists in tag order (tags 1 to 10), with their labels.
template <typename P, typename F>
void for_each_number_list(P& p, F&& f) {
    f(p.i8, uint8_t(1), "8-Bit ints (");
    f(p.u8, uint8_t(2), "\n8-Bit unsigned ints (");
    f(p.i16, uint8_t(3), "\n16-Bit ints (");
    f(p.u16, uint8_t(4), "\n16-Bit unsigned ints (");
    f(p.i32, uint8_t(5), "\n32-Bit ints (");
    f(p.u32, uint8_t(6), "\n32-Bit unsigned ints (");
    f(p.i64, uint8_t(7), "\n64-Bit ints (");
    f(p.u64, uint8_t(8), "\n64-Bit unsigned ints (");
    f(p.f32, uint8_t(9), "\nfloats (");
    f(p.f64, uint8_t(10), "\ndoubles (");
}

template <typename T>
void append_le(std::string& out, T value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // the toolkit runs on little-endian machines only
    out.append(reinterpret_cast<const char*>(bytes), sizeof(T));
}

template <typename T>
T read_le(const std::string& data, uint64_t pos) {
    // memcpy allows any alignment; callers must have checked that sizeof(T) bytes remain at pos.
    T value;
    std::memcpy(&value, data.data() + pos, sizeof(T));
    return value;
}

// Prints 8-bit values as numbers, not characters.
template <typename T>
auto printable(T v) {
    if constexpr (sizeof(T) == 1)
        return static_cast<int>(v);
    else
        return v;
}

}  // namespace

packet::packet(std::string data) {
    deserialize(std::move(data));
}

packet::~packet() = default;

void packet::deserialize(std::string data) {
    // Any earlier content is dropped first, so the result depends on data alone.
    for_each_number_list(*this, [](auto& list, uint8_t, const char*) { list.clear(); });
    strings.clear();

    const uint64_t size = data.size();
    uint64_t pos = 0;
    while (pos < size) {
        const uint8_t tag = static_cast<uint8_t>(data[pos]);
        // pos < size holds here, so this cannot wrap.
        const uint64_t left = size - pos - 1;  // bytes after the tag
        bool known = false;
        bool truncated = false;
        uint64_t consumed = 1;

        for_each_number_list(*this, [&](auto& list, uint8_t single, const char*) {
            using T = typename std::decay_t<decltype(list)>::value_type;
            if (tag == single) {
                known = true;
                if (left < sizeof(T)) {
                    truncated = true;
                    return;
                }
                list.push_back(read_le<T>(data, pos + 1));
                consumed = 1 + sizeof(T);
            } else if (tag == single + k_array_offset) {
                known = true;
                if (left < 1) {
                    truncated = true;
                    return;
                }
                // The count fits in one byte, so n * sizeof(T) is at most 2040 and the next check
                // cannot overflow.
                const uint64_t n = static_cast<uint8_t>(data[pos + 1]);
                if (left - 1 < n * sizeof(T)) {
                    truncated = true;
                    return;
                }
                // An array record replaces the list, while a single record appends to it. For the
                // records 5, four bytes, then 21, 2, eight bytes, i32 ends with two values rather
                // than three. serialize writes only one form per list, so its own output reads
                // back unchanged.
                list.resize(n);
                for (uint64_t i = 0; i < n; ++i) list[i] = read_le<T>(data, pos + 2 + i * sizeof(T));
                consumed = 2 + n * sizeof(T);
            }
        });

        if (!known && (tag == k_string32_tag || tag == k_string64_tag_a || tag == k_string64_tag_b)) {
            known = true;
            const uint64_t count_size = tag == k_string32_tag ? 4 : 8;
            if (left < count_size) {
                truncated = true;
            } else {
                const uint64_t n =
                    count_size == 4 ? read_le<uint32_t>(data, pos + 1) : read_le<uint64_t>(data, pos + 1);
                // Compares against what is left instead of adding n to pos, so a 64-bit length
                // near the maximum cannot overflow.
                if (left - count_size < n) {
                    truncated = true;
                } else {
                    strings.push_back(data.substr(pos + 1 + count_size, n));
                    consumed = 1 + count_size + n;
                }
            }
        }

        if (truncated) break;
        // An unknown tag is skipped one byte at a time.
        pos += known ? consumed : 1;
    }
}

std::string packet::serialize(bool singles_only) const {
    std::string out;
    for_each_number_list(*this, [&](const auto& list, uint8_t single, const char*) {
        // The array form is used only for 2 to 255 values; other sizes, or singles_only, give one
        // record per value. For example, 300 u8 values become 300 two-byte records.
        if (!singles_only && list.size() >= 2 && list.size() <= 255) {
            out.push_back(static_cast<char>(single + k_array_offset));
            out.push_back(static_cast<char>(list.size()));
            for (auto v : list) append_le(out, v);
        } else {
            for (auto v : list) {
                out.push_back(static_cast<char>(single));
                append_le(out, v);
            }
        }
    });
    for (const std::string& s : strings) {
        // Strings are always written with tag 12 and a 32-bit length; the 64-bit tags are only
        // read.
        out.push_back(static_cast<char>(k_string32_tag));
        append_le(out, static_cast<uint32_t>(s.size()));
        out += s;
    }
    return out;
}

std::string packet::to_hex() const {
    static const char hex[] = "0123456789ABCDEF";
    // Three characters per byte, including a trailing space.
    const std::string bytes = serialize(false);
    std::string out;
    out.reserve(bytes.size() * 3);
    for (unsigned char b : bytes) {
        out += hex[b >> 4];
        out += hex[b & 15];
        out += ' ';
    }
    return out;
}

std::string packet::describe(bool skip_long_strings, bool without_hex) const {
    std::ostringstream s;
    if (without_hex)
        s << "packet data:\n";
    else
        s << "packet data: " << to_hex() << "\n";
    // Each label after the first starts with a newline.
    for_each_number_list(*this, [&](const auto& list, uint8_t, const char* label) {
        s << label << list.size() << "): ";
        for (auto v : list) s << " " << printable(v);
    });
    s << "\nstrings (" << strings.size() << "): ";
    for (const std::string& str : strings) {
        if (skip_long_strings && str.size() > 100)
            s << " [string with " << str.size() << " bytes skipped]";
        else
            s << " \"" << str << "\"";
    }
    return s.str();
}

uint32_t packet::count_elements() const {
    // Totals are summed in 64 bits and narrowed only at the end.
    uint64_t n = strings.size();
    for_each_number_list(*this, [&](const auto& list, uint8_t, const char*) { n += list.size(); });
    return static_cast<uint32_t>(n);
}

}  // namespace kv
