#include "kv/text_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct number_case {
    const char* text;
    double expected;
};

TEST(ParseNumber, ReadsTheFormatsOfOtherPrograms) {
    const double fallback = -777.0;
    const number_case cases[] = {
        {"1023", 1023.0},    {"0", 0.0},
        {"+7", 7.0},         {"-12", -12.0},
        {"5-", -5.0},  // a minus sign anywhere in the mantissa
        {" 64 ", 64.0},      {"0.0627", 0.0627},
        {".5", 0.5},         {"12.", 12.0},
        {"1,5", 1.5},                                   // decimal comma
        {"1.234,5", 1234.5},                            // the rightmost separator is the decimal point
        {"1,234.5", 1234.5}, {"1,234,567", 1234567.0},  // a repeated separator: one integer
        {"1.2.3", 123.0},    {",,", 0.0},               // repeated separator without digits is still a number
        {"2.5e-3", 0.0025},  {"1e3", 1000.0},
        {"1E2", 100.0},      {"-4e1", -40.0},
        {"e5", 0.0},  // an exponent without mantissa
        {"", fallback},      {"abc", fallback},
        {"+", fallback},     {",", fallback},
        {"Mesh", fallback},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(kv::parse_number(c.text, fallback), c.expected);
    }
}

// A negative exponent multiplies by the double 10^E: 3 x 0.1 is one unit
// above the double nearest to 0.3, which dividing by 10 (or a long double or
// single-precision power) would give instead.
TEST(ParseNumber, NegativeExponentMultipliesByThePower) {
    const number_case cases[] = {
        {"3e-1", 0x1.3333333333334p-2},  // 0.30000000000000004
        {"7e-1", 0x1.6666666666667p-1},  // 0.70000000000000007
        {"9e-3", 0x1.26e978d4fdf3cp-7},  // 0.0090000000000000011
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kv::parse_number(c.text, 0.0), c.expected);
    }
}

TEST(ParseNumber, HugeNumbersAreNotFiniteButDefined) {
    // The exponent is taken from a mantissa far beyond int: it must not be
    // converted unchecked (undefined behaviour), and the result is infinite.
    EXPECT_TRUE(std::isinf(kv::parse_number("1e99999999999999999999", 0.0)));
    EXPECT_TRUE(std::isinf(kv::parse_number("1e999", 0.0)));
    EXPECT_EQ(kv::parse_number("1e-999", 0.0), 0.0);
    EXPECT_FALSE(std::isfinite(kv::parse_number(std::string(400, '9'), 0.0)));
    EXPECT_FALSE(std::isfinite(kv::parse_number("1e" + std::string(400, '9'), 0.0)));
}

TEST(StartsWith, ComparesThePrefixOnly) {
    EXPECT_TRUE(kv::starts_with("3DMESH", "3DMESH"));
    EXPECT_TRUE(kv::starts_with("3DMESHES", "3DMESH"));
    EXPECT_FALSE(kv::starts_with("3DMES", "3DMESH"));  // shorter than the prefix
    EXPECT_FALSE(kv::starts_with("3dmesh", "3DMESH"));
    EXPECT_TRUE(kv::starts_with("#Title: x", "#"));
    EXPECT_TRUE(kv::starts_with("", ""));
    EXPECT_FALSE(kv::starts_with("", "#"));
}

}  // namespace
