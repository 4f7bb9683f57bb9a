// Parameters: accepted and rejected values, events, view updates, normalized
// values and text conversions.

#include "kv1_test_support.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

using kv1_test::fixture_component;

// A component of its own with one parameter of each type, so that bounds are
// the test's (continuous 0..100 default 50, integral 1..3 default 1).
class typed_component : public kv1_test::stub_component {
public:
    // Builds the four parameters against the component's weak self and lists them as continuous,
    // integral, boolean, colour, which is their index order.
    void init_component() override {
        std::weak_ptr<kv1::icomponent_v1> self = shared_from_this();
        continuous = std::make_shared<kv1::cparameter_continuous_v1>(self, "c", 0.0f, 100.0f, 50.0f);
        integral = std::make_shared<kv1::cparameter_integral_v1>(self, "i", 1, 3, 1);
        boolean = std::make_shared<kv1::cparameter_boolean_v1>(self, "b", false);
        colour = std::make_shared<kv1::cparameter_color_v1>(self, "k", kv1::param_argb{1, 0, 0, 0});
        parameters = {continuous, integral, boolean, colour};
    }
    std::shared_ptr<kv1::cparameter_continuous_v1> continuous;
    std::shared_ptr<kv1::cparameter_integral_v1> integral;
    std::shared_ptr<kv1::cparameter_boolean_v1> boolean;
    std::shared_ptr<kv1::cparameter_color_v1> colour;
};

struct typed_fixture {
    // Members initialise in order: the component first, then the host holding a weak pointer to
    // it.
    std::shared_ptr<typed_component> component = std::make_shared<typed_component>();
    std::shared_ptr<kv1_test::recording_host> host =
        std::make_shared<kv1_test::recording_host>(std::weak_ptr<kv1::icomponent_v1>(component));
    std::shared_ptr<kv1_test::recording_view> view;

    // Initialises, opens the created view and clears the initialisation events, so each test sees
    // only its own; the destructor terminates the component.
    typed_fixture() {
        component->initialize(host);
        view = std::static_pointer_cast<kv1_test::recording_view>(component->create_view());
        view->open_flag = true;
        host->events.clear();
    }
    ~typed_fixture() { component->terminate(); }
};

TEST(Kv1Parameter, SetParamValueTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct row {
        const char* what;
        float value;
        bool disable;
        bool accepted;     // an event is sent
        float stored;      // value afterwards
        bool view_called;  // the value really changed
    };
    // Out-of-range values are clamped and accepted, e.g. 150 stored as 100 with an event and a
    // view update. The default again sends its event but spares the view, since nothing changed. A
    // disabled parameter and NaN are refused: no event, and the value stays 50.
    const row rows[] = {
        {"clamped to max", 150.0f, false, true, 100.0f, true},
        {"clamped to min", -3.0f, false, true, 0.0f, true},
        {"repeated default", 50.0f, false, true, 50.0f, false},
        {"disabled", 70.0f, true, false, 50.0f, false},
        {"NaN", nan, false, false, 50.0f, false},
    };
    for (const auto& r : rows) {
        typed_fixture f;
        auto p = f.component->continuous;
        if (r.disable) p->set_enabled(false);
        f.host->events.clear();
        kv1::param_value v = p->get_param_value();
        v.value.f = r.value;
        p->set_param_value(v, true);
        EXPECT_EQ(p->get_value(), r.stored) << r.what;
        EXPECT_EQ(f.host->events.size(), r.accepted ? 1u : 0u) << r.what;
        if (r.accepted) {
            EXPECT_EQ(f.host->events[0].kind, kv1::event_value_from_host) << r.what;
            EXPECT_EQ(f.host->events[0].uid, kv1::uid(std::string("c"))) << r.what;
        }
        EXPECT_EQ(!f.view->shown.empty(), r.view_called) << r.what;
    }
}

TEST(Kv1Parameter, SameValueAgainSendsTheEventButSparesTheView) {
    typed_fixture f;
    auto p = f.component->continuous;
    // 150 is clamped to 100 and shown; setting 100 again sends a second kind 3 event but no second
    // view update.
    p->set_value(150.0f, false);
    p->set_value(100.0f, false);
    EXPECT_EQ(f.host->kinds(), (std::vector<uint32_t>{3, 3}));
    ASSERT_EQ(f.view->shown.size(), 1u);
    EXPECT_EQ(f.view->shown[0], std::make_pair(std::string("c"), false));
}

TEST(Kv1Parameter, RecordsOfAnotherTypeAreIgnored) {
    typed_fixture f;
    kv1::param_value other = f.component->boolean->get_param_value();
    other.value.b = 1;
    // A boolean record given to the continuous parameter is dropped without an event.
    f.component->continuous->set_param_value(other, false);
    EXPECT_EQ(f.component->continuous->get_value(), 50.0f);
    EXPECT_TRUE(f.host->events.empty());
}

// Colours are never clamped: a channel outside 0..1 (or NaN) refuses the
// whole colour, which leaves the old one, sends nothing and spares the view.
// The bounds themselves are colours.
TEST(Kv1Parameter, ColoursWithAChannelOutsideZeroToOneAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct row {
        kv1::param_argb set;
        bool accepted;
    };
    const row rows[] = {
        {{1.0f, 0.25f, 0.5f, 0.75f}, true},  {{0.0f, 1.0f, 0.0f, 1.0f}, true},     {{1.0f, 1.5f, 0.5f, 0.5f}, false},
        {{1.0f, 0.5f, -0.01f, 0.5f}, false}, {{1.0f, 0.5f, 0.5f, 1.0001f}, false}, {{2.0f, 0.5f, 0.5f, 0.5f}, false},
        {{1.0f, inf, 0.5f, 0.5f}, false},    {{1.0f, 0.5f, -inf, 0.5f}, false},    {{1.0f, nan, 0.5f, 0.5f}, false},
        {{nan, 0.5f, 0.5f, 0.5f}, false},    {{1.0f, 0.5f, 0.5f, -nan}, false},
    };
    const kv1::param_argb start{1.0f, 0.0f, 0.0f, 0.0f};
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.set.alpha << " " << r.set.red << " " << r.set.green << " " << r.set.blue);
        // Through the typed setter and through a whole record.
        for (bool as_record : {false, true}) {
            typed_fixture f;
            if (as_record) {
                kv1::param_value v = f.component->colour->get_param_value();
                v.value.argb = r.set;
                f.component->colour->set_param_value(v, true);
            } else {
                f.component->colour->set_value(r.set, false);
            }
            const kv1::param_argb now = f.component->colour->get_value();
            const kv1::param_argb expected = r.accepted ? r.set : start;
            EXPECT_EQ(now.alpha, expected.alpha);
            EXPECT_EQ(now.red, expected.red);
            EXPECT_EQ(now.green, expected.green);
            EXPECT_EQ(now.blue, expected.blue);
            EXPECT_EQ(f.host->events.size(), r.accepted ? 1u : 0u);
            EXPECT_EQ(f.view->shown.size(), r.accepted ? 1u : 0u);
            // A refused colour leaves the parameter reporting get_is_reset; an accepted one clears
            // it.
            EXPECT_EQ(f.component->colour->get_is_reset(), !r.accepted);
        }
    }
}

TEST(Kv1Parameter, RecordCarryingOtherBoundsKeepsTheParametersOwn) {
    typed_fixture f;
    auto p = f.component->continuous;
    kv1::param_value v = p->get_param_value();
    v.min.f = -1e30f;
    v.max.f = 1e30f;
    v.default_value.f = std::numeric_limits<float>::quiet_NaN();
    v.value.f = 500.0f;
    // The record's bounds and NaN default are ignored; only its value is used, clamped by the
    // parameter's own 0..100.
    p->set_param_value(v, true);
    const kv1::param_value now = p->get_param_value();
    EXPECT_EQ(now.value.f, 100.0f);  // clamped by the parameter's own max
    EXPECT_EQ(now.min.f, 0.0f);
    EXPECT_EQ(now.max.f, 100.0f);
    EXPECT_EQ(now.default_value.f, 50.0f);
    p->reset_to_default();
    EXPECT_EQ(p->get_value(), 50.0f);
    EXPECT_TRUE(p->get_is_default());

    // A boolean record with stray bytes stores a clean 0 or 1.
    kv1::param_value b = f.component->boolean->get_param_value();
    // Byte 0 holds 7 and byte 9 holds 9; the stored record has 1 and 0, so the value becomes
    // exactly 1 and the stray byte is cleared.
    b.value.bytes[0] = 7;
    b.value.bytes[9] = 9;
    f.component->boolean->set_param_value(b, false);
    const kv1::param_value stored = f.component->boolean->get_param_value();
    EXPECT_EQ(stored.value.bytes[0], 1);
    EXPECT_EQ(stored.value.bytes[9], 0);
}

TEST(Kv1Parameter, EnabledEventsAndResetOnDisabled) {
    typed_fixture f;
    auto p = f.component->integral;
    // Enabling an enabled parameter sends nothing; the first disable sends one kind 4 event with
    // the uid, the repeat none.
    p->set_enabled(true);
    EXPECT_TRUE(f.host->events.empty());
    p->set_enabled(false);
    p->set_enabled(false);
    ASSERT_EQ(f.host->kinds(), (std::vector<uint32_t>{4}));
    EXPECT_EQ(f.host->events[0].uid, p->get_uid());

    p->set_enabled(true);
    p->set_value(3, false);
    EXPECT_FALSE(p->get_is_reset());
    p->set_enabled(false);
    // While disabled, reset_to_default keeps 3, yet the parameter reports get_is_reset.
    p->reset_to_default();
    EXPECT_EQ(p->get_value(), 3);  // ignored while disabled
    EXPECT_TRUE(p->get_is_reset());
}

TEST(Kv1Parameter, DirtyAndDefault) {
    typed_fixture f;
    auto p = f.component->integral;
    EXPECT_FALSE(p->is_dirty());
    EXPECT_TRUE(p->get_is_default());
    // is_dirty compares with the previous record: 1 to 2 is dirty, 2 to 2 is not, while
    // get_is_default compares with the default.
    p->set_value(2, false);
    EXPECT_TRUE(p->is_dirty());
    EXPECT_FALSE(p->get_is_default());
    p->set_value(2, false);
    EXPECT_FALSE(p->is_dirty());
    // The base class's previous record starts unset: a new base parameter is dirty.
    kv1::cparameter_v1 raw({}, "raw", kv1::param_continuous);
    EXPECT_TRUE(raw.is_dirty());
    EXPECT_EQ(raw.get_previous_param_value().type, kv1::param_unset);
}

TEST(Kv1Parameter, NormalizedValues) {
    typed_fixture f;
    struct bool_row {
        float n;
        bool stored;
    };
    // The boolean turns true only above 0.5: 0.5 gives false, 0.51 true.
    for (const bool_row r :
         {bool_row{0.5f, false}, bool_row{0.51f, true}, bool_row{0.0f, false}, bool_row{1.0f, true}}) {
        f.component->boolean->set_value_normalized(r.n, false);
        EXPECT_EQ(f.component->boolean->get_value(), r.stored) << r.n;
        EXPECT_EQ(f.component->boolean->get_value_normalized(), r.stored ? 1.0f : 0.0f);
    }
    struct int_row {
        float n;
        int stored;
    };
    // On the 1..3 range a normalised 0.49 stays at 1 though it lies at 1.98, 0.5 gives 2, and
    // values outside 0..1 clamp to the ends.
    for (const int_row r : {int_row{1.0f, 3}, int_row{0.49f, 1}, int_row{0.5f, 2}, int_row{0.0f, 1}, int_row{7.0f, 3},
                            int_row{-1e20f, 1}}) {
        f.component->integral->set_value_normalized(r.n, false);
        EXPECT_EQ(f.component->integral->get_value(), r.stored) << r.n;
    }
    // Back the other way, 2 maps to 0.5, and the continuous 0..100 maps 0.25 to 25.
    f.component->integral->set_value(2, false);
    EXPECT_FLOAT_EQ(f.component->integral->get_value_normalized(), 0.5f);
    f.component->continuous->set_value_normalized(0.25f, false);
    EXPECT_FLOAT_EQ(f.component->continuous->get_value(), 25.0f);
    EXPECT_FLOAT_EQ(f.component->continuous->get_value_normalized(), 0.25f);

    // A range of zero width, 5..5, gives a normalised value that is not finite.
    kv1::cparameter_continuous_v1 flat({}, "flat", 5.0f, 5.0f, 5.0f);
    EXPECT_FALSE(std::isfinite(flat.get_value_normalized()));
}

// Numbers go to and from text the same way whatever the process locale is.
class Kv1ParameterText : public ::testing::Test {
protected:
    // The current locale is kept as a string, since the pointer setlocale returns can be
    // overwritten by its next call. german_ records whether de_DE exists; without it the tests run
    // in the locale they have.
    void SetUp() override {
        old_ = std::setlocale(LC_ALL, nullptr);
        german_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // Restores the saved locale; env_ also sets LC_ALL in the environment for the test's life.
    void TearDown() override { std::setlocale(LC_ALL, old_.c_str()); }
    std::string old_;
    bool german_ = false;
    plain_support::scoped_env env_{"LC_ALL", "de_DE.UTF-8"};
};

TEST_F(Kv1ParameterText, RoundTrips) {
    typed_fixture f;
    auto c = f.component->continuous;
    kv1::param_value v = c->get_param_value();
    struct row {
        float value;
        int precision;
        const char* text;
    };
    kv1::cparameter_continuous_v1 wide({}, "w", -1000.0f, 1000.0f, 0.0f);
    kv1::param_value w = wide.get_param_value();
    // Precision counts significant digits in the manner of printf %g: 12.34 at 2 gives "12", 123
    // at 2 "1.2e+02", 0.00001 at 3 "1e-05". The point is a '.' under the German locale too.
    for (const row r : {row{0.5f, 2, "0.5"}, row{12.34f, 2, "12"}, row{123.0f, 2, "1.2e+02"}, row{0.0001f, 3, "0.0001"},
                        row{0.00001f, 3, "1e-05"}, row{-5.0f, 6, "-5"}}) {
        w.value.f = r.value;
        std::string text;
        EXPECT_TRUE(wide.get_string_from_value(w, text, r.precision)) << r.value;
        EXPECT_EQ(text, r.text) << r.value;
    }

    // Leading spaces and tabs are skipped and trailing text is ignored.
    for (const char* in : {"12.5", "  12.5xyz", "\t12.5"}) {
        v = c->get_param_value();
        ASSERT_TRUE(c->get_value_from_string(in, v)) << in;
        EXPECT_EQ(v.value.f, 12.5f) << in;
    }
    v = c->get_param_value();
    // 1e9 parses and is clamped to 100; text without a number and every NaN spelling are refused.
    ASSERT_TRUE(c->get_value_from_string("1e9", v));
    EXPECT_EQ(v.value.f, 100.0f);
    EXPECT_FALSE(c->get_value_from_string("abc", v));
    for (const char* in : {"nan", "-NaN", " nan(1)"}) {
        v = c->get_param_value();
        EXPECT_FALSE(c->get_value_from_string(in, v)) << in;
    }

    auto i = f.component->integral;
    kv1::param_value iv = i->get_param_value();
    // Integral text behaves alike: " 2" gives 2, 99 clamps to 3, and a number too large for 32
    // bits is refused.
    ASSERT_TRUE(i->get_value_from_string(" 2", iv));
    EXPECT_EQ(iv.value.i, 2);
    ASSERT_TRUE(i->get_value_from_string("99", iv));
    EXPECT_EQ(iv.value.i, 3);
    EXPECT_FALSE(i->get_value_from_string("99999999999", iv));

    auto k = f.component->colour;
    kv1::param_value kv = k->get_param_value();
    kv.value.argb = kv1::param_argb{1.0f, 0.0f, 0.5f, 1.0f};
    std::string text;
    ASSERT_TRUE(k->get_string_from_value(kv, text, 2));
    // Colours are written as #aarrggbb; green 0.5 becomes 7f and reads back as 127/255, not 0.5.
    // Space-separated pairs are read too; nine digits or none are refused.
    EXPECT_EQ(text, "#ff007fff");
    for (const char* in : {"#ff007fff", "ff 00 7f ff"}) {
        kv1::param_value back = k->get_param_value();
        ASSERT_TRUE(k->get_value_from_string(in, back)) << in;
        EXPECT_EQ(back.value.argb.alpha, 1.0f);
        EXPECT_EQ(back.value.argb.red, 0.0f);
        EXPECT_EQ(back.value.argb.green, 127.0f / 255.0f);
        EXPECT_EQ(back.value.argb.blue, 1.0f);
    }
    kv1::param_value back = k->get_param_value();
    EXPECT_FALSE(k->get_value_from_string("#1ff007fff", back));
    EXPECT_FALSE(k->get_value_from_string("#", back));
}

TEST_F(Kv1ParameterText, BooleansAndRejectedRecords) {
    typed_fixture f;
    auto b = f.component->boolean;
    kv1::param_value v = b->get_param_value();
    std::string text = "keep";
    // Booleans are written as "false" and "true"; "yes" is refused on reading.
    ASSERT_TRUE(b->get_string_from_value(v, text, 2));
    EXPECT_EQ(text, "false");
    v.value.b = 1;
    ASSERT_TRUE(b->get_string_from_value(v, text, 2));
    EXPECT_EQ(text, "true");
    EXPECT_TRUE(b->get_value_from_string("false", v));
    EXPECT_EQ(v.value.b, 0);
    EXPECT_FALSE(b->get_value_from_string("yes", v));

    text = "keep";
    // Writing refuses a record of another type or one outside the parameter's range and leaves
    // text as it was; reading into an out-of-range record is refused as well.
    EXPECT_FALSE(f.component->continuous->get_string_from_value(v, text, 2));
    EXPECT_EQ(text, "keep");
    kv1::param_value out_of_range = f.component->continuous->get_param_value();
    out_of_range.value.f = 500.0f;  // outside the record's own range
    EXPECT_FALSE(f.component->continuous->get_string_from_value(out_of_range, text, 2));
    EXPECT_EQ(text, "keep");
    EXPECT_FALSE(f.component->continuous->get_value_from_string("5", out_of_range));

    // A large precision still writes the shortest text (trailing zeros go).
    kv1::param_value c = f.component->continuous->get_param_value();
    EXPECT_TRUE(f.component->continuous->get_string_from_value(c, text, 1000));
    EXPECT_EQ(text, "50");
}

TEST(Kv1Parameter, ChangeOutsideASharedPointerThrowsWhenAViewWouldShowIt) {
    fixture_component f;
    f.view->open_flag = true;
    // The parameter lives on the stack, owned by no shared pointer. std::bad_weak_ptr is what
    // shared_from_this throws for such an object, and the test expects the change to reach such a
    // call once a view is open.
    kv1::cparameter_boolean_v1 loose(f.component, "loose", false);
    EXPECT_THROW(loose.set_value(true, false), std::bad_weak_ptr);
}

}  // namespace
