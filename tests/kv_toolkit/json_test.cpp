/*
 * Checks kv::json. A value holds one tag and the matching payload. make_object and append_values
 * build trees, and to_json writes them in pretty or compact form with a printf format for floats.
 * interpret reads text back, and the per-kind functions interpret_value, interpret_string and the
 * like read in place from a view, advancing a position. The tests pin exact writer output, lenient
 * reading of broken or non-standard text, the nesting limit, independence from the process locale,
 * and value equality, copying and moving.
 */
#include "kv/json.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using kv::json::type;
using kv::json::value;

// Builds empty containers, so that tests can fill their members or elements.
value object() {
    return value(type::object);
}
value array() {
    return value(type::array);
}

// Every character that has an escape, a tab (written as it is) and a blank.
const std::string all_escapes = std::string("\\ ' \" \n \r \v \b \f \t end");

// The shape the main window stores: an array whose first object holds the
// global controls, then one object per cone point.
value preset() {
    // The global controls mix ints and bools; the point below mixes unsigned short, unsigned char
    // and int64, all of which must come back as integers.
    value global = object();
    kv::json::make_object(global, "slider_chroma", -12, "slider_luminance", 0, "slider_contrast", 57, "chroma_x8", true,
                          "luminance_x8", false, "boost_skintones_amount", 100);
    value point = object();
    kv::json::make_object(point, "color_original_r", static_cast<unsigned short>(65535), "color_original_g",
                          static_cast<unsigned short>(0), "falloff", static_cast<unsigned char>(2), "radius",
                          std::int64_t(21845), "disabled", false, "selected", true);
    value second = object();
    value nested = object();
    kv::json::make_object(nested, "deep", array(), "text", all_escapes, "empty", object());
    // The brackets string holds braces and brackets inside quotes, so a reader that matched
    // brackets without regard to quotes would cut the object short.
    kv::json::make_object(second, "name", all_escapes, "nested", nested, "weight", 0.25, "brackets", "a}b [x] {\"y\"]");
    value result = array();
    result.elements.push_back(global);
    result.elements.push_back(point);
    result.elements.push_back(second);
    return result;
}

// A buffer of exactly the text's length, so that AddressSanitizer sees any
// read past the end (a std::string would hide one byte behind its zero).
struct exact_text {
    // No terminator is copied, so the buffer's last byte is the text's last character. An empty
    // text gets a zero-length allocation.
    explicit exact_text(const std::string& text) : bytes(new char[text.size()]), length(text.size()) {
        std::memcpy(bytes.get(), text.data(), text.size());
    }
    kv::view<char> view() const { return kv::view<char>(bytes.get(), length); }
    std::unique_ptr<char[]> bytes;
    unsigned long length;
};

TEST(JsonRoundTrip, PresetReadsBackEqual) {
    const value original = preset();
    // Pretty and compact text must both read back to an equal tree, and the escaped string is also
    // checked directly.
    for (bool pretty : {true, false}) {
        const std::string text = original.to_json(pretty, 0, "%f");
        const value read = kv::json::interpret(text);
        EXPECT_EQ(read, original) << text;
        EXPECT_EQ(read.elements[2].find_member("name")->value.string, all_escapes);
    }
}

TEST(JsonRoundTrip, FloatsComeBackWithSixDecimals) {
    value v = array();
    // With %f, 0.1234567 is written as 0.123457 and -2.0000004f as -2.000000, so those are the
    // values that come back; 1e20 survives exactly.
    kv::json::append_values(v, 0.1234567, -2.0000004f, 1e20);
    const value read = kv::json::interpret(v.to_json(true, 0, "%f"));
    ASSERT_EQ(read.tag, type::array);
    ASSERT_EQ(read.elements.size(), 3u);
    EXPECT_EQ(read.elements[0].floating, 0.123457);
    EXPECT_EQ(read.elements[1].floating, -2.0);
    EXPECT_EQ(read.elements[2].floating, 1e20);
}

TEST(JsonRoundTrip, KeysAndStringsWithSpecialCharactersReadBack) {
    // Keys are escaped like strings; an empty key first in an object stays a key.
    value v = object();
    // Each key doubles as its own value, so the quoting of keys and of strings is exercised
    // together.
    for (const char* key : {"", "a\"b", "back\\slash", "a}b", "[x]", "colon:\"", "tab\tand blank", "'"})
        kv::json::make_object(v, key, key);
    for (bool pretty : {true, false}) {
        const std::string text = v.to_json(pretty, 0, "%f");
        EXPECT_EQ(kv::json::interpret(text), v) << text;
    }
}

TEST(JsonWriter, ExactText) {
    value point = object();
    kv::json::make_object(point, "r", 7, "on", true);
    value inner = object();
    kv::json::make_object(inner, "k", -3);
    value outer = object();
    kv::json::make_object(outer, "nested", inner, "list", value(type::array));
    outer.find_member("list")->value.elements.push_back(point);
    value two = array();
    two.elements.push_back(point);
    two.elements.push_back(point);

    struct row {
        value v;
        bool pretty;
        int indent;
        std::string text;
    };
    // The rows pin the writer's output character by character. An empty object spans two lines
    // while an empty array does not. An object value goes on the line after its key. An indent of
    // 2 prefixes 8 spaces and a leading newline.
    const row rows[] = {
        {object(), true, 0, "{\n}"},
        {array(), true, 0, "[]"},
        {value(), true, 0, "null"},
        {value(false), true, 0, "false"},
        {value(std::numeric_limits<std::int64_t>::min()), true, 0, "-9223372036854775808"},
        {value(std::numeric_limits<std::int64_t>::max()), true, 0, "9223372036854775807"},
        {value(all_escapes), true, 0, "\"\\\\ \\' \\\" \\n \\r \\v \\b \\f \t end\""},
        {two, true, 0, "[{\n    \"r\": 7,\n    \"on\": true\n}, {\n    \"r\": 7,\n    \"on\": true\n}]"},
        {outer, true, 0,
         "{\n    \"nested\": \n    {\n        \"k\": -3\n    },\n    \"list\": [\n    {\n        \"r\": 7,\n"
         "        \"on\": true\n    }]\n}"},
        {two, false, 0, "[{\"r\":7,\"on\":true},{\"r\":7,\"on\":true}]"},
        {outer, false, 0, "{\"nested\":{\"k\":-3    },\"list\":[{\"r\":7,\"on\":true    }]}"},
        {object(), true, 2, "\n        {\n        }"},
    };
    for (const row& r : rows) EXPECT_EQ(r.v.to_json(r.pretty, r.indent, "%f"), r.text);
}

TEST(JsonWriter, FloatFormats) {
    struct row {
        double number;
        const char* format;
        std::string text;
    };
    const row rows[] = {
        {0.5, "%f", "0.500000"},    {-0.0, "%f", "-0.000000"},
        {-1.25, "%f", "-1.250000"}, {1e20, "%f", "100000000000000000000.000000"},
        {0.5, "%.2f", "0.50"},      {1234.5, "%e", "1.234500e+03"},
    };
    // The format applies to a float written at the top level, so %.2f gives 0.50 and %e gives
    // 1.234500e+03.
    for (const row& r : rows) EXPECT_EQ(value(r.number).to_json(true, 0, r.format), r.text) << r.format;
    // The format holds for the top value only.
    value v = array();
    kv::json::append_values(v, 0.5);
    // Nested floats fall back to %f whatever format is passed.
    EXPECT_EQ(v.to_json(true, 0, "%.2f"), "[0.500000]");
    // The longest fixed-notation double is written whole and reads back.
    const double largest = std::numeric_limits<double>::max();
    const std::string text = value(largest).to_json(true, 0, "%f");
    // The largest double has 309 digits before the point, and %f adds the 7 characters of
    // ".000000".
    EXPECT_EQ(text.size(), 309u + 7u);
    EXPECT_EQ(kv::json::interpret(text).floating, largest);
}

// The words outside double-quoted strings: what a standard JSON parser
// would meet as literals.
std::vector<std::string> words_outside_strings(const std::string& text) {
    // Letter runs outside quotes are collected as words. For example, [true, 1e5, "inf"] yields
    // only "true", because the lone e is an exponent and inf is quoted.
    std::vector<std::string> words;
    std::string word;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += c;
            continue;
        }
        // A lone e is a number's exponent.
        if (!word.empty() && word != "e" && word != "E") words.push_back(word);
        word.clear();
        if (c == '"') in_string = true;
    }
    // A word that runs up to the end of the text is flushed here.
    if (!word.empty() && word != "e" && word != "E") words.push_back(word);
    return words;
}

TEST(JsonWriter, NonFiniteNumbersAreWrittenAsNull) {
    // Reading through volatile forces the division to happen at run time.
    volatile double zero = 0.0;
    const double nan = zero / zero;  // this processor's NaN, which printf writes as "-nan"
    const double inf = std::numeric_limits<double>::infinity();
    value tree = object();
    value list = array();
    kv::json::append_values(list, nan, 1.5, inf, -inf, 2.0f);
    // The key and the string value contain the words nan and inf inside quotes; they must survive
    // unchanged, and the word scan passes over them.
    kv::json::make_object(tree, "hue", nan, "list", std::move(list), "name \"nan, inf\"", "inf, -nan", "steps", 345,
                          "deep", array());
    // Pushing the tree into its own deep array puts the non-finite numbers at a second depth too.
    tree.members.back().value.elements.push_back(tree);  // a copy one level down

    value expected_list = array();
    expected_list.elements = {value(), value(1.5), value(), value(), value(2.0)};
    value expected = object();
    kv::json::make_object(expected, "hue", value(), "list", expected_list, "name \"nan, inf\"", "inf, -nan", "steps",
                          345, "deep", array());
    // The expected tree mirrors this copy, with every non-finite number turned into null and 2.0f
    // into the double 2.0.
    expected.members.back().value.elements.push_back(expected);

    for (bool pretty : {true, false})
        for (const char* format : {"%f", "%g", "%.2f"}) {
            const std::string text = tree.to_json(pretty, 0, format);
            for (const std::string& word : words_outside_strings(text))
                EXPECT_TRUE(word == "null" || word == "true" || word == "false") << word << " in " << text;
            EXPECT_EQ(kv::json::interpret(text), expected) << text;
        }
    // At the top, with any format.
    for (double number : {nan, -nan, inf, -inf})
        for (const char* format : {"%f", "%g", "%e", "%.3f"}) EXPECT_EQ(value(number).to_json(true, 0, format), "null");
}

TEST(JsonReader, Values) {
    const auto integer = [](std::int64_t n) { return value(n); };
    value object_a = object();
    kv::json::make_object(object_a, "a", 1);
    value twice = object();
    kv::json::make_object(twice, "a", 1, "a", 2);
    value brackets = array();
    brackets.elements.push_back(value("x]y"));
    brackets.elements.push_back(value("{"));
    brackets.elements.push_back(integer(2));
    value name_with_braces = object();
    kv::json::make_object(name_with_braces, "a}b", "[x]");
    value pair = array();
    pair.elements.push_back(integer(1));
    pair.elements.push_back(integer(2));

    struct row {
        std::string text;
        value expected;
    };
    // Integers stop before an exponent, so 1e5 is 1, while a number with a point is converted
    // whole. Integer overflow clamps to the int64 limits. A key without a colon ends the object,
    // keeping what was read so far. An object with no closing brace comes back empty.
    const row rows[] = {
        {"12", integer(12)},
        {"-3.5", value(-3.5)},
        {".5", value()},  // not a number start
        {"1e5", integer(1)},
        {"1.5e5", value(150000.0)},  // the conversion sees the exponent
        {"2147483648", integer(2147483648LL)},
        {"9223372036854775807", integer(std::numeric_limits<std::int64_t>::max())},
        {"99999999999999999999", integer(std::numeric_limits<std::int64_t>::max())},
        {"-99999999999999999999", integer(std::numeric_limits<std::int64_t>::min())},
        {"1.5e999", value(HUGE_VAL)},
        {"-1.5e999", value(-HUGE_VAL)},
        {"1.5e-999", value(0.0)},
        {"1-2", integer(1)},
        {"+1", value()},
        {"true", value(true)},
        {"false", value(false)},
        {"tru", value()},
        {"fals", value()},
        {"nul", value()},
        {"null", value()},
        {"", value()},
        {" \t\r\n ", value()},
        {"\"a b\tc\"", value("a b\tc")},
        {"\"a\\tb\\q\"", value("a\\tb\\q")},  // unknown escapes stay as two characters
        {"\"unterminated", value("unterminated")},
        {"\"ends in backslash\\", value("ends in backslash\\")},
        {" [ 1 ,\n\t2 ] trailing", pair},
        {"[1,2", pair},
        {"{\"a\":1}", object_a},
        {"{\"a\":1,\"b\"2,\"c\":3}", object_a},  // a key without colon ends the object
        {"{\"a\":1,\"b\"}", object_a},
        {"{\"a\":1,\"b\"", object()},  // no closing brace: nothing is read
        {"{\"a\":1", object()},        // no closing brace at all
        {"{\"a\":1,\"a\":2}", twice},
        {"[\"x]y\", \"{\", 2]", brackets},
        {"{\"a}b\": \"[x]\"}", name_with_braces},
    };
    for (const row& r : rows) EXPECT_EQ(kv::json::interpret(r.text), r.expected) << r.text;
}

// Older files may hold printf's words for non-finite numbers: each reads as
// null, and every value around it survives.
TEST(JsonReader, UnknownWordsCostNoNeighbours) {
    const auto integer = [](std::int64_t n) { return value(n); };
    // array_of moves the given elements into a fresh array, which keeps the expected rows short.
    const auto array_of = [](std::vector<value> elements) {
        value v = array();
        v.elements = std::move(elements);
        return v;
    };
    value abc = object();
    kv::json::make_object(abc, "a", value(), "b", 345, "c", "x");
    value warm = object();
    kv::json::make_object(warm, "hue", value(), "steps", 345, "name", "warm");
    value nested = object();
    kv::json::make_object(nested, "outer", array_of({integer(1), array_of({value(), integer(2)}), integer(3)}), "after",
                          true);
    value after_string = object();
    kv::json::make_object(after_string, "s", "a,b}c", "n", value(), "m", 4);
    struct row {
        std::string text;
        value expected;
    };
    // An unknown word reads as null and the reader resumes at the next separator outside quotes,
    // so the values after it keep their places.
    const row rows[] = {
        {"[nan,12]", array_of({value(), integer(12)})},
        {"[-nan,12]", array_of({value(), integer(12)})},
        {"[inf,-inf,3]", array_of({value(), value(), integer(3)})},
        {"{\"a\":-nan,\"b\":345,\"c\":\"x\"}", abc},
        {"{\"hue\":-nan,\"steps\":345,\"name\":\"warm\"}", warm},
        {"[1,2,nan]", array_of({integer(1), integer(2), value()})},
        {"[1,2,-inf", array_of({integer(1), integer(2), value()})},
        {"{\"outer\":[1,[nan,2],3],\"after\":true}", nested},
        {"{\"s\":\"a,b}c\",\"n\":-nan,\"m\":4}", after_string},
        {"[nan\"x,]\"y,5]", array_of({value(), integer(5)})},  // quotes inside the word are passed over whole
        {"-nan", value()},
        {"inf", value()},
    };
    for (const row& r : rows) EXPECT_EQ(kv::json::interpret(r.text), r.expected) << r.text;
}

TEST(JsonReader, PositionsAfterEachKind) {
    struct row {
        std::string text;
        unsigned long start;
        type kind;
        unsigned long end;
    };
    // A floating number ends the position after 1.5, at 3. An unknown word stops at its separator.
    // Where no separator comes first, as at the end of the text, the position moves on by four, as
    // in the "x" row from 1 to 5. Containers end one past their closing character, or one past the
    // end when it is missing.
    const row rows[] = {
        {"12,", 0, type::integer, 2},
        {"1.5e5]", 0, type::floating, 3},
        {"+1", 0, type::null, 2},
        {"tru", 0, type::null, 3},
        {"true,", 0, type::boolean, 4},
        {"false", 0, type::boolean, 5},
        // An unknown word up to the next separator outside quotes; nothing
        // before the separator moves on by four.
        {"nan,1", 0, type::null, 3},
        {"-inf]", 0, type::null, 4},
        {"x\"a,}\"y}", 0, type::null, 7},
        {",1]", 0, type::null, 4},
        {"\"a\\\"b\",", 0, type::string, 6},
        {"\"abc", 0, type::string, 4},
        {"[1,[2]],", 0, type::array, 7},
        {"{\"a\":{}},", 0, type::object, 8},
        {"[1", 0, type::array, 3},
        {"x", 1, type::null, 5},
        {"", 0, type::null, 4},
    };
    for (const row& r : rows) {
        // Reading from the exact buffer lets the sanitizer catch a read past the text's length.
        const exact_text text(r.text);
        unsigned long position = r.start;
        const value v = kv::json::interpret_value(text.view(), position);
        EXPECT_EQ(v.tag, r.kind) << r.text;
        EXPECT_EQ(position, r.end) << r.text;
    }
}

TEST(JsonReader, KindFunctionsCalledDirectly) {
    struct classify_row {
        std::string text;
        type kind;
    };
    // get_type passes over a leading blank but not a tab, and a lone minus counts as an integer.
    for (const classify_row& r : std::vector<classify_row>{{"", type::null},
                                                           {" \r\n", type::null},
                                                           {" 12", type::integer},
                                                           {"\t12", type::null},
                                                           {"-", type::integer},
                                                           {"\"", type::string},
                                                           {"[", type::array},
                                                           {"{", type::object},
                                                           {"true", type::boolean},
                                                           {"false", type::boolean},
                                                           {"fals", type::null},
                                                           {"nonsense", type::null}})
        EXPECT_EQ(kv::json::get_type(r.text), r.kind) << r.text;

    struct boolean_row {
        std::string text;
        bool expected;
        unsigned long end;
    };
    // interpret_boolean looks only at the first character: a t gives true and moves 4, and
    // anything else gives false and moves 5, even on empty text.
    for (const boolean_row& r : std::vector<boolean_row>{{"true", true, 4},
                                                         {"tr", true, 4},
                                                         {"t", true, 4},
                                                         {"tx", false, 5},
                                                         {"false", false, 5},
                                                         {"", false, 5}}) {
        const exact_text text(r.text);
        unsigned long position = 0;
        EXPECT_EQ(kv::json::interpret_boolean(text.view(), position), value(r.expected)) << r.text;
        EXPECT_EQ(position, r.end) << r.text;
    }

    // Containers end at the given closing index, or at the last character.
    const exact_text list("[1,2,3]");
    unsigned long position = 0;
    // In "[1,2,3]" index 4 is the comma after 2, so only 1 and 2 are read and the position lands
    // one past it, at 5.
    value cut = kv::json::interpret_array(list.view(), position, 4);
    EXPECT_EQ(cut.elements.size(), 2u);
    EXPECT_EQ(position, 5u);
    position = 0;
    // Without a closing index the array runs to the last character, index 6, and the position ends
    // at 7.
    EXPECT_EQ(kv::json::interpret_array(list.view(), position).elements.size(), 3u);
    EXPECT_EQ(position, 7u);

    const exact_text members("{\"a\":1,\"b\":true}");
    position = 0;
    const value read = kv::json::interpret_object(members.view(), position);
    ASSERT_EQ(read.members.size(), 2u);
    EXPECT_EQ(read.members[1].key, "b");
    // A complete object leaves the position exactly at the text's length.
    EXPECT_EQ(position, members.length);
}

TEST(JsonReader, WhitespaceOutsideQuotesOnly) {
    // Blanks inside double or single quotes are kept, and an escaped double quote does not end a
    // quoted run.
    EXPECT_EQ(kv::json::remove_whitespace(" { \"a b\" :\t'c d' ,\r\n \"e\\\" f\" } "), "{\"a b\":'c d',\"e\\\" f\"}");
    // A backslash outside quotes keeps the character after it.
    EXPECT_EQ(kv::json::remove_whitespace("a\\ b c"), "a\\ bc");
}

// Text that is not JSON still gives a value: nothing crashes, hangs or reads
// past the end, and what comes out writes and reads back as itself.
TEST(JsonReader, HostileInputs) {
    std::vector<std::string> inputs = {
        "\"",
        "\\",
        "\"\\",
        "\"\\\"",
        "{",
        "}",
        "[",
        "]",
        "{\"",
        "{\"a",
        "{\"a\"",
        "{\"a\":",
        "{\"a\":\"",
        "[\"",
        "{:}",
        "{\"\":}",
        "{\"a\"1}",
        "[,,,]",
        "[}",
        "{]",
        "[[]",
        "{{}",
        "}{",
        "][",
        "-",
        "--1",
        "-.",
        "+",
        "1.2.3",
        "0x1p3",
        "-nan",
        "inf",
        "'",
        "'[",
        "\"[\"]",
        "[\"]\"",
        "{\"}\":\"{\"}",
        "tru",
        "fals",
        "nul",
        "nullnull",
        "[nul\"[1,2]\"]",
        "[tru\"{\"a\":[\"]",
        std::string("\0[\0\"\0", 5),
        "\"\\u0041\"",
        "\xff\xfe{\"a\":1}",
        "[1e999999999999999999999, -1e-999999999999999999999, 1.e5, .e5]",
    };
    // Every cut of a full preset text.
    const std::string full = preset().to_json(true, 0, "%f");
    // Every prefix of a full preset text is added, from empty to whole, so that each possible cut
    // point is read.
    for (std::size_t n = 0; n <= full.size(); ++n) inputs.push_back(full.substr(0, n));
    // Deep nesting of every kind, matched and not.
    inputs.push_back(std::string(100000, '['));
    inputs.push_back(std::string(100000, '{'));
    std::string keys;
    for (int i = 0; i < 20000; ++i) keys += "{\"k\":";
    inputs.push_back(keys);
    inputs.push_back(std::string(50000, '[') + std::string(50000, ']'));

    for (const std::string& input : inputs) {
        const value v = kv::json::interpret(input);
        const std::string written = v.to_json(false, 0, "%f");
        // Whatever comes out must write and read back as itself.
        EXPECT_EQ(kv::json::interpret(written), v) << input.substr(0, 80);
        // The same text read in place, from every start, without the whitespace step.
        if (input.size() > 300) continue;
        const exact_text text(input);
        for (unsigned long start = 0; start <= input.size(); ++start) {
            unsigned long position = start;
            kv::json::interpret_value(text.view(), position);
            // interpret_value always advances, even at or past the end, so a caller's reading loop
            // cannot stall.
            EXPECT_GT(position, start);
            position = start;
            kv::json::interpret_string(text.view(), position);
            position = start;
            kv::json::interpret_number(text.view(), position);
            position = start;
            kv::json::interpret_array(text.view(), position);
            position = start;
            kv::json::interpret_object(text.view(), position);
        }
    }
}

int nesting(const value& v) {
    int levels = 0;
    // Depth is counted along first elements while they are non-empty arrays; for example [[1]]
    // gives 2.
    for (const value* at = &v; at->tag == type::array && !at->elements.empty(); at = &at->elements.front()) ++levels;
    return levels;
}

TEST(JsonReader, NestingIsBounded) {
    const int limit = kv::json::max_nesting_depth;
    const auto nested = [](int levels) { return std::string(levels, '[') + "1" + std::string(levels, ']'); };
    // Up to the limit everything is read; one level more and the innermost array reads as null.
    const value at_limit = kv::json::interpret(nested(limit));
    EXPECT_EQ(nesting(at_limit), limit);
    EXPECT_EQ(kv::json::interpret(at_limit.to_json(true, 0, "%f")), at_limit);
    // One more level turns the innermost array into null, while the levels above it are still
    // read.
    const value beyond = kv::json::interpret(nested(limit + 1) + ",7");
    EXPECT_EQ(nesting(beyond), limit);
    const value* innermost = &beyond;
    while (innermost->tag == type::array && !innermost->elements.empty()) innermost = &innermost->elements.front();
    EXPECT_EQ(innermost->tag, type::null);
    // The text after a skipped container is still read.
    const value after = kv::json::interpret("[" + nested(limit) + ",7]");
    ASSERT_EQ(after.elements.size(), 2u);
    EXPECT_EQ(after.elements[1], value(7));
}

// Numbers never go through the process locale: under a decimal comma the
// text is the same and reads back, and the locale stays as it was.
TEST(JsonLocale, DecimalCommaLocaleChangesNothing) {
    // The current locale is saved before switching, so the restore object can put it back.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // The destructor restores the locale on every exit from the test, including a failed ASSERT.
    struct restore {
        std::string locale;
        ~restore() { std::setlocale(LC_ALL, locale.c_str()); }
    } restore_locale{before};
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const std::string german = std::setlocale(LC_NUMERIC, nullptr);

    value v = preset();
    value numbers = array();
    kv::json::append_values(numbers, 0.5, -1234.25, 1e-7);
    v.elements.push_back(numbers);
    const std::string text = v.to_json(true, 0, "%f");
    // Numbers are written with a point even though the locale's decimal point is a comma.
    EXPECT_NE(text.find("[0.500000, -1234.250000, 0.000000]"), std::string::npos);
    // Every comma must be followed by a newline or a blank, which marks it as a separator and not
    // a decimal comma.
    for (std::size_t at = text.find(','); at != std::string::npos; at = text.find(',', at + 1))
        EXPECT_TRUE(text[at + 1] == '\n' || text[at + 1] == ' ') << "decimal comma at " << at;
    value expected = v;
    // 1e-7 written with %f becomes 0.000000, so it reads back as 0.0.
    expected.elements.back().elements[2] = value(0.0);
    EXPECT_EQ(kv::json::interpret(text), expected);
    EXPECT_EQ(value(0.5).to_json(true, 0, "%.2f"), "0.50");
    // A comma ends a number, so -3,5 reads as the integer -3.
    EXPECT_EQ(kv::json::interpret("-3,5"), value(-3));
    EXPECT_EQ(kv::json::interpret("-3.5"), value(-3.5));

    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), german);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

TEST(JsonValue, RemoveMembers) {
    value v = object();
    kv::json::make_object(v, "a", 1, "b", 2, "a", 3, "A", 4, "a", 5, "c", 6);
    // Only exact-case matches are removed, and the count of removed members is returned; a second
    // call removes nothing.
    EXPECT_EQ(v.remove_members("a"), 3u);
    value expected = object();
    kv::json::make_object(expected, "b", 2, "A", 4, "c", 6);
    EXPECT_EQ(v, expected);
    EXPECT_EQ(v.remove_members("a"), 0u);
    EXPECT_EQ(v, expected);
    // Object operations on another kind are a caller's fault, caught by the toolkit's check.
    value not_an_object = array();
    // Each object operation on a non-object throws a std::string.
    EXPECT_THROW(not_an_object.remove_members("a"), std::string);
    EXPECT_THROW(not_an_object.find_member("a"), std::string);
    EXPECT_THROW(not_an_object.add_member("a", value(1)), std::string);
}

TEST(JsonValue, FindMemberGivesTheFirst) {
    value v = kv::json::interpret("{\"x\":1,\"y\":2,\"y\":3}");
    ASSERT_EQ(v.tag, type::object);
    // With duplicate keys the first match is returned, end() means no match, and the returned
    // iterator allows writing in place.
    EXPECT_EQ(v.find_member("y")->value, value(2));
    EXPECT_EQ(v.find_member("z"), v.members.end());
    v.find_member("x")->value = value("changed");
    EXPECT_EQ(v.members[0].value, value("changed"));
}

TEST(JsonValue, Equality) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    value ab = object();
    kv::json::make_object(ab, "a", 1, "b", 2);
    value ba = object();
    kv::json::make_object(ba, "b", 2, "a", 1);
    value a = object();
    kv::json::make_object(a, "a", 1);
    struct row {
        value left, right;
        bool equal;
    };
    // An integer never equals a float or a bool. NaN is unequal to itself while 0.0 equals -0.0.
    // Strings compare past embedded nulls. Member order matters, as do array lengths.
    const row rows[] = {
        {value(), value(), true},
        {value(1), value(1.0), false},
        {value(1), value(true), false},
        {value(nan), value(nan), false},
        {value(0.0), value(-0.0), true},
        {value(std::string("a\0b", 3)), value(std::string("a\0c", 3)), false},
        {ab, ab, true},
        {ab, ba, false},
        {ab, a, false},
        {object(), array(), false},
        {kv::json::interpret("[1,[2]]"), kv::json::interpret("[1,[2]]"), true},
        {kv::json::interpret("[1,[2]]"), kv::json::interpret("[1,[3]]"), false},
        {kv::json::interpret("[1]"), kv::json::interpret("[1,1]"), false},
    };
    for (const row& r : rows) {
        EXPECT_EQ(r.left == r.right, r.equal)
            << r.left.to_json(false, 0, "%f") << " " << r.right.to_json(false, 0, "%f");
        EXPECT_EQ(r.left != r.right, !r.equal);
    }
}

TEST(JsonValue, ConstructionCopyAndMove) {
    // Every integral type, signed or unsigned, is widened to int64; a null char pointer becomes an
    // empty string.
    EXPECT_EQ(value(static_cast<unsigned int>(0xFFFFFFFFu)).integer, 4294967295LL);
    EXPECT_EQ(value(static_cast<signed char>(-1)).integer, -1);
    EXPECT_EQ(value(static_cast<unsigned short>(65535)).integer, 65535);
    EXPECT_EQ(value(2.5f).tag, type::floating);
    EXPECT_EQ(value(static_cast<const char*>(nullptr)), value(""));

    const value original = preset();
    value copy = original;
    // Emptying a nested object in the copy must leave the original untouched, which shows the copy
    // is deep.
    copy.elements[2].find_member("nested")->value.members.clear();
    EXPECT_NE(copy, original);
    EXPECT_EQ(original, preset());

    // A value moved from keeps its kind with an empty payload.
    value moved_to = std::move(copy);
    EXPECT_EQ(copy.tag, type::array);
    EXPECT_TRUE(copy.elements.empty());
    value text("some text");
    value text_to(std::move(text));
    EXPECT_EQ(text.tag, type::string);
    EXPECT_TRUE(text.string.empty());

    // Assigning a part of a value to the value itself.
    value tree = preset();
    // Assigning a part of a value to the value itself must leave a correct tree, whether the part
    // is copied, moved or is the value itself.
    tree = tree.elements[2];
    EXPECT_EQ(tree, preset().elements[2]);
    tree = std::move(tree.members[1].value);
    EXPECT_EQ(tree, preset().elements[2].find_member("nested")->value);
    value& self = tree;
    tree = self;
    EXPECT_EQ(tree, preset().elements[2].find_member("nested")->value);
}

TEST(JsonValue, BuildingHelpers) {
    value header = object();
    kv::json::make_object(header, "name", std::string("look"), "edge_length", 17, "chroma_x8", true, "falloff",
                          static_cast<unsigned char>(3));
    value cell = array();
    kv::json::append_values(cell, 0.0f, 0.5f, 1.0f, 1.0f);
    // make_member takes the array by move; cell keeps its array tag afterwards.
    header.members.push_back(kv::json::make_member("values", std::move(cell)));
    EXPECT_EQ(cell.tag, type::array);
    EXPECT_EQ(header.to_json(true, 0, "%f"),
              "{\n    \"name\": \"look\",\n    \"edge_length\": 17,\n    \"chroma_x8\": true,\n    \"falloff\": 3,\n"
              "    \"values\": [0.000000, 0.500000, 1.000000, 1.000000]\n}");

    const kv::json::member copied = kv::json::copy_member(header.members.back());
    EXPECT_EQ(copied.key, "values");
    EXPECT_EQ(copied.value, header.members.back().value);
    const auto& values = header.members.back().value.elements;
    // copy_values copies the half-open range [1, 3), which here is 0.5 and 1.0.
    const std::vector<value> middle = kv::json::copy_values(values.begin() + 1, values.begin() + 3);
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(middle[0], value(0.5));
    EXPECT_EQ(middle[1], value(1.0));
}

}  // namespace
