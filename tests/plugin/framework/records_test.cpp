// Name ids, the parameter value record, images and bilingual texts.

#include "kv1_test_support.h"
#include "kv_source/kv1_types.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The empty name runs no rounds, so its hash is the starting value itself; the other rows pin
// fixed results for a longer name and a single character.
TEST(Kv1Uid, FnvHashesOfNames) {
    struct row {
        const char* name;
        uint32_t expected;
    };
    const row rows[] = {
        {"", 0x811c9dc5u}, {"invalid_id", 0x6F12B008u}, {"a", 0xe40c292cu},  // one round: (basis ^ 'a') * prime
    };
    for (const auto& r : rows) EXPECT_EQ(kv1::uid(std::string(r.name)).value, r.expected) << '"' << r.name << '"';
    // Hashing is case-sensitive: names that differ only in the case of one letter give different
    // ids.
    EXPECT_NE(kv1::uid(std::string("Radius 0")), kv1::uid(std::string("radius 0")));
    EXPECT_EQ(kv1::invalid_uid, kv1::uid(std::string("invalid_id")));
}

TEST(Kv1Uid, QueryInterfaceAnswersOnlyTheClassesOwnId) {
    kv1_test::fixture_component f;
    // The out value is seeded with a nonzero pointer, so the checks show that query_interface
    // writes it both on success, as the object itself, and on failure, as nullptr.
    kv1::iobject* out = reinterpret_cast<kv1::iobject*>(0x1);
    EXPECT_TRUE(f.component->query_interface("ccomponent_v1", &out));
    EXPECT_EQ(out, static_cast<kv1::iobject*>(f.component.get()));
    out = reinterpret_cast<kv1::iobject*>(0x1);
    EXPECT_FALSE(f.component->query_interface("cview_v1", &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(f.host->query_interface("chost_v1", &out));
    EXPECT_TRUE(f.view->query_interface("cview_v1", &out));
    EXPECT_TRUE(f.component->get_parameter(0)->query_interface("cparameter_v1", &out));
    EXPECT_FALSE(f.component->get_parameter(0)->query_interface("ccomponent_v1", &out));
}

TEST(Kv1ParamValue, BooleanTrueBytes) {
    kv1::cparameter_boolean_v1 p({}, "b", true);
    const kv1::param_value v = p.get_param_value();
    // The record is read as raw bytes, so these checks pin its 44-byte layout: the type in the
    // first four bytes, the current value at offset 4, the default at offset 20, and every other
    // byte zero.
    uint8_t bytes[44];
    std::memcpy(bytes, &v, sizeof(bytes));
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(bytes[4], 1);
    for (int k = 5; k < 20; ++k) EXPECT_EQ(bytes[k], 0) << k;
    EXPECT_EQ(bytes[20], 1);  // the default slot
    for (int k = 21; k < 44; ++k) EXPECT_EQ(bytes[k], 0) << k;
}

TEST(Kv1ParamValue, FreshRecordIsUnsetAndZero) {
    const kv1::param_value v;
    EXPECT_EQ(v.type, kv1::param_unset);
    uint8_t bytes[44];
    std::memcpy(bytes, &v, sizeof(bytes));
    // The check starts at byte 4 because the first four bytes hold the type, which is checked
    // above; a default-built record must leave every value byte zeroed.
    for (int k = 4; k < 44; ++k) EXPECT_EQ(bytes[k], 0) << k;
}

TEST(Kv1TranslateText, Cases) {
    struct row {
        uint32_t language;
        const char* text;
        const char* expected;
    };
    // Language 0 picks en and 1 picks de, and an unknown number such as 7 falls back to en.
    // Two-letter tags of other languages and uppercase tags are dropped. Other brace runs and
    // unclosed tags stay verbatim. Content runs to the matching closing brace, nested pairs
    // included, so {en:a{de:b}c} yields a{de:b}c for English and nothing for German. An empty en
    // part gives an empty result rather than a fallback.
    const row rows[] = {
        {0, "{en:Hello}{de:Hallo}", "Hello"},
        {1, "{en:Hello}{de:Hallo}", "Hallo"},
        {7, "{en:Hello}{de:Hallo}", "Hello"},
        {1, "A {en:x}{de:y} B", "A y B"},
        {0, "{fr:Bonjour}X", "X"},
        {0, "{abc:d}", "{abc:d}"},
        {0, "{x}", "{x}"},
        {0, "{EN:x}", ""},
        {1, "{EN:x}", ""},
        {0, "{en:a {b} c}", "a {b} c"},
        {0, "{en:a{de:b}c}", "a{de:b}c"},
        {1, "{en:a{de:b}c}", ""},
        {0, "x {en:abc", "x {en:abc"},
        {0, "{en:}{de:z}", ""},
        {0, "", ""},
        {0, "plain }{ text", "plain }{ text"},
        {0, "{en:a}}", "a}"},
        {0, "{e", "{e"},
        {0, "{en:", "{en:"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(kv1::translate_text(r.language, r.text), r.expected) << r.language << " '" << r.text << "'";
    const std::string text = "{en:x}{de:y}";
    // The input string must be left unchanged by the call.
    kv1::translate_text(1, text);
    EXPECT_EQ(text, "{en:x}{de:y}");
}

TEST(Kv1Image, BorrowedBufferIsLeftAlone) {
    uint8_t canary[16];
    std::memset(canary, 0xA5, sizeof(canary));
    {
        auto picture = std::make_shared<kv1::image>();
        // The buffer lives on the stack and owns_data is false, so destroying the image must leave
        // the canary bytes untouched.
        picture->data = canary;
        picture->width = 2;
        picture->height = 2;
        picture->row_bytes = 8;
        picture->format = 0;
        picture->owns_data = false;
        kv1::event e;
        e.source_image = picture;  // a weak reference keeps nothing alive
        // Dropping the only strong reference destroys the image here, inside the scope, before the
        // canary is checked.
        picture.reset();
        EXPECT_TRUE(e.source_image.expired());
    }
    for (uint8_t b : canary) EXPECT_EQ(b, 0xA5);
}

TEST(Kv1Image, OwnedBufferIsFreedWithTheImage) {
    // Under the sanitizer build a missing delete[] shows as a leak.
    auto picture = std::make_shared<kv1::image>();
    // The buffer is allocated with new[] because an image that owns its data releases it when
    // destroyed; the test has no assertion of its own.
    picture->data = new uint8_t[64];
    picture->format = 3;
    picture->owns_data = true;
}

TEST(Kv1ArgbFloat, ChannelArithmetic) {
    const kv1::argb_float a{1.0f, 0.5f, 0.25f, 0.0f};
    const kv1::argb_float b{0.5f, 0.25f, 0.25f, 1.0f};
    // Per channel, a - b = (0.5, 0.25, 0, -1); doubling it and adding b gives (1.5, 0.75, 0.25,
    // -1), and results are not clamped to 0..1.
    const kv1::argb_float s = (a - b) * 2.0f + b;
    EXPECT_FLOAT_EQ(s.alpha, 1.5f);
    EXPECT_FLOAT_EQ(s.red, 0.75f);
    EXPECT_FLOAT_EQ(s.green, 0.25f);
    EXPECT_FLOAT_EQ(s.blue, -1.0f);
}

TEST(Kv1HostKinds, DisplayNames) {
    EXPECT_STREQ(kv1::host_kind_name(0), "Standalone");
    EXPECT_STREQ(kv1::host_kind_name(1), "After Effects");
    EXPECT_STREQ(kv1::host_kind_name(2), "Premiere");
    EXPECT_STREQ(kv1::host_kind_name(3), "FCP");
    // A kind past the last name, here 4, gives nullptr rather than a string.
    EXPECT_EQ(kv1::host_kind_name(4), nullptr);
}

}  // namespace
