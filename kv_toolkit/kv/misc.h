#pragma once
// General helpers of the toolkit: formatting, sleeping, dates, single code
// point Unicode conversions, folders, hashing, text splitting. The text form
// of SIMD registers for debugging is in kv/misc_simd.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv {

// printf-style formatting into a std::string. `size` is the caller's
// estimate; longer output is not cut (the text is formatted at its real
// length). A formatter error gives an empty string.
std::string snprintf(unsigned long size, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Sleeps for the whole seconds of the value (truncated; nothing for <= 0).
void sleep_double(double seconds);

// Parses YY-MM-DD, DD.MM.YY, MM/DD/YY and their four-digit-year forms into
// local time 01:00 of that day.
long timestamp_conversion(const std::string& date);
// Formats a time (now when 0) in local time with strftime.
std::string timestamp_conversion(const long& time, const std::string& format);

std::pair<uint16_t, uint16_t> unicode_character_to_utf16(unsigned int code_point);
std::array<uint8_t, 4> unicode_character_to_utf8(unsigned int code_point);
uint32_t utf8_to_unicode_character(char*& cursor, size_t available);
uint32_t utf16_to_unicode_character(wchar_t*& cursor, size_t available);

std::string current_working_dir();

struct dir_entry {
    std::string name;
    std::string path;
    bool is_directory = false;
};
std::vector<dir_entry> read_dir(std::string path);

uint32_t hash_murmur3_32(const unsigned char* data, unsigned long length, unsigned int seed);

// Splits at every separator; with max_splits > 0 at most that many fields are
// cut before the rest is appended as the last field.
std::vector<std::string> split(const std::string& text, char separator, int max_splits = 0);

// The register text of stringify_m128i / stringify_m256i over raw lane bytes;
// with a name, "name: " before it and a space after it; print_simd_lanes
// writes it and a line end to standard output. Out of line here, so that the
// AVX2 units that print a register build no string code of their own.
std::string stringify_simd_lanes(const unsigned char* bytes, int lanes);
std::string stringify_simd_lanes(const char* name, const unsigned char* bytes, int lanes);
void print_simd_lanes(const unsigned char* bytes, int lanes);

}  // namespace kv
