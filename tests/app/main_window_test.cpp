// The main window's construction: where it opens, the fields beside the
// faders, reset, which control reaches which input of the look, and the
// command line.
#include "main_window_fixture.h"

#include "test_support.h"

#include "kv/cone_item.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/checkbox.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/widget_image_area.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

struct geometry_case {
    QSize screen;
    QRect window;
};

// The cases expect a window of at most 1350 by 958, centred: on 2560 by 1440 that gives x = (2560
// - 1350) / 2 = 605 and y = (1440 - 958) / 2 = 241. A smaller screen gives a window 20 narrower
// and 50 lower than the screen, at x 10. Its top is 25 from a width of 1000 upward and 10 below
// it: 1280 by 800 gives 10, 25, 1260, 750, while 999 by 700 gives 10, 10, 979, 650.
TEST(main_window_geometry, centred_below_the_largest_size_and_cornered_on_narrow_screens) {
    const geometry_case cases[] = {
        {{1280, 800}, {10, 25, 1260, 750}},  {{2560, 1440}, {605, 241, 1350, 958}},
        {{1370, 1008}, {10, 25, 1350, 958}}, {{1920, 1080}, {285, 61, 1350, 958}},
        {{999, 700}, {10, 10, 979, 650}},    {{800, 600}, {10, 10, 780, 550}},
        {{1000, 700}, {10, 25, 980, 650}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(main_window_geometry(c.screen), c.window) << c.screen.width() << " x " << c.screen.height();
}

using window_test = main_window_fixture;

// Only the top left must match the rule exactly. The minimum of 1000 by 550 can widen a window the
// rule makes narrower, such as 979 on a 999 wide screen, so the width is checked against the
// larger of the two.
TEST_F(window_test, opens_at_the_screen_rule_and_no_smaller_than_the_minimum) {
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QRect expected = main_window_geometry(screen);
    EXPECT_EQ(window->geometry().topLeft(), expected.topLeft());
    EXPECT_EQ(window->minimumSize(), QSize(1000, 550));
    EXPECT_GE(window->width(), std::max(expected.width(), 1000));
}

// Types text into a field and finishes editing as the user would.
void type_into(kv::lineedit* field, const QString& text) {
    // Focus and select all first, so the typed text replaces what the field showed instead of
    // being added to it.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// The cases show each fader's scale. Contrast and chroma hold ten times the field, so 55 becomes
// 550 and -37 becomes -370. Luminance holds 125 times, so 50 becomes 6250 and -3 becomes -375.
// Boost is one to one.
TEST_F(window_test, typed_fields_set_their_faders_and_the_faders_write_back) {
    struct typed_case {
        kv::lineedit* MainWindow::*field;
        kv::fader* (*fader)(MainWindow&);
        const char* typed;
        int fader_value;
        const char* shown;
    };
    auto contrast = [](MainWindow& w) -> kv::fader* { return w.fader_contrast; };
    auto chroma = [](MainWindow& w) -> kv::fader* { return w.fader_chroma; };
    auto luminance = [](MainWindow& w) -> kv::fader* { return w.fader_luminance; };
    auto boost = [](MainWindow& w) -> kv::fader* { return w.fader_boost; };
    const typed_case cases[] = {
        {&MainWindow::edit_contrast, contrast, "55", 550, "55"},
        {&MainWindow::edit_contrast, contrast, "100", 1000, "100"},
        {&MainWindow::edit_chroma, chroma, "-37", -370, "-37"},
        {&MainWindow::edit_luminance, luminance, "50", 6250, "50"},
        {&MainWindow::edit_luminance, luminance, "-3", -375, "-3"},
        {&MainWindow::edit_boost, boost, "-42", -42, "-42"},
    };
    for (const auto& c : cases) {
        // The field is picked through a pointer to member, so one table can drive several fields
        // of the same window.
        kv::lineedit* field = (*window).*c.field;
        type_into(field, QString::fromLatin1(c.typed));
        kv::fader* fader = c.fader(*window);
        EXPECT_EQ(fader->value(), c.fader_value) << c.typed;
        // The fader's value is checked at once, but the text the field shows back is waited for
        // through event processing before it is compared.
        settle_until([&] { return field->text() == QLatin1String(c.shown); });
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(window_test, texts_outside_the_range_never_reach_the_fader) {
    // 101 is one above the top of the contrast field, so typing it must leave the fader at its
    // start of 0.
    type_into(window->edit_contrast, QStringLiteral("101"));
    EXPECT_EQ(window->fader_contrast->value(), 0);
    // A text the keyboard could not produce, finished with Return.
    for (const char* text : {"-5", "x", "", "1000"}) {
        window->edit_protect->setFocus();
        // setText puts in text that typing could not produce: a negative, a letter, nothing, or a
        // value far too large. Each must still leave the protect fader at 0 once Return finishes
        // the edit.
        window->edit_protect->setText(QString::fromLatin1(text));
        QTest::keyClick(window->edit_protect, Qt::Key_Return);
        EXPECT_EQ(window->fader_protect->value(), 0) << text;
    }
}

TEST_F(window_test, fader_values_show_in_their_fields) {
    struct shown_case {
        kv::fader* fader;
        kv::lineedit* field;
        float value;
        const char* shown;
    };
    // The fields truncate toward zero: -559 shows -55, not -56. A luminance of 124 shows 0 because
    // it is less than one step of 125.
    const shown_case cases[] = {
        {window->fader_contrast, window->edit_contrast, 550, "55"},
        {window->fader_contrast, window->edit_contrast, -559, "-55"},
        {window->fader_luminance, window->edit_luminance, 6250, "50"},
        {window->fader_luminance, window->edit_luminance, -12500, "-100"},
        {window->fader_luminance, window->edit_luminance, 124, "0"},
        {window->fader_protect, window->edit_protect, 33, "33"},
        {window->fader_skintone_hue, window->edit_skintone_hue, -100, "-100"},
    };
    for (const auto& c : cases) {
        c.fader->set_value(c.value, true);
        EXPECT_EQ(c.field->text(), QString::fromLatin1(c.shown)) << c.value;
    }
}

// The medium conversion fits rounding halves upward: 33.5 gives 34, -0.5 gives 0 and -0.6 gives
// -1. The tenth and luminance conversions to fields truncate, so -9 gives 0 and 12499 gives 99.
TEST(main_window_fields, conversions_round_and_truncate_as_shown) {
    EXPECT_EQ(medium_field_from_fader(33.5f), 34);
    EXPECT_EQ(medium_field_from_fader(-0.5f), 0);
    EXPECT_EQ(medium_field_from_fader(-0.6f), -1);
    EXPECT_EQ(tenth_field_from_fader(-9.0f), 0);
    EXPECT_EQ(tenth_fader_from_field(-100), -1000);
    EXPECT_EQ(luminance_fader_from_field(100), 12500);
    EXPECT_EQ(luminance_fader_from_field(1), 125);
    EXPECT_EQ(luminance_field_from_fader(12499), 99);
}

// Reset must clear contrast, luminance, chroma and the x8 boxes. It must keep the skin-tone
// settings of 40 and -20 and leave the cone's points unchanged in number.
TEST_F(window_test, reset_clears_the_global_controls_only) {
    window->fader_protect->set_value(40, true);
    window->fader_boost->set_value(-20, true);
    window->fader_contrast->set_value(300, true);
    window->fader_luminance->set_value(-2500, true);
    window->check_chroma_x8->setChecked(true);
    window->check_contrast_x8->setChecked(true);
    // The count is taken before the click; it must be above zero, or an unchanged count could not
    // tell a kept cone from an empty one.
    const std::size_t points = window->cone->cone->points.size();
    ASSERT_GT(points, 0u);

    QTest::mouseClick(window->button_reset, Qt::LeftButton);
    const lut_controls c = window->current_controls();
    EXPECT_EQ(c.contrast, 0.0f);
    EXPECT_EQ(c.luminance, 0.0f);
    EXPECT_EQ(c.chroma, 0.0f);
    EXPECT_FALSE(c.chroma_x8 || c.contrast_x8 || c.luminance_x8);
    for (kv::lineedit* field : {window->edit_contrast, window->edit_chroma, window->edit_luminance})
        EXPECT_EQ(field->text(), QStringLiteral("0"));
    EXPECT_EQ(c.protect_skin_tones, 40.0f);
    EXPECT_EQ(c.boost_skin_tones, -20.0f);
    EXPECT_EQ(window->edit_protect->text(), QStringLiteral("40"));
    EXPECT_EQ(window->cone->cone->points.size(), points);
}

// Each case moves one control, and every input of the look is then compared. Only the matching
// input may differ from a default lut_controls, and for the x8 flags only the case's own flag may
// be set.
TEST_F(window_test, each_control_reaches_its_own_input_of_the_look) {
    struct wiring_case {
        const char* name;
        std::function<void(MainWindow&)> set;
        float lut_controls::*value;
        bool lut_controls::*flag;
        float expected;
    };
    const wiring_case cases[] = {
        {"protect", [](MainWindow& w) { w.fader_protect->set_value(17, false); }, &lut_controls::protect_skin_tones,
         nullptr, 17},
        {"boost", [](MainWindow& w) { w.fader_boost->set_value(-23, false); }, &lut_controls::boost_skin_tones, nullptr,
         -23},
        {"hue", [](MainWindow& w) { w.fader_skintone_hue->set_value(31, false); }, &lut_controls::skin_tone_hue,
         nullptr, 31},
        {"chroma", [](MainWindow& w) { w.fader_chroma->set_value(-410, false); }, &lut_controls::chroma, nullptr, -410},
        {"luminance", [](MainWindow& w) { w.fader_luminance->set_value(5000, false); }, &lut_controls::luminance,
         nullptr, 5000},
        {"contrast", [](MainWindow& w) { w.fader_contrast->set_value(720, false); }, &lut_controls::contrast, nullptr,
         720},
        {"chroma x8", [](MainWindow& w) { QTest::mouseClick(w.check_chroma_x8, Qt::LeftButton); }, nullptr,
         &lut_controls::chroma_x8, 1},
        {"luminance x8", [](MainWindow& w) { QTest::mouseClick(w.check_luminance_x8, Qt::LeftButton); }, nullptr,
         &lut_controls::luminance_x8, 1},
        {"contrast x8", [](MainWindow& w) { QTest::mouseClick(w.check_contrast_x8, Qt::LeftButton); }, nullptr,
         &lut_controls::contrast_x8, 1},
    };
    // A default-constructed lut_controls gives the neutral value of each input that the current
    // case does not touch.
    const lut_controls neutral;
    for (const auto& c : cases) {
        // A new window for each case, so a control set by an earlier case cannot show up in a
        // later one.
        MainWindow w;
        w.show();
        c.set(w);
        const lut_controls got = w.current_controls();
        for (const auto& other : cases) {
            if (other.value)
                EXPECT_EQ(got.*other.value, &other == &c ? c.expected : neutral.*other.value)
                    << c.name << " -> " << other.name;
            else
                EXPECT_EQ(got.*other.flag, &other == &c) << c.name << " -> " << other.name;
        }
    }
}

TEST_F(window_test, an_argument_that_names_nothing_is_echoed_and_ignored) {
    const std::string out = test_support::capture_stdout([&] {
        window->open_arguments({QStringLiteral("Huvola"), QStringLiteral("/no/such/image.png")});
    });
    // The echo numbers the arguments after the program path from 0 and ends each with a space. A
    // path that names nothing is printed and then opens no image.
    EXPECT_EQ(out, "args[0]: /no/such/image.png \n");
    settle();
    EXPECT_FALSE(window->image_area->loaded_image.image);
    // Only the program path: nothing to echo.
    EXPECT_EQ(test_support::capture_stdout([&] { window->open_arguments({QStringLiteral("Huvola")}); }), "");
}

// A real PNG named as the argument loads in the background, so the test waits for the image and
// then checks its width of 64.
TEST_F(window_test, an_argument_that_names_an_image_opens_it) {
    test_support::temp_dir dir;
    const QString path = dir.file(QStringLiteral("argument.png"));
    ASSERT_TRUE(flat_image(64, 48, QColor(90, 140, 40)).save(path));
    window->open_arguments({QStringLiteral("Huvola"), path});
    ASSERT_TRUE(settle_until([&] { return bool(window->image_area->loaded_image.image); }));
    EXPECT_EQ(window->image_area->loaded_image.image.width(), 64);
}

}  // namespace
