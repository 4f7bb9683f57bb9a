/*
 * Implements the general helpers declared in kv/misc.h and the 128-bit register text of
 * kv/misc_simd.h. Formatting measures its output and formats a second time when the caller's
 * estimate was short. Date parsing picks a layout from the text's length and separator positions
 * and hands the fields to mktime. The Unicode helpers each convert one code point, and the
 * decoders move the caller's cursor past what they read. The register printers store lanes to
 * memory and share stringify_simd_lanes, which the 256-bit versions in AVX2 units also call.
 */
#include "kv/misc.h"
#include "kv/misc_simd.h"

#include "kv/diagnostics.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <limits>
#include <thread>

namespace kv {

std::string snprintf(unsigned long size, const char* format, ...) {
    std::string out(size, '\0');
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf consumes args, so this copy is what lets a second pass format the same
    // arguments.
    va_copy(again, args);
    // The size + 1 limit leaves room for the terminator written at data()[size()].
    const int n = std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return std::string();
    }
    // For example, an estimate of 4 with "hello" gives n = 5, so the string is regrown to 5
    // characters and formatted again from the copy.
    if (static_cast<unsigned long>(n) > size) {
        out.assign(static_cast<size_t>(n), '\0');
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    }
    va_end(again);
    // Trims the unused part of an estimate that was larger than the output.
    out.resize(static_cast<size_t>(n));
    return out;
}

void sleep_double(double seconds) {
    // Capping below the long long range keeps the conversion defined, and the cast then drops the
    // fraction, so 1.7 sleeps 1 second.
    const double whole = static_cast<double>(static_cast<long long>(seconds < 9.3e18 ? seconds : 9.3e18));
    if (!(whole > 0)) return;
    const long long max_seconds = std::numeric_limits<long long>::max() / 1000000000LL;
    std::chrono::nanoseconds ns;
    // max_seconds is the largest whole-second count whose nanoseconds still fit a long long.
    // Longer waits are clamped to that maximum.
    if (whole >= static_cast<double>(max_seconds))
        ns = std::chrono::nanoseconds(std::numeric_limits<long long>::max());
    else
        ns = std::chrono::nanoseconds(static_cast<long long>(whole) * 1000000000LL);
    std::this_thread::sleep_for(ns);
}

namespace {
// Every character other than a digit or '-' becomes a space, so stoi stops there: "1a" reads as 1.
// A field with no digit or minus gives 0.
int date_field(const std::string& text, size_t from, size_t count) {
    std::string field = text.substr(from, count);
    bool any = false;
    for (char& c : field) {
        if ((c < '0' || c > '9') && c != '-')
            c = ' ';
        else
            any = true;
    }
    return any ? std::stoi(field, nullptr, 10) : 0;
}

int two_digit_year(int yy) {
    // The pivot is at 70, so 69 becomes 2069 and 70 becomes 1970.
    return yy < 70 ? 2000 + yy : 1900 + yy;
}
}  // namespace

long timestamp_conversion(const std::string& date) {
    int year = 0, month = 0, day = 0;
    const size_t n = date.size();
    auto at = [&](size_t i, char c) { return i < n && date[i] == c; };
    // The layout is told apart only by total length and the positions of the two separators. The
    // values inside the fields are not range-checked.
    if (n == 8 && at(2, '-') && at(5, '-')) {
        day = date_field(date, 6, 2), month = date_field(date, 3, 2), year = two_digit_year(date_field(date, 0, 2));
    } else if (n == 8 && at(2, '.') && at(5, '.')) {
        day = date_field(date, 0, 2), month = date_field(date, 3, 2), year = two_digit_year(date_field(date, 6, 2));
    } else if (n == 8 && at(2, '/') && at(5, '/')) {
        day = date_field(date, 3, 2), month = date_field(date, 0, 2), year = two_digit_year(date_field(date, 6, 2));
    } else if (n == 10 && at(4, '-') && at(7, '-')) {
        day = date_field(date, 8, 2), month = date_field(date, 5, 2), year = date_field(date, 0, 4);
    } else if (n == 10 && at(2, '.') && at(5, '.')) {
        day = date_field(date, 0, 2), month = date_field(date, 3, 2), year = date_field(date, 6, 4);
    } else if (n == 10 && at(2, '/') && at(5, '/')) {
        day = date_field(date, 3, 2), month = date_field(date, 0, 2), year = date_field(date, 6, 4);
    } else if (n == 8) {
        year = 2000;
    }
    std::tm tm{};
    tm.tm_sec = 0;
    tm.tm_min = 0;
    tm.tm_hour = 1;
    tm.tm_mday = day;
    tm.tm_mon = month - 1;
    tm.tm_year = year - 1900;
    // With tm_isdst 0, mktime reads the fields as standard time.
    tm.tm_isdst = 0;
    return static_cast<long>(std::mktime(&tm));
}

std::string timestamp_conversion(const long& time, const std::string& format) {
    // A time of 0 means now.
    std::time_t t = time == 0 ? std::time(nullptr) : static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[100];
    // strftime returns 0 when the result and its terminator do not fit in 100 bytes, so the result
    // is then empty.
    const size_t n = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    return std::string(buffer, n);
}

std::pair<uint16_t, uint16_t> unicode_character_to_utf16(unsigned int c) {
    // Code points outside the surrogate range that fit 16 bits are one unit, with 0 as the second.
    // Surrogates and values above 0x10FFFF give two zeros.
    if (c < 0xD800 || (c >= 0xE000 && c <= 0xFFFF)) return {static_cast<uint16_t>(c), 0};
    if (c <= 0xDFFF) return {0, 0};
    if (c > 0x10FFFF) return {0, 0};
    // For example, 0x1F600 minus 0x10000 is 0xF600; its high ten bits give 0xD83D and its low ten
    // bits give 0xDE00.
    return {static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10)), static_cast<uint16_t>(0xDC00 + (c & 0x3FF))};
}

std::array<uint8_t, 4> unicode_character_to_utf8(unsigned int c) {
    // Bytes past the encoded length stay 0. A value above 0x10FFFF leaves all four bytes 0.
    std::array<uint8_t, 4> out{0, 0, 0, 0};
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
    } else if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 + (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 + (c & 0x3F));
    } else if (c <= 0xFFFF) {
        out[0] = static_cast<uint8_t>(0xE0 + (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 + ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 + (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out[0] = static_cast<uint8_t>(0xF0 + (c >> 18));
        out[1] = static_cast<uint8_t>(0x80 + ((c >> 12) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 + ((c >> 6) & 0x3F));
        out[3] = static_cast<uint8_t>(0x80 + (c & 0x3F));
    }
    return out;
}

// `available` counts the bytes from the cursor on. When the sequence does not fit or the lead byte
// is not recognised, it returns 0 and leaves the cursor where it was.
uint32_t utf8_to_unicode_character(char*& cursor, size_t available) {
    const auto* p = reinterpret_cast<const unsigned char*>(cursor);
    const unsigned b = p[0];
    if (b < 0x80) {
        cursor += 1;
        return b;
    }
    if ((b & 0xE0) == 0xC0) {
        if (available < 2) return 0;
        // For example, C3 A9 gives (3 << 6) + 0x29 = 0xE9.
        const uint32_t c = ((b & 0x1Fu) << 6) + (p[1] & 0x7Fu);
        cursor += 2;
        return c;
    }
    if ((b & 0xF0) == 0xE0) {
        if (available < 3) return 0;
        uint32_t c = b & 0x0Fu;
        c = (c << 6) + (p[1] & 0x7Fu);
        c = (c << 6) + (p[2] & 0x7Fu);
        cursor += 3;
        return c;
    }
    // A lone continuation byte (0x80 to 0xBF) fails every lead test and ends here with 0.
    if (available < 4 || (b & 0xF8) != 0xF0) return 0;
    uint32_t c = b & 0x0Fu;
    c = (c << 6) + (p[1] & 0x7Fu);
    c = (c << 6) + (p[2] & 0x7Fu);
    c = (c << 6) + (p[3] & 0x7Fu);
    cursor += 4;
    return c;
}

uint32_t utf16_to_unicode_character(wchar_t*& ptr, size_t available) {
    const uint32_t u = static_cast<uint32_t>(ptr[0]);
    // Any unit that is not a high surrogate, including a lone low surrogate, is returned as it
    // stands.
    if (u < 0xD800 || u > 0xDBFF) {
        ptr += 1;
        return u;
    }
    if (available < 2) return 0;
    // the expression is the text of the check: unformatted
    // clang-format off
    KV_ASSERT(0xDC00<=ptr[1]&&ptr[1]<=0xDFFF);
    // clang-format on
    const uint32_t next = static_cast<uint32_t>(ptr[1]);
    ptr += 2;
    // For example, D83D DE00 gives (0x3D << 10) | 0x200 = 0xF600, and adding 0x10000 gives
    // 0x1F600.
    return (((u & 0x3FF) << 10) | (next & 0x3FF)) + 0x10000;
}

std::string current_working_dir() {
    static char buffer[1024];
    // A path longer than the 1024-byte buffer makes getcwd fail, giving an empty string.
    if (getcwd(buffer, sizeof buffer) == nullptr) return std::string();
    return std::string(buffer);
}

std::vector<dir_entry> read_dir(std::string path) {
    std::vector<dir_entry> entries;
    // Only one trailing slash is removed, so "/" becomes empty and yields no entries.
    if (!path.empty() && path.back() == '/') path.pop_back();
    if (path.empty()) return entries;
    DIR* dir = opendir(path.c_str());
    if (!dir) return entries;
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        dir_entry entry;
        entry.name = name;
        entry.path = path + "/" + name;
        struct stat st {};
        // stat follows links, so a link to a folder counts as a directory. An entry whose stat
        // fails counts as a plain file.
        entry.is_directory = stat(entry.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        // Backslashes are rewritten only after stat has used the path as it was built. The name
        // keeps its own backslashes.
        for (char& c : entry.path)
            if (c == '\\') c = '/';
        entries.push_back(std::move(entry));
    }
    closedir(dir);
    return entries;
}

namespace {
inline uint32_t rotl32(uint32_t x, int r) {
    // r must lie in 1..31 or a shift reaches 32; the callers pass 13 and 15.
    return (x << r) | (x >> (32 - r));
}
}  // namespace

// This is MurmurHash3 x86_32. Blocks are read as little-endian words whatever the host byte order,
// so hashes match across hosts.
uint32_t hash_murmur3_32(const unsigned char* data, unsigned long length, unsigned int seed) {
    const uint32_t c1 = 0xcc9e2d51, c2 = 0x1b873593;
    uint32_t h = seed;
    const unsigned long blocks = length / 4;
    for (unsigned long i = 0; i < blocks; ++i) {
        const unsigned char* p = data + i * 4;
        uint32_t k = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        k *= c1;
        k = rotl32(k, 15);
        k *= c2;
        h ^= k;
        h = rotl32(h, 13);
        h = h * 5 + 0xe6546b64;
    }
    const unsigned char* tail = data + blocks * 4;
    uint32_t k = 0;
    switch (length & 3) {
        case 3:
            k ^= uint32_t(tail[2]) << 16;
            [[fallthrough]];
        case 2:
            k ^= uint32_t(tail[1]) << 8;
            [[fallthrough]];
        case 1:
            k ^= tail[0];
            k *= c1;
            k = rotl32(k, 15);
            k *= c2;
            h ^= k;
    }
    // The length is mixed in truncated to 32 bits.
    h ^= static_cast<uint32_t>(length);
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

// For example, "a,b,c" with max_splits 1 gives "a" and "b,c". Empty text gives one empty field,
// and a trailing separator gives an empty last field.
std::vector<std::string> split(const std::string& text, char separator, int max_splits) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (max_splits > 0 && static_cast<int>(fields.size()) >= max_splits) break;
        if (text[i] == separator) {
            fields.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(text.substr(start));
    return fields;
}

}  // namespace kv

// Each lane is 4 bytes. The hex part prints them in memory order, while the decimal part reads
// them in host order; on little-endian, bytes 01 00 00 00 print as 0x01000000 and 1.
std::string kv::stringify_simd_lanes(const unsigned char* bytes, int lanes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (int lane = 0; lane < lanes; ++lane) {
        out += lane == 0 ? "0x" : ",0x";
        for (int b = 0; b < 4; ++b) {
            const unsigned char v = bytes[lane * 4 + b];
            out += hex[v >> 4];
            out += hex[v & 15];
        }
    }
    out += " ";
    for (int lane = 0; lane < lanes; ++lane) {
        uint32_t v;
        std::memcpy(&v, bytes + lane * 4, 4);
        if (lane) out += ",";
        out += std::to_string(v);
    }
    return out;
}

std::string kv::stringify_simd_lanes(const char* name, const unsigned char* bytes, int lanes) {
    return std::string(name) + ": " + stringify_simd_lanes(bytes, lanes) + " ";
}

void kv::print_simd_lanes(const unsigned char* bytes, int lanes) {
    std::cout << stringify_simd_lanes(bytes, lanes) << std::endl;
}

std::string stringify_m128i(__m128i value) {
    // _mm_store_si128 needs the 16-byte alignment given here.
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), value);
    return kv::stringify_simd_lanes(bytes, 4);
}

std::string stringify_m128i(const char* name, __m128i value) {
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), value);
    return kv::stringify_simd_lanes(name, bytes, 4);
}

void print_m128i(__m128i value) {
    alignas(16) unsigned char bytes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), value);
    kv::print_simd_lanes(bytes, 4);
}
