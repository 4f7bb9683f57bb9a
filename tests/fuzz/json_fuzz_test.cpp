// Random and mutated texts through the JSON reader, and random value trees
// through the writer and back. Fixed seeds, so a failure repeats; inputs that
// once broke the reader belong in the hostile-input table of json_test.

#include "kv/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using kv::json::type;
using kv::json::value;

// Characters that steer the reader, so random text reaches its branches.
const char alphabet_characters[] = "{}[]\"'\\:,.-+0123456789eEtrufalsn \t\r\nxbvf/\0\x7f\xc3";
const std::string alphabet(alphabet_characters, sizeof alphabet_characters - 1);

class generator {
public:
    explicit generator(std::uint32_t seed) : random_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string random_text(int max_length) {
        std::string text;
        const int length = below(max_length + 1);
        for (int i = 0; i < length; ++i) text += alphabet[below(static_cast<int>(alphabet.size()))];
        return text;
    }

    std::string random_string() {
        std::string text;
        const int length = below(12);
        for (int i = 0; i < length; ++i)
            text += below(4) == 0 ? static_cast<char>(below(256)) : alphabet[below(static_cast<int>(alphabet.size()))];
        return text;
    }

    // Containers at the top and about half of the values below it, so the
    // trees have the width and depth of presets and more.
    value random_container(int depth) { return random_value(depth, 6 + below(6)); }

    value random_value(int depth) { return random_value(depth, below(depth > 0 ? 12 : 6)); }

    value random_value(int depth, int kind) {
        switch (kind) {
            case 0:
                return value();
            case 1:
                return value(static_cast<std::int64_t>(std::uniform_int_distribution<std::uint64_t>()(random_)));
            case 2:
                return value(below(2000) - 1000);
            case 3: {
                // A number that six decimals hold exactly, as the writer gives them.
                const double raw = std::uniform_real_distribution<double>(-1e7, 1e7)(random_) / (1 + below(1000));
                return kv::json::interpret(value(raw).to_json(true, 0, "%f"));
            }
            case 4:
                return value(below(2) == 1);
            case 5:
                return value(random_string());
            case 6:
            case 7:
            case 8: {
                value v(type::array);
                for (int n = below(6); n > 0; --n) v.elements.push_back(random_value(depth - 1));
                return v;
            }
            default: {
                value v(type::object);
                for (int n = below(6); n > 0; --n) v.add_member(random_string(), random_value(depth - 1));
                return v;
            }
        }
    }

    std::string mutate(std::string text) {
        static const char* const tokens[] = {"{",   "}", "[", "]", "\"", "\\",      ":",   ",",  "true", "fals",
                                             "nul", "-", "+", ".", "1e", "\"a}b\"", "[x]", "\t", " ",    "'"};
        for (int edits = 1 + below(4); edits > 0; --edits) {
            const std::size_t at = text.empty() ? 0 : static_cast<std::size_t>(below(static_cast<int>(text.size())));
            switch (below(6)) {
                case 0:
                    text.insert(at, tokens[below(static_cast<int>(std::size(tokens)))]);
                    break;
                case 1:
                    text.erase(at, static_cast<std::size_t>(1 + below(8)));
                    break;
                case 2:
                    if (!text.empty()) text[at] = alphabet[below(static_cast<int>(alphabet.size()))];
                    break;
                case 3:
                    text.resize(at);
                    break;
                case 4:
                    text.insert(at, text.substr(at / 2, static_cast<std::size_t>(below(40))));
                    break;
                default:
                    if (!text.empty()) text[at] = static_cast<char>(below(256));
                    break;
            }
        }
        return text;
    }

private:
    std::mt19937 random_;
};

// The reader in place on a buffer of exactly the text's length, from several
// starting points, so AddressSanitizer sees any read past the end.
void read_in_place(const std::string& text, generator& g) {
    std::unique_ptr<char[]> bytes(new char[text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    const kv::view<char> view(bytes.get(), text.size());
    const unsigned long length = text.size();
    for (unsigned long start : {0UL, length / 2, length > 0 ? length - 1 : 0UL, length,
                                static_cast<unsigned long>(g.below(static_cast<int>(length) + 1))}) {
        unsigned long position = start;
        kv::json::interpret_value(view, position);
        ASSERT_GT(position, start);
        position = start;
        kv::json::interpret_array(view, position);
        position = start;
        kv::json::interpret_object(view, position);
        position = start;
        kv::json::interpret_string(view, position);
        position = start;
        kv::json::interpret_number(view, position);
    }
}

// Whatever a text reads as, the writer's text of it reads back as the same
// value (after one round: floats settle on six decimals, an infinity on null).
void check_settles(const std::string& text) {
    const value first = kv::json::interpret(text);
    const value settled = kv::json::interpret(first.to_json(true, 0, "%f"));
    const std::string written = settled.to_json(true, 0, "%f");
    const value again = kv::json::interpret(written);
    ASSERT_EQ(again, settled) << written;
    ASSERT_EQ(again.to_json(true, 0, "%f"), written);
    ASSERT_EQ(kv::json::interpret(settled.to_json(false, 0, "%f")), settled);
}

// The whitespace step as four passes, one per character, as a reference
// for the single pass of the reader.
std::string whitespace_by_four_passes(std::string text) {
    for (char removed : {' ', '\n', '\r', '\t'}) {
        std::string out;
        char quote = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\\') {
                out += c;
                if (i + 1 < text.size()) out += text[++i];
                continue;
            }
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == removed) {
                continue;
            }
            out += c;
        }
        text = out;
    }
    return text;
}

TEST(JsonFuzz, RandomValuesReadBackEqual) {
    generator g(20240611);
    for (int i = 0; i < 3000; ++i) {
        const value original = g.random_container(4);
        const bool pretty = g.below(2) == 1;
        const std::string text = original.to_json(pretty, g.below(3), "%f");
        ASSERT_EQ(kv::json::interpret(text), original) << text;
    }
}

// Some numbers of the tree made infinite or NaN.
void spoil_numbers(value& v, generator& g) {
    static const double non_finite[] = {
        std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    if ((v.tag == type::floating || v.tag == type::integer || v.tag == type::null) && g.below(3) == 0) {
        v = value(non_finite[g.below(4)]);
    } else if (v.tag == type::array) {
        for (value& e : v.elements) spoil_numbers(e, g);
    } else if (v.tag == type::object) {
        for (kv::json::member& m : v.members) spoil_numbers(m.value, g);
    }
}

// The tree as the reader gives it back: every non-finite number null.
value finite_or_null(const value& v) {
    if (v.tag == type::floating && !std::isfinite(v.floating)) return value();
    value result = v;
    if (v.tag == type::array)
        for (value& e : result.elements) e = finite_or_null(e);
    if (v.tag == type::object)
        for (kv::json::member& m : result.members) m.value = finite_or_null(m.value);
    return result;
}

// The text as an older writer gave it: printf's words where a non-finite
// number stood. Each "null" outside strings becomes one of them (a real null
// reads as null either way).
std::string with_printf_words(const std::string& text, generator& g) {
    static const char* const words[] = {"nan", "-nan", "inf", "-inf", "null"};
    std::string out;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            out += c;
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') in_string = true;
        if (text.compare(i, 4, "null") == 0) {
            out += words[g.below(5)];
            i += 3;
            continue;
        }
        out += c;
    }
    return out;
}

// What the writer writes, the reader reads back: finite numbers equal, a
// non-finite one as null with its neighbours intact, also from the words of
// older files.
TEST(JsonFuzz, NonFiniteNumbersComeBackAsNull) {
    generator g(40);
    for (int i = 0; i < 3000; ++i) {
        value tree = g.random_container(4);
        spoil_numbers(tree, g);
        const value expected = finite_or_null(tree);
        const std::string text = tree.to_json(g.below(2) == 1, g.below(3), "%f");
        ASSERT_EQ(kv::json::interpret(text), expected) << text;
        const std::string old_text = with_printf_words(text, g);
        ASSERT_EQ(kv::json::interpret(old_text), expected) << old_text;
    }
}

// Inputs that once lost the values after a non-finite number.
TEST(JsonFuzz, FoundInputs) {
    value twelve(type::array);
    twelve.elements = {value(), value(12)};
    value warm(type::object);
    kv::json::make_object(warm, "hue", value(), "steps", 345, "name", "warm");
    EXPECT_EQ(kv::json::interpret("[nan,12]"), twelve);
    EXPECT_EQ(kv::json::interpret("{\"hue\":-nan,\"steps\":345,\"name\":\"warm\"}"), warm);
    check_settles("[nan,12]");
    check_settles("{\"hue\":-nan,\"steps\":345,\"name\":\"warm\"}");
}

TEST(JsonFuzz, MutatedTexts) {
    generator g(7);
    for (int i = 0; i < 3000; ++i) {
        const std::string seed = g.random_container(3).to_json(g.below(2) == 1, 0, "%f");
        const std::string text = g.mutate(seed);
        SCOPED_TRACE(text);
        check_settles(text);
        read_in_place(text, g);
        if (HasFatalFailure()) return;
    }
}

TEST(JsonFuzz, RandomTexts) {
    generator g(99);
    for (int i = 0; i < 3000; ++i) {
        const std::string text = g.random_text(60);
        SCOPED_TRACE(text);
        ASSERT_EQ(kv::json::remove_whitespace(text), whitespace_by_four_passes(text));
        check_settles(text);
        read_in_place(text, g);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
