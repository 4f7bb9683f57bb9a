// The dial: float value over the QDial's thousandths, the drawn frame, the
// reports from the paint, the right-click reset and the linked text field.
#include "kv/widgets/dial.h"

#include "strip_fixtures.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using strip_fixtures::uniform_frame;

namespace {

// A dial over 0..255 with default 64, drawn from the test strip at one frame's size. It records
// every value the dial reports.
struct dial_fixture {
    explicit dial_fixture(double minimum = 0, double maximum = 255, double default_value = 64)
        : d(minimum, maximum, default_value) {
        d.sprite = strip_fixtures::dial_strip();
        d.setFixedSize(33, 40);
        d.value_changed_function = [this](float v) { heard.push_back(v); };
        d.show();
    }
    // Grabbing runs the paint, which is also when a pending value gets reported.
    int painted_frame() { return uniform_frame(d.grab().toImage()); }

    kv::dial d;
    std::vector<float> heard;
};

TEST(dial, range_in_thousandths_and_the_frame_of_the_default) {
    dial_fixture f;
    EXPECT_EQ(f.d.minimum(), 0);
    EXPECT_EQ(f.d.maximum(), 255000);
    EXPECT_EQ(f.d.value(), 64000);
    EXPECT_EQ(f.d.focusPolicy(), Qt::NoFocus);
    // trunc(64 / 255 * 60) = 15, drawn from source y 15 * 69 + 17 = 1052.
    EXPECT_EQ(f.painted_frame(), 15);
    EXPECT_TRUE(f.heard.empty());
}

// last_value is set at construction even when the default equals the minimum.
TEST(dial, the_first_value_always_applies) {
    kv::dial d(0, 255, 0);
    ASSERT_TRUE(d.last_value.has_value());
    EXPECT_EQ(*d.last_value, 0.0f);
    EXPECT_EQ(*d.current_value, 0.0f);
}

TEST(dial, repeated_or_out_of_range_values_do_nothing) {
    dial_fixture f;
    // 64 repeats the current value, while 300, -1 and 255.5 lie outside 0..255, and NaN is refused
    // too. None of them is reported or moves the knob.
    for (float v : {64.0f, 300.0f, -1.0f, 255.5f, NAN}) f.d.setValue_float(v);
    EXPECT_TRUE(f.heard.empty());
    EXPECT_EQ(f.d.value(), 64000);
    EXPECT_EQ(*f.d.current_value, 64.0f);
    f.d.setValue_float(255);
    EXPECT_EQ(f.heard, std::vector<float>{255.0f});
    // 255 is the top of the range, so the paint shows the strip's last frame, 60.
    EXPECT_EQ(f.painted_frame(), 60);
    EXPECT_EQ(f.heard.size(), 1u);
}

TEST(dial, text_shows_two_one_or_no_decimals) {
    struct row {
        float value;
        const char* text;
    };
    kv::dial d(0, 255, 64);
    kv::dial_text text(0, 255, "%1");
    d.set_line_edit(&text);
    EXPECT_EQ(text.dial, &d);
    // The decimals are picked from the value before rounding: 9.999 lies below 10, so it keeps two
    // decimals and shows "10.00". Likewise 99.96 keeps one and shows "100.0".
    for (const row& r : {row{5, "5.00"}, row{12.5f, "12.5"}, row{128, "128"}, row{9.999f, "10.00"},
                         row{99.96f, "100.0"}, row{0, "0.00"}}) {
        d.setValue_float(r.value);
        EXPECT_EQ(text.text(), r.text) << r.value;
    }
    kv::dial_text percent(0, 255, "%1 %");
    d.set_line_edit(&percent);
    // The dial stood at 0 from the last row. Linking moves it to 64, shown with one decimal.
    EXPECT_EQ(percent.text(), "64.0 %") << "linking sets the default";
}

// Linking a dial that stands at its default shows the default without a
// second report; one that stands elsewhere goes to the default and reports it.
TEST(dial, linking_shows_the_default) {
    struct row {
        float start;
        std::vector<float> heard;
    };
    // The hook is set after the start value, so only a report made during linking is heard: none
    // from 64, and 64 from 200.
    for (const row& r : {row{64, {}}, row{200, {64}}}) {
        kv::dial d(0, 255, 64);
        d.setValue_float(r.start);
        std::vector<float> heard;
        d.value_changed_function = [&](float v) { heard.push_back(v); };
        kv::dial_text text(0, 255, "%1");
        d.set_line_edit(&text);
        EXPECT_EQ(text.text(), "64.0") << r.start;
        EXPECT_EQ(d.value(), 64000);
        EXPECT_EQ(heard, r.heard) << r.start;
    }
}

TEST(dial, right_click_restores_the_default) {
    dial_fixture f;
    f.d.setValue_float(200);
    f.heard.clear();
    // The click lands in the middle of the 33 x 40 dial. The value changes at once, but it is
    // reported only at the next paint.
    QTest::mouseClick(&f.d, Qt::RightButton, {}, QPoint(16, 20));
    EXPECT_EQ(f.d.value(), 64000);
    f.d.grab();
    EXPECT_EQ(f.heard, std::vector<float>{64.0f});
}

// A value accepted through a wider lower .. upper shows the knob at its end and
// is not pulled back by the paint.
TEST(dial, a_value_beyond_the_knob_range_stays) {
    // The last two arguments widen the accepted range to -10..400, while the QDial stays at
    // 0..255000. The QDial clamps, current_value keeps the exact value, and the frame sits at the
    // matching end.
    kv::dial d(0, 255, 64, -10, 400);
    d.sprite = strip_fixtures::dial_strip();
    d.setFixedSize(33, 40);
    std::vector<float> heard;
    d.value_changed_function = [&](float v) { heard.push_back(v); };
    d.setValue_float(300);
    EXPECT_EQ(d.value(), 255000);
    EXPECT_EQ(uniform_frame(d.grab().toImage()), 60);
    EXPECT_EQ(*d.current_value, 300.0f);
    EXPECT_EQ(heard, std::vector<float>{300.0f});
    d.setValue_float(-10);
    EXPECT_EQ(d.value(), 0);
    EXPECT_EQ(uniform_frame(d.grab().toImage()), 0);
    EXPECT_EQ(*d.current_value, -10.0f);
}

// A drag moves the QDial only; the next paint hands the new value on.
TEST(dial, a_press_reaches_the_owner_through_the_paint) {
    // With 80 x 80 the centre is (40, 40). A press at (40, 5) is straight above it, which is half
    // of 255000, so 127500.
    dial_fixture f;
    f.d.setFixedSize(80, 80);
    // Sent directly, so that no paint runs in between.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, f.d.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&f.d, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(40, 5), Qt::LeftButton);  // straight up: the middle of the sweep
    EXPECT_EQ(f.d.value(), 127500);
    send(QEvent::MouseMove, QPoint(75, 40), Qt::LeftButton);  // towards 3 o'clock: higher
    const int moved = f.d.value();
    EXPECT_GT(moved, 127500);
    EXPECT_TRUE(f.heard.empty());
    f.d.grab();
    ASSERT_EQ(f.heard.size(), 1u);
    // The reported value is the QDial's thousandths divided by 1000.
    EXPECT_EQ(f.heard[0], static_cast<float>(moved / 1000.0));
    EXPECT_EQ(*f.d.last_value, f.heard[0]);
    // The release leaves the value unchanged, so the next paint reports nothing new.
    send(QEvent::MouseButtonRelease, QPoint(75, 40), Qt::NoButton);
    f.d.grab();
    EXPECT_EQ(f.heard.size(), 1u);
}

TEST(dial, the_wheel_changes_nothing) {
    dial_fixture f;
    // One notch, 120, upwards.
    QWheelEvent wheel(QPointF(16, 20), f.d.mapToGlobal(QPoint(16, 20)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&f.d, &wheel);
    EXPECT_EQ(f.d.value(), 64000);
    f.d.grab();
    EXPECT_TRUE(f.heard.empty());
}

TEST(dial, paint_function_moves_the_strip) {
    dial_fixture f;
    f.d.setFixedSize(77, 61);
    // The hook paints the background and shifts the strip to (20, 6). The frame then covers x
    // 20..52 and y 6..45, which is 33 x 40, so column 53 is background again.
    f.d.paint_function = [](QPainter& painter, int& dx, int& dy) {
        painter.fillRect(QRect(0, 0, 77, 61), Qt::blue);
        dx = 20;
        dy = 6;
    };
    const QImage image = f.d.grab().toImage();
    EXPECT_EQ(image.pixel(19, 30), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(20, 6), strip_fixtures::frame_colour(15));
    EXPECT_EQ(image.pixel(52, 45), strip_fixtures::frame_colour(15));
    EXPECT_EQ(image.pixel(53, 45), qRgb(0, 0, 255));
}

TEST(dial, minimum_equal_to_maximum_paints_frame_0) {
    dial_fixture f(7, 7, 7);
    // An empty range paints the first frame.
    EXPECT_EQ(f.painted_frame(), 0);
}

// Either of the pair may go first; the other then stands alone.
TEST(dial, dial_and_text_field_outlive_each_other) {
    auto d = std::make_unique<kv::dial>(0, 255, 64);
    {
        kv::dial_text text(0, 255, "%1");
        d->set_line_edit(&text);
    }
    // Once the text field is gone, the dial's link is cleared, and setting a value afterwards
    // leaves the dead field alone.
    EXPECT_EQ(d->line_edit, nullptr);
    d->setValue_float(10);

    kv::dial_text text(0, 255, "%1");
    d->set_line_edit(&text);
    d.reset();
    EXPECT_EQ(text.dial, nullptr);
    // The dial is gone, so the edit has nothing to reach.
    emit text.textEdited("30");
}

// The text field, focused in a shown window as a user would have it.
class dial_text_test : public testing::Test {
protected:
    // The window owns the text field. Members are destroyed in reverse order, so the dial goes
    // before the window deletes the field. Activating the window and waiting for it lets setFocus
    // take effect, and selecting all makes the typing replace "64.0".
    void SetUp() override {
        text = new kv::dial_text(0, 255, "%1");
        text->setParent(&window);
        d.set_line_edit(text);
        d.value_changed_function = [this](float v) { heard.push_back(v); };
        window.show();
        QApplication::setActiveWindow(&window);
        text->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        ASSERT_TRUE(text->hasFocus());
        text->selectAll();
    }

    QWidget window;
    kv::dial d{0, 255, 64};
    kv::dial_text* text = nullptr;
    std::vector<float> heard;
};

TEST_F(dial_text_test, typing_waits_for_the_focus_to_leave) {
    QTest::keyClicks(text, "12");
    EXPECT_EQ(text->text(), "12");
    EXPECT_TRUE(heard.empty());
    // Losing the focus is what applies the typed value.
    text->clearFocus();
    EXPECT_EQ(heard, std::vector<float>{12.0f});
    EXPECT_EQ(d.value(), 12000);
}

TEST_F(dial_text_test, return_applies_the_value) {
    QTest::keyClicks(text, "200");
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_FALSE(text->hasFocus());
    EXPECT_EQ(heard, std::vector<float>{200.0f});
}

TEST_F(dial_text_test, a_decimal_digit_is_refused_while_typing) {
    // The validator lets the decimal point stand but refuses the digit after it, so 12 is applied.
    QTest::keyClicks(text, "12.5");
    EXPECT_EQ(text->text(), "12.") << "the point may stand, a digit after it may not";
    text->clearFocus();
    EXPECT_EQ(heard, std::vector<float>{12.0f});
}

TEST_F(dial_text_test, a_field_that_holds_no_number_gives_the_default) {
    d.setValue_float(100);
    heard.clear();
    text->selectAll();
    // Leaving the field empty applies the default 64, which the dial then writes back as "64.0".
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->text(), "");
    text->clearFocus();
    EXPECT_EQ(heard, std::vector<float>{64.0f});
    EXPECT_EQ(text->text(), "64.0") << "the dial writes its value back";
}

TEST_F(dial_text_test, an_edit_without_focus_applies_at_once) {
    text->clearFocus();
    heard.clear();
    emit text->textEdited("30");
    EXPECT_EQ(heard, std::vector<float>{30.0f});
    // Without focus, an edit applies straight away, and "nan" is not a number, so it falls back to
    // the default 64.
    emit text->textEdited("nan");
    EXPECT_EQ(heard, (std::vector<float>{30.0f, 64.0f}));
}

}  // namespace
