/*
 * Checks the small helpers of kv/misc and kv/misc_simd one at a time: printf-style formatting,
 * whole-second sleeping, reading and printing dates, UTF-8 and UTF-16 coding both ways, folder
 * listing, the working folder, 32-bit Murmur3 hashes, splitting text and printing SSE registers.
 * Folders and files come from test_support's temporary directory.
 */
#include "kv/misc.h"
#include "kv/misc_simd.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>

namespace {

TEST(Snprintf, FormatsAtAnyLength) {
    EXPECT_EQ(kv::snprintf(20, "%d-%s", 42, "x"), "42-x");
    // The size is only an estimate: a longer text is neither cut nor written past the buffer.
    EXPECT_EQ(kv::snprintf(2, "%s", "a longer text than two"), "a longer text than two");
    EXPECT_EQ(kv::snprintf(0, "%f", 0.5), "0.500000");
}

// Each bound is the one that tells the whole seconds from the given time, so
// that a busy machine has all the slack there is.
TEST(SleepDouble, SleepsWholeSecondsOnly) {
    struct row {
        double seconds;
        std::chrono::milliseconds at_least, less_than;
    };
    using ms = std::chrono::milliseconds;
    // 0.9 and −3 hold no whole second, so the call must return within 900 ms; 1.5 must take at
    // least 1 s but less than 1.5 s.
    for (const row& r : {row{0.9, ms(0), ms(900)}, row{-3, ms(0), ms(900)}, row{1.5, ms(1000), ms(1500)}}) {
        const auto t0 = std::chrono::steady_clock::now();
        kv::sleep_double(r.seconds);
        const auto elapsed = std::chrono::steady_clock::now() - t0;
        EXPECT_GE(elapsed, r.at_least) << r.seconds;
        EXPECT_LT(elapsed, r.less_than) << r.seconds;
    }
}

TEST(TimestampConversion, DateFormsAgree) {
    // The same day written six ways, year first, dotted day first and slashed month first, each
    // with four- and two-digit years, must give one timestamp.
    const long iso = kv::timestamp_conversion("2019-03-05");
    EXPECT_EQ(kv::timestamp_conversion("05.03.2019"), iso);
    EXPECT_EQ(kv::timestamp_conversion("03/05/2019"), iso);
    EXPECT_EQ(kv::timestamp_conversion("19-03-05"), iso);
    EXPECT_EQ(kv::timestamp_conversion("05.03.19"), iso);
    EXPECT_EQ(kv::timestamp_conversion("03/05/19"), iso);
    EXPECT_EQ(kv::timestamp_conversion(iso, "%Y-%m-%d %H:%M"), "2019-03-05 01:00");
    // Two-digit years 69 and 70 fall into different centuries, pinning the pivot between them.
    EXPECT_EQ(kv::timestamp_conversion(kv::timestamp_conversion("05.03.69"), "%Y"), "2069");
    EXPECT_EQ(kv::timestamp_conversion(kv::timestamp_conversion("05.03.70"), "%Y"), "1970");
}

TEST(TimestampConversion, UnmatchedTextsAndBadFields) {
    // Eight characters without a form: year 2000, month 0, day 0 -> 30 November 1999.
    EXPECT_EQ(kv::timestamp_conversion(kv::timestamp_conversion("abcdefgh"), "%Y-%m-%d"), "1999-11-30");
    // A known form whose day field is no number throws instead of giving a timestamp.
    EXPECT_THROW(kv::timestamp_conversion("--.03.2019"), std::invalid_argument);
}

TEST(Unicode, Utf16Encoding) {
    struct row {
        unsigned cp;
        uint16_t a, b;
    };
    // Code points outside the surrogate range up to 0xFFFF give one unit and a 0 second; 0xD800 to
    // 0xDFFF give (0, 0); higher ones a pair: 0x1F600 − 0x10000 = 0xF600, whose top ten bits 0x3D
    // give 0xD83D and low ten bits 0x200 give 0xDE00.
    for (const row& r : {row{0x41, 0x41, 0}, row{0xD7FF, 0xD7FF, 0}, row{0xD800, 0, 0}, row{0xDFFF, 0, 0},
                         row{0xE000, 0xE000, 0}, row{0xFFFF, 0xFFFF, 0}, row{0x10000, 0xD800, 0xDC00},
                         row{0x10FFFF, 0xDBFF, 0xDFFF}, row{0x1F600, 0xD83D, 0xDE00}}) {
        const auto p = kv::unicode_character_to_utf16(r.cp);
        EXPECT_EQ(p.first, r.a) << std::hex << r.cp;
        EXPECT_EQ(p.second, r.b) << std::hex << r.cp;
    }
}

TEST(Unicode, Utf8EncodingAndDecodingRoundTrip) {
    using bytes = std::array<uint8_t, 4>;
    EXPECT_EQ(kv::unicode_character_to_utf8(0x20AC), (bytes{0xE2, 0x82, 0xAC, 0}));
    EXPECT_EQ(kv::unicode_character_to_utf8(0x110000), (bytes{0, 0, 0, 0}));
    EXPECT_EQ(kv::unicode_character_to_utf8(0x41), (bytes{0x41, 0, 0, 0}));
    EXPECT_EQ(kv::unicode_character_to_utf8(0xE4), (bytes{0xC3, 0xA4, 0, 0}));
    EXPECT_EQ(kv::unicode_character_to_utf8(0x1F600), (bytes{0xF0, 0x9F, 0x98, 0x80}));
    // Each boundary of the one- to four-byte ranges must decode back and move the cursor by
    // exactly its encoded length.
    for (unsigned cp : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        auto enc = kv::unicode_character_to_utf8(cp);
        char buf[4];
        std::memcpy(buf, enc.data(), 4);
        char* cursor = buf;
        EXPECT_EQ(kv::utf8_to_unicode_character(cursor, 4), cp);
        const size_t len = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        EXPECT_EQ(static_cast<size_t>(cursor - buf), len) << std::hex << cp;
    }
}

TEST(Unicode, Utf8ShortInputLeavesCursor) {
    char buf[3] = {char(0xE2), char(0x82), char(0xAC)};
    char* cursor = buf;
    // A three-byte sequence offered two bytes gives 0 and leaves the cursor where it was; since
    // U+0000 also decodes to 0 but moves the cursor, only the cursor tells the cases apart. A 0xF8
    // lead byte is refused the same way.
    EXPECT_EQ(kv::utf8_to_unicode_character(cursor, 2), 0u);
    EXPECT_EQ(cursor, buf);
    char bad[4] = {char(0xF8), char(0x80), char(0x80), char(0x80)};
    cursor = bad;
    EXPECT_EQ(kv::utf8_to_unicode_character(cursor, 4), 0u);
    EXPECT_EQ(cursor, bad);
}

TEST(Unicode, Utf16Decoding) {
    wchar_t pair[2] = {0xD83D, 0xDE00};
    wchar_t* cursor = pair;
    // A pair gives one code point and moves two units; a lone low surrogate comes back as itself;
    // a high one with no room for its partner gives 0 without moving; a high one before a
    // non-surrogate throws a std::string.
    EXPECT_EQ(kv::utf16_to_unicode_character(cursor, 2), 0x1F600u);
    EXPECT_EQ(cursor, pair + 2);
    wchar_t lone_low[1] = {0xDC00};
    cursor = lone_low;
    EXPECT_EQ(kv::utf16_to_unicode_character(cursor, 1), 0xDC00u);
    cursor = pair;
    EXPECT_EQ(kv::utf16_to_unicode_character(cursor, 1), 0u);
    EXPECT_EQ(cursor, pair);
    wchar_t broken[2] = {0xD83D, 0x41};
    cursor = broken;
    EXPECT_THROW(kv::utf16_to_unicode_character(cursor, 2), std::string);
}

TEST(ReadDir, ListsEntriesWithAndWithoutTrailingSlash) {
    test_support::temp_dir dir;
    test_support::write_file(dir.std_file("a.txt"), "x");
    QDir(dir.path()).mkdir("sub");
    auto sorted = [](std::vector<kv::dir_entry> v) {
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return v;
    };
    // A trailing slash must not change entry paths, which join folder and name with one slash; the
    // listing holds only the two entries made here, and a missing folder and "/" both give an
    // empty list.
    const auto plain = sorted(kv::read_dir(dir.std_path()));
    const auto slash = sorted(kv::read_dir(dir.std_path() + "/"));
    ASSERT_EQ(plain.size(), 2u);
    ASSERT_EQ(slash.size(), 2u);
    EXPECT_EQ(plain[0].name, "a.txt");
    EXPECT_FALSE(plain[0].is_directory);
    EXPECT_EQ(plain[1].name, "sub");
    EXPECT_TRUE(plain[1].is_directory);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(plain[i].path, slash[i].path);
    EXPECT_EQ(plain[1].path, dir.std_path() + "/sub");
    EXPECT_TRUE(kv::read_dir(dir.std_path() + "/missing").empty());
    EXPECT_TRUE(kv::read_dir("/").empty());
}

TEST(CurrentWorkingDir, MatchesQt) {
    EXPECT_EQ(kv::current_working_dir(), QDir::currentPath().toStdString());
}

TEST(Murmur3, PublishedVectors) {
    struct row {
        const char* text;
        size_t len;
        uint32_t seed, hash;
    };
    const row rows[] = {
        {"", 0, 0, 0},
        {"", 0, 1, 0x514E28B7},
        {"", 0, 0xffffffff, 0x81F16F39},
        {"\0\0\0\0", 4, 0, 0x2362F9DE},
        {"aaaa", 4, 0x9747b28c, 0x5A97808A},
        {"aaa", 3, 0x9747b28c, 0x283E0130},
        {"aa", 2, 0x9747b28c, 0x5D211726},
        {"a", 1, 0x9747b28c, 0x7FA09EA6},
        {"abcd", 4, 0x9747b28c, 0xF0478627},
        {"abc", 3, 0x9747b28c, 0xC84A62DD},
        {"ab", 2, 0x9747b28c, 0x74875592},
        {"Hello, world!", 13, 0x9747b28c, 0x24884CBA},
        {"The quick brown fox jumps over the lazy dog", 43, 0x9747b28c, 0x2FA826CD},
    };
    // Lengths are passed apart from the text, so the row of four zero bytes is hashed whole; one
    // to four bytes cover each tail length and one full four-byte block.
    for (const row& r : rows)
        EXPECT_EQ(kv::hash_murmur3_32(reinterpret_cast<const unsigned char*>(r.text), r.len, r.seed), r.hash)
            << r.text << " seed " << r.seed;
}

TEST(Split, Table) {
    using v = std::vector<std::string>;
    // A positive count caps the cuts: 1 leaves ",b" as the second piece, 2 cuts both commas; 0 and
    // −1 cut at every separator, and empty pieces are kept, one for empty input and one after a
    // trailing separator.
    EXPECT_EQ(kv::split("a,,b", ',', 0), (v{"a", "", "b"}));
    EXPECT_EQ(kv::split("a,,b", ',', 1), (v{"a", ",b"}));
    EXPECT_EQ(kv::split("a,,b", ',', 2), (v{"a", "", "b"}));
    EXPECT_EQ(kv::split("", ',', 0), (v{""}));
    EXPECT_EQ(kv::split("a,", ',', 0), (v{"a", ""}));
    EXPECT_EQ(kv::split(",", ',', 0), (v{"", ""}));
    EXPECT_EQ(kv::split("abc", ',', 0), (v{"abc"}));
    EXPECT_EQ(kv::split("1 2 3", ' ', -1), (v{"1", "2", "3"}));
}

TEST(SimdText, M128LanesAsBytesThenDecimals) {
    // Each 32-bit lane prints in hex from its lowest byte, so 1 shows as 0x01000000, then as an
    // unsigned decimal, so −1 shows as 4294967295; the named form adds "name: " before and a space
    // after.
    const __m128i r = _mm_setr_epi32(1, 2, 3, 4);
    EXPECT_EQ(stringify_m128i(r), "0x01000000,0x02000000,0x03000000,0x04000000 1,2,3,4");
    EXPECT_EQ(stringify_m128i("r", _mm_setr_epi32(-1, 0, 0, 0x12345678)),
              "r: 0xFFFFFFFF,0x00000000,0x00000000,0x78563412 4294967295,0,0,305419896 ");
}

}  // namespace
