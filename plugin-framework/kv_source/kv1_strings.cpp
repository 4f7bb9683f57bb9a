// Small string helpers of the framework, with wide twins.

#include "kv_source/kv1_utils.h"

#include <cctype>
#include <charconv>
#include <cwctype>

namespace kv1 {

namespace {

// Bytes go to the C library as unsigned char: UTF-8 bytes above 127 would
// otherwise be negative, which the classification functions do not accept.
char lower_char(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
char upper_char(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}
wchar_t lower_char(wchar_t c) {
    return static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
}
wchar_t upper_char(wchar_t c) {
    return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
}
// Classifies by the current C locale, as std::isspace does.
bool space_char(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool space_char(wchar_t c) {
    return std::iswspace(static_cast<wint_t>(c)) != 0;
}

// Works on a copy and maps each code unit on its own, so a character spread over several UTF-8
// bytes is not mapped as a whole.
template <class S>
S map_chars(S s, bool lower) {
    for (auto& c : s) c = lower ? lower_char(c) : upper_char(c);
    return s;
}

template <class S>
S remove_char(const S& s, typename S::value_type c) {
    // Reserves the full input size, since the output can never be longer.
    S out;
    out.reserve(s.size());
    for (auto ch : s)
        if (ch != c) out.push_back(ch);
    return out;
}

template <class S>
void ltrim_in(S& s) {
    size_t k = 0;
    while (k < s.size() && space_char(s[k])) ++k;
    s.erase(0, k);
}

template <class S>
void rtrim_in(S& s) {
    size_t k = s.size();
    while (k > 0 && space_char(s[k - 1])) --k;
    s.erase(k);
}

// max_splits 0 means no limit. Examples: "a,b,c" with max_splits 1 gives "a" and "b,c"; "a,,b"
// gives "a", "" and "b"; "," gives one empty field.
template <class S>
std::vector<S> split_at(const S& s, typename S::value_type delimiter, unsigned int max_splits) {
    std::vector<S> fields;
    size_t start = 0;
    unsigned int cuts = 0;
    for (;;) {
        if (max_splits != 0 && cuts == max_splits) {
            fields.push_back(s.substr(start));
            return fields;
        }
        const size_t at = s.find(delimiter, start);
        if (at == S::npos) {
            // A delimiter at the very end leaves no empty last field; an
            // empty text still gives one empty field.
            if (start < s.size() || fields.empty()) fields.push_back(s.substr(start));
            return fields;
        }
        fields.push_back(s.substr(start, at - start));
        ++cuts;
        start = at + 1;
    }
}

}  // namespace

std::string lowercase(const std::string& s) {
    return map_chars(s, true);
}
std::wstring lowercase(const std::wstring& s) {
    return map_chars(s, true);
}
std::string uppercase(const std::string& s) {
    return map_chars(s, false);
}
std::wstring uppercase(const std::wstring& s) {
    return map_chars(s, false);
}
std::string remove(const std::string& s, char c) {
    return remove_char(s, c);
}
std::wstring remove(const std::wstring& s, wchar_t c) {
    return remove_char(s, c);
}
void ltrim(std::string& s) {
    ltrim_in(s);
}
void ltrim(std::wstring& s) {
    ltrim_in(s);
}
void rtrim(std::string& s) {
    rtrim_in(s);
}
void rtrim(std::wstring& s) {
    rtrim_in(s);
}
void trim(std::string& s) {
    // Trailing space is cut first, so the left erase has fewer characters to shift.
    rtrim_in(s);
    ltrim_in(s);
}
void trim(std::wstring& s) {
    rtrim_in(s);
    ltrim_in(s);
}
std::string ltrim_copy(std::string s) {
    ltrim_in(s);
    return s;
}
std::wstring ltrim_copy(std::wstring s) {
    ltrim_in(s);
    return s;
}
std::string rtrim_copy(std::string s) {
    rtrim_in(s);
    return s;
}
std::wstring rtrim_copy(std::wstring s) {
    rtrim_in(s);
    return s;
}
std::string trim_copy(std::string s) {
    trim(s);
    return s;
}
std::wstring trim_copy(std::wstring s) {
    trim(s);
    return s;
}

std::vector<std::string> split(const std::string& s, char delimiter, unsigned int max_splits) {
    return split_at(s, delimiter, max_splits);
}

std::vector<std::wstring> split(const std::wstring& s, wchar_t delimiter, unsigned int max_splits) {
    return split_at(s, delimiter, max_splits);
}

std::string vec_to_string(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Leading space is skipped and trailing text ignored, so " 12x" gives 12. Empty, negative or
// overflowing text gives 0.
unsigned int vec_to_uint(const std::vector<uint8_t>& bytes) {
    std::string text = vec_to_string(bytes);
    ltrim_in(text);
    unsigned int n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    return r.ec == std::errc() ? n : 0;
}

std::vector<uint8_t> to_vec(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}
// Stored as decimal text, the form vec_to_uint reads back.
std::vector<uint8_t> to_vec(unsigned int n) {
    return to_vec(std::to_string(n));
}
std::vector<uint8_t> to_vec(int n) {
    return to_vec(std::to_string(n));
}

}  // namespace kv1
