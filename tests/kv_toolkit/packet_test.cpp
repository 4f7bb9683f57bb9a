/*
 * Checks the ids and list building of kv::property, and kv::packet, which holds one vector per
 * number type plus strings and turns them into tagged records and back. The tests fix the exact
 * bytes of single records, counted arrays and length-prefixed strings, and they round-trip a
 * sample holding every type in both modes of serialize. Truncated input, or counts larger than
 * what follows, must yield no more elements than the full stream, and a good record before a
 * broken one is kept. describe is checked for its heading, its per-type counts and its handling of
 * long strings.
 */
#include "kv/packet.h"
#include "kv/property.h"

#include <gtest/gtest.h>

namespace {

// Values above 127, such as 0xff, wrap into char, so the string holds the raw byte.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) s.push_back(static_cast<char>(b));
    return s;
}

TEST(Property, ConsecutiveIdsAndCopiesCompareEqual) {
    kv::property a, b, c;
    // Each new property takes the next id after the one created before it.
    EXPECT_EQ(b.id(), a.id() + 1);
    EXPECT_EQ(c.id(), b.id() + 1);
    kv::property copy = b;
    // A property pointer compared with a property matches the copy of b, not a.
    EXPECT_TRUE(&b == copy);
    EXPECT_FALSE(&a == copy);
}

TEST(Property, CommaOperatorBuildsListInnermostFirst) {
    kv::property p1, p2;
    // The inner comma adds p2 to the empty vector first and p1 follows, giving {&p2, &p1}.
    const std::vector<kv::property*> list = (p1, (p2, kv::make_property_vector()));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], &p2);
    EXPECT_EQ(list[1], &p1);
    kv::property_type<void, 1> flag;
    // A single property converts to a one-element vector.
    EXPECT_EQ(kv::_convert_to_property_vector(flag), std::vector<kv::property*>{&flag});
}

TEST(Packet, SerialisedForms) {
    kv::packet one;
    one.i8 = {5};
    // A single element is written as its tag and then its value, the same in both modes.
    EXPECT_EQ(one.serialize(false), bytes({1, 5}));
    EXPECT_EQ(one.serialize(true), bytes({1, 5}));

    kv::packet two;
    two.i8 = {5, 6};
    // With false, two elements form one array record of tag, count 2 and values; with true, each
    // element is its own record.
    EXPECT_EQ(two.serialize(false), bytes({17, 2, 5, 6}));
    EXPECT_EQ(two.serialize(true), bytes({1, 5, 1, 6}));

    kv::packet big;
    big.u8.assign(256, 7);
    // 256 elements become 256 single records of two bytes each, 512 bytes in all, rather than one
    // array record.
    EXPECT_EQ(big.serialize(false).size(), 512u) << "256 elements are single records";

    kv::packet s;
    s.strings = {"ab"};
    // A string record is its tag, a four-byte little-endian length of 2, and then the bytes.
    EXPECT_EQ(s.serialize(false), bytes({12, 2, 0, 0, 0, 'a', 'b'}));
    // to_hex writes each byte as two upper-case hex digits followed by a space.
    EXPECT_EQ(s.to_hex(), "0C 02 00 00 00 61 62 ");
}

kv::packet sample() {
    kv::packet p;
    p.i8 = {-1, 2};
    p.u8 = {255};
    p.i16 = {-300, 300, 7};
    p.u16 = {65535};
    p.i32 = {-70000};
    p.u32 = {4000000000u, 1};
    p.i64 = {-5000000000LL};
    p.u64 = {18000000000000000000ULL, 2, 3};
    p.f32 = {1.5f, -0.25f};
    p.f64 = {3.25};
    // An empty string and a string with an embedded zero byte, whose length must travel with it.
    p.strings = {"", "hello", std::string("a\0b", 3)};
    return p;
}

void expect_same(const kv::packet& a, const kv::packet& b) {
    EXPECT_EQ(a.i8, b.i8);
    EXPECT_EQ(a.u8, b.u8);
    EXPECT_EQ(a.i16, b.i16);
    EXPECT_EQ(a.u16, b.u16);
    EXPECT_EQ(a.i32, b.i32);
    EXPECT_EQ(a.u32, b.u32);
    EXPECT_EQ(a.i64, b.i64);
    EXPECT_EQ(a.u64, b.u64);
    EXPECT_EQ(a.f32, b.f32);
    EXPECT_EQ(a.f64, b.f64);
    EXPECT_EQ(a.strings, b.strings);
}

TEST(Packet, RoundTripsInBothModes) {
    const kv::packet p = sample();
    expect_same(kv::packet(p.serialize(false)), p);
    expect_same(kv::packet(p.serialize(true)), p);
    // The element count across the eleven vectors comes to 20.
    EXPECT_EQ(p.count_elements(), 2u + 1 + 3 + 1 + 1 + 2 + 1 + 3 + 2 + 1 + 3);
}

TEST(Packet, ArrayRecordReplacesEarlierElements) {
    // Three single i8 records 9, 8 and 7 are followed by an array record holding 5 and 6, and the
    // array replaces what came before it.
    kv::packet p(bytes({1, 9, 1, 8, 1, 7, 17, 2, 5, 6}));
    EXPECT_EQ(p.i8, (std::vector<int8_t>{5, 6}));
}

TEST(Packet, ReadsSixtyFourBitStringTagsAndSkipsUnknownBytes) {
    // The leading 0, 13 and 200 are skipped; the records tagged 11 and 27 each carry an eight-byte
    // little-endian length, 2 and 1.
    std::string data = bytes({0, 13, 200, 11, 2, 0, 0, 0, 0, 0, 0, 0, 'h', 'i', 27, 1, 0, 0, 0, 0, 0, 0, 0, 'z'});
    kv::packet p(data);
    EXPECT_EQ(p.strings, (std::vector<std::string>{"hi", "z"}));
    EXPECT_EQ(kv::packet(bytes({0, 13, 14, 15, 16, 28, 255})).count_elements(), 0u);
}

TEST(Packet, TruncatedOrLyingRecordsAreNeverReadPastTheEnd) {
    const kv::packet p = sample();
    const std::string full = p.serialize(false);
    // Every prefix must deserialize without reading beyond it (ASan watches).
    for (size_t n = 0; n <= full.size(); ++n) {
        std::string prefix(full.data(), n);
        // Asks to drop spare capacity, so that a read past n runs off the allocation, where ASan
        // sees it.
        prefix.shrink_to_fit();
        kv::packet q(prefix);
        EXPECT_LE(q.count_elements(), p.count_elements());
    }
    // Counts that lie about what follows.
    EXPECT_EQ(kv::packet(bytes({12, 0xff, 0xff, 0xff, 0xff, 'a'})).count_elements(), 0u);
    EXPECT_EQ(kv::packet(bytes({11, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 'a'})).count_elements(), 0u);
    // An eight-byte length of 0xfffffffffffffff0, close to 2^64, where adding it to a read offset
    // would wrap around.
    EXPECT_EQ(kv::packet(bytes({11, 0xf0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 'a'})).count_elements(), 0u);
    // A count of 200 with only three bytes behind it, then a record cut short after two bytes.
    EXPECT_EQ(kv::packet(bytes({24, 200, 1, 2, 3})).count_elements(), 0u);
    EXPECT_EQ(kv::packet(bytes({8, 1, 2})).count_elements(), 0u);
    // A good record before a truncated one is kept.
    EXPECT_EQ(kv::packet(bytes({1, 4, 5, 1, 0})).i8, (std::vector<int8_t>{4}));
}

TEST(Packet, Describe) {
    kv::packet empty;
    // With no elements, each of the eleven headings shows a count of 0 and nothing after it.
    EXPECT_EQ(empty.describe(false, true),
              "packet data:\n8-Bit ints (0): \n8-Bit unsigned ints (0): \n16-Bit ints (0): "
              "\n16-Bit unsigned ints (0): \n32-Bit ints (0): \n32-Bit unsigned ints (0): "
              "\n64-Bit ints (0): \n64-Bit unsigned ints (0): \nfloats (0): \ndoubles (0): \nstrings (0): ");
    kv::packet p;
    p.u8 = {65};
    p.f32 = {1.0f / 3};
    p.strings = {"hi", std::string(101, 'x')};
    // With the first argument true the heading carries to_hex; with the second false the 101-byte
    // string is replaced by a note, while true prints it in full.
    const std::string d = p.describe(true, false);
    EXPECT_EQ(d.rfind("packet data: " + p.to_hex() + "\n", 0), 0u);
    EXPECT_NE(d.find("\n8-Bit unsigned ints (1):  65"), std::string::npos) << d;
    EXPECT_NE(d.find("\nfloats (1):  0.333333"), std::string::npos);
    EXPECT_NE(d.find("\nstrings (2):  \"hi\" [string with 101 bytes skipped]"), std::string::npos);
    EXPECT_NE(p.describe(false, true).find(std::string(101, 'x')), std::string::npos);
}

}  // namespace
