// The fader family: values, reports from the paint, mouse hooks, swallowed
// wheel and keys, and the drawn frame. The faders get test strips whose cells
// name their frame (strip_fixtures.h), so a grab tells which cell was drawn.
#include "kv/widgets/fader.h"
#include "kv/widgets/fader_strip.h"

#include "strip_fixtures.h"
#include "test_support.h"
#include "widget_test_helpers.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using strip_fixtures::uniform_frame;

namespace {

// Records every value the owner hears of.
struct recorder {
    // Holds the values in the order the calls came.
    std::vector<float> values;
    // Replaces any earlier value_changed_function. Tests therefore attach after the set-up calls
    // they do not want to count.
    void attach(kv::fader& f) {
        f.value_changed_function = [this](float v) { values.push_back(v); };
    }
};

// grab runs the paint, which can itself report a value. uniform_frame then reads which strip cell
// was drawn.
template <class F>
int painted_frame(F& f) {
    return uniform_frame(f.grab().toImage());
}

// Left clicks jump the handle, as the program's own style makes them do.
class jump_style : public QProxyStyle {
public:
    // Built on fusion, and only the absolute-set hint is changed. A left click therefore sets the
    // value at the click point instead of stepping by a page.
    jump_style() : QProxyStyle("fusion") {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == QStyle::SH_Slider_AbsoluteSetButtons) return Qt::LeftButton;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

// Every subclass is seen through its meta object as the base class: className gives kv::fader for
// all five.
TEST(fader, every_fader_class_reports_the_meta_object_of_the_base) {
    kv::fader_normal normal(0, 100, 0, false, true);
    kv::fader_medium medium(0, 100, 0, false);
    kv::fader_small small(0, 100, 0, false);
    kv::fader_normal_vertical vertical(0, 100, 0, false, false);
    kv::fader_long_round round(0, 100, 0, false);
    for (const QObject* f : std::vector<const QObject*>{&normal, &medium, &small, &vertical, &round})
        EXPECT_STREQ(f->metaObject()->className(), "kv::fader");
}

// The sizes are fixed: normal 230 x 22, medium 185 x 22, small 81 x 12 and vertical 22 x 230. The
// medium fader takes no focus.
TEST(fader, sizes_orientation_and_focus) {
    kv::fader_normal normal(0, 100, 0, false, true);
    kv::fader_medium medium(0, 100, 0, false);
    kv::fader_small small(0, 100, 0, false);
    kv::fader_normal_vertical vertical(0, 100, 0, false, false);
    EXPECT_EQ(normal.size(), QSize(230, 22));
    EXPECT_EQ(normal.sizeHint(), QSize(230, 22));
    EXPECT_EQ(medium.size(), QSize(185, 22));
    EXPECT_EQ(small.size(), QSize(81, 12));
    EXPECT_EQ(vertical.size(), QSize(22, 230));
    EXPECT_EQ(vertical.orientation(), Qt::Vertical);
    EXPECT_EQ(medium.orientation(), Qt::Horizontal);
    EXPECT_EQ(medium.focusPolicy(), Qt::NoFocus);
}

// A linear fader 0..100 at 0: value, position, frame and what the owner hears.
TEST(fader, linear_set_value_table) {
    // The frame is trunc(position / range × 120). For example, 50 → 60, 100 → 120 and 33 →
    // trunc(39.6) = 39. A silent set_value is not reported by the next paint either. A notifying
    // one that moves the fader is reported at once and again by the next paint. A second paint
    // never reports.
    struct row {
        float value;
        bool notify;
        int position;
        std::vector<float> at_once;   // calls inside set_value
        std::vector<float> at_paint;  // calls from the next paint
        int frame;
    };
    const std::vector<row> rows = {
        {50, true, 50, {50}, {50}, 60},      {100, true, 100, {100}, {100}, 120},
        {250, false, 100, {}, {}, 120},       // clamped, silent
        {250, true, 100, {100}, {100}, 120},  // the owner hears the clamped value
        {-20, true, 0, {0}, {}, 0},           // clamps to 0, where the fader already is
        {0.9f, true, 0, {}, {}, 0},           // truncates to the current position
        {33.7f, false, 33, {}, {}, 39},       // trunc(33 / 100 * 120)
        {NAN, true, 0, {}, {}, 0},
    };
    // Each row builds a new fader, so the last reported value does not carry over from one row to
    // the next.
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "value " << r.value << " notify " << r.notify);
        kv::fader_medium f(0, 100, 0, false);
        f.sprite = strip_fixtures::fader_medium_strip();
        f.show();
        recorder heard;
        // The recorder is attached after construction, so only set_value and the paints are heard.
        heard.attach(f);
        f.set_value(r.value, r.notify);
        EXPECT_EQ(f.value(), r.position);
        EXPECT_EQ(heard.values, r.at_once);
        heard.values.clear();
        EXPECT_EQ(painted_frame(f), r.frame);
        EXPECT_EQ(heard.values, r.at_paint);
        heard.values.clear();
        EXPECT_EQ(painted_frame(f), r.frame);
        EXPECT_TRUE(heard.values.empty()) << "a second paint reports again";
    }
}

// In log mode the slider holds log10 of the value × 100000. So 10 → 100000, 1000 → 300000 and the
// default 100 → 200000.
TEST(fader, logarithmic_range_and_set_value) {
    kv::fader_medium f(10, 1000, 100, true);
    f.sprite = strip_fixtures::fader_medium_strip();
    f.show();
    EXPECT_EQ(f.minimum(), 100000);
    EXPECT_EQ(f.maximum(), 300000);
    EXPECT_EQ(f.value(), 200000);
    EXPECT_FLOAT_EQ(f.get_value(), 100.0f);

    recorder heard;
    heard.attach(f);
    // The first frame is (200000 − 100000) / 200000 × 120 = 60.
    EXPECT_EQ(painted_frame(f), 60);
    // The last reported value starts as the default in user units, so the
    // first paint reports.
    EXPECT_EQ(heard.values, std::vector<float>{100.0f});
    heard.values.clear();

    // None of these three moves the slider, and none reports. Unlike the linear fader, which
    // clamps 250 to 100, values outside 10..1000 are dropped here.
    f.set_value(100.4f, true);  // rounds to the current 100
    f.set_value(2000, true);    // above 10^3
    f.set_value(9.9f, true);    // below 10^1
    EXPECT_EQ(f.value(), 200000);
    EXPECT_TRUE(heard.values.empty());

    f.set_value(500, true);
    // log10(500) = 2.69897, which gives slider position 269897.
    EXPECT_EQ(f.value(), 269897);
    EXPECT_EQ(heard.values, std::vector<float>{500.0f});
    heard.values.clear();
    // The frame is trunc(169897 / 200000 × 120) = trunc(101.94) = 101. The paint reports 500
    // again, as in the linear table.
    EXPECT_EQ(painted_frame(f), static_cast<int>(169897.0f / 200000.0f * 120));
    EXPECT_EQ(heard.values, std::vector<float>{500.0f});

    f.set_value(10, false);
    EXPECT_EQ(f.value(), 100000);
    heard.values.clear();
    EXPECT_EQ(painted_frame(f), 0);
    EXPECT_TRUE(heard.values.empty());
}

// A linear get_value is the integer slider position, so 99.9 reads back as 99. A log get_value is
// 10^(position / 100000), so 500 comes back as 10^2.69897, not exactly 500.
TEST(fader, get_value_in_user_units) {
    struct row {
        double minimum, maximum, initial;
        bool logarithmic;
        float expected;
    };
    const std::vector<row> rows = {
        {-100, 100, -42, false, -42.0f}, {0, 100, 99.9, false, 99.0f},  // the slider position: truncated
        {10, 1000, 100, true, 100.0f},   {10, 1000, 500, true, static_cast<float>(std::pow(10.0, 2.69897))},
        {1, 100, 1, true, 1.0f},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.minimum << ".." << r.maximum << " at " << r.initial);
        // The base class is built with an empty strip path; get_value needs no strip and no paint.
        kv::fader f(r.minimum, r.maximum, r.initial, r.logarithmic, QString());
        EXPECT_EQ(f.get_value(), r.expected);
    }
}

// The range is −50..50 and the default is 0, where a right click resets to. From 30 the owner
// hears 0 three times; from 0 it hears it once. The grab makes the paint's report count as well.
TEST(fader, right_click_resets_and_reports_three_times) {
    struct row {
        float start;
        size_t calls;
    };
    for (const row& r : {row{30, 3}, row{0, 1}}) {
        SCOPED_TRACE(r.start);
        kv::fader_medium f(-50, 50, 0, false);
        f.sprite = strip_fixtures::fader_medium_strip();
        f.show();
        f.set_value(r.start, false);
        recorder heard;
        heard.attach(f);
        QTest::mouseClick(&f, Qt::RightButton, {}, QPoint(150, 11));
        f.grab();
        EXPECT_EQ(f.value(), 0);
        EXPECT_EQ(heard.values, std::vector<float>(r.calls, 0.0f));
    }
}

// When right_click_function is set, it runs once and the value stays at 30.
TEST(fader, right_click_function_replaces_the_reset) {
    kv::fader_medium f(0, 100, 0, false);
    f.set_value(30, false);
    int right_clicks = 0;
    f.right_click_function = [&] { ++right_clicks; };
    QTest::mouseClick(&f, Qt::RightButton, {}, QPoint(10, 11));
    EXPECT_EQ(right_clicks, 1);
    EXPECT_EQ(f.value(), 30);
}

// A left click with the jumping style: the hooks in their order, each with the
// value read at the time.
TEST(fader, left_click_runs_the_hooks_in_order) {
    // The style is declared before the fader, so the fader is destroyed first and never holds a
    // style that is already gone.
    jump_style style;
    kv::fader_medium f(0, 100, 10, false);
    f.setStyle(&style);
    f.show();
    std::vector<std::string> order;
    // Each hook records its name followed by the value it was called with, truncated to an int.
    auto log = [&](const char* name) { return [&, name](float v) { order.push_back(name + std::to_string(int(v))); }; };
    f.press_function = log("press ");
    f.left_release_function = log("left ");
    f.release_function = log("release ");
    f.value_changed_function = log("changed ");
    QSignalSpy released(&f, &QSlider::sliderReleased);
    // x = width − 1 = 184 is the far right end, so the jump lands on 100 before the press hook
    // reads the value.
    QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(f.width() - 1, 11));
    EXPECT_EQ(f.value(), 100);
    EXPECT_EQ(order, (std::vector<std::string>{"press 100", "left 100", "release 100", "changed 100"}));
    // At least one sliderReleased signal is required; the exact count is not checked.
    EXPECT_GE(released.count(), 1);
    order.clear();
    f.grab();
    EXPECT_EQ(order, std::vector<std::string>{"changed 100"}) << "the paint reports the jump";
}

// Wheel deltas of 120, −120 and 960, and the listed keys, all leave the value at 50. Nothing is
// heard, not even after the paint.
TEST(fader, wheel_and_keys_change_nothing) {
    kv::fader_medium f(0, 100, 50, false);
    f.show();
    recorder heard;
    heard.attach(f);
    for (int delta : {120, -120, 960}) {
        // The event is built and sent directly, so it reaches the fader itself.
        QWheelEvent wheel(QPointF(90, 11), f.mapToGlobal(QPoint(90, 11)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&f, &wheel);
    }
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(&f, key);
    EXPECT_EQ(f.value(), 50);
    f.grab();
    EXPECT_TRUE(heard.values.empty());
}

// fader_normal does not report from inside the paint. The drag-like setValue(0) is picked up by a
// timer instead. Because the timer reads the value only when it fires, the later set_value(70) is
// what gets reported. wait_for runs the event loop until a report arrives or it gives up.
TEST(fader, fader_normal_reports_through_its_timer) {
    kv::fader_normal f(0, 100, 0, false, true);
    f.sprite = strip_fixtures::fader_normal_strip();
    f.show();
    f.set_value(40, false);
    f.setValue(0);  // as a drag moves it
    recorder heard;
    heard.attach(f);
    EXPECT_EQ(painted_frame(f), 0);
    EXPECT_TRUE(heard.values.empty()) << "no call inside the paint";
    // The timer reads the value when it fires, not when it was started.
    f.set_value(70, false);
    EXPECT_TRUE(widget_test::wait_for([&] { return !heard.values.empty(); }));
    EXPECT_EQ(heard.values, std::vector<float>{70.0f});
}

// The hook is set after set_value, so only the report started by the paint could reach it. The
// fader is destroyed before qWait runs the event loop, and no call arrives.
TEST(fader, a_deleted_fader_with_a_pending_report_calls_nothing) {
    int calls = 0;
    {
        auto f = std::make_unique<kv::fader_normal>(0, 100, 0, false, false);
        f->show();
        f->set_value(40, true);
        f->value_changed_function = [&](float) { ++calls; };
        f->grab();
    }
    QTest::qWait(20);
    EXPECT_EQ(calls, 0);
}

// Each frame is value / 100 × 120: normal at 50 → 60, small at 25 → 30, vertical at 100 → 120,
// then 0 → 0. The faders are grabbed without being shown.
TEST(fader, frames_of_every_strip_geometry) {
    kv::fader_normal normal(0, 100, 50, false, true);
    normal.sprite = strip_fixtures::fader_normal_strip();
    kv::fader_small small(0, 100, 25, false);
    small.sprite = strip_fixtures::fader_small_strip();
    kv::fader_normal_vertical vertical(0, 100, 100, false, true);
    vertical.sprite = strip_fixtures::fader_vertical_strip();
    EXPECT_EQ(painted_frame(normal), 60);
    EXPECT_EQ(painted_frame(small), 30);
    EXPECT_EQ(painted_frame(vertical), 120);
    vertical.set_value(0, false);
    EXPECT_EQ(painted_frame(vertical), 0);
}

// paint_function paints first and shifts the strip by (5, 2). Blue stays visible left of x 5 and
// above y 2, and the strip, at frame 120 for value 100, reaches from (5, 2) to (184, 21).
TEST(fader, paint_function_paints_below_and_moves_the_strip) {
    kv::fader_medium f(0, 100, 100, false);
    f.sprite = strip_fixtures::fader_medium_strip();
    f.paint_function = [](QPainter& painter, int& dx, int& dy) {
        painter.fillRect(QRect(0, 0, 185, 22), Qt::blue);
        dx = 5;
        dy = 2;
    };
    const QImage image = f.grab().toImage();
    EXPECT_EQ(image.pixel(4, 10), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(20, 1), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 2), strip_fixtures::frame_colour(120));
    EXPECT_EQ(image.pixel(184, 21), strip_fixtures::frame_colour(120));
}

// The decision for an empty range: frame 0, and no division by zero.
TEST(fader, minimum_equal_to_maximum_paints_frame_0) {
    // With minimum equal to maximum there is no range to divide by. The test requires frame 0 in
    // both the linear and the log case.
    kv::fader_medium f(20, 20, 20, false);
    f.sprite = strip_fixtures::fader_medium_strip();
    EXPECT_EQ(painted_frame(f), 0);
    kv::fader_normal_vertical v(5, 5, 5, true, false);
    v.sprite = strip_fixtures::fader_vertical_strip();
    EXPECT_EQ(painted_frame(v), 0);
    // The round fader has no strip. Its text path with an empty range has no assertion: the grab
    // only has to finish.
    kv::fader_long_round round(3, 3, 3, false);
    round.resize(100, 20);
    round.text_format = "%1";
    round.grab();
}

// fader_small draws its own disabled strip at full opacity; the others draw
// theirs at half opacity. Grabbed as children, so the background stays clear.
TEST(fader, disabled_look) {
    // Both faders are children of parent, so parent deletes them, and disabling parent disables
    // them.
    QWidget parent;
    auto* small = new kv::fader_small(0, 100, 0, false);
    small->setParent(&parent);
    small->sprite = strip_fixtures::fader_small_strip();
    small->sprite_disabled = strip_fixtures::make_strip({85, 3872}, {2, 10, 81, 12}, {0, 32}, 121);
    // The disabled strip is filled with a single colour, so any pixel drawn from it at full
    // opacity reads exactly qRgb(10, 20, 30).
    small->sprite_disabled.fill(qRgb(10, 20, 30));
    auto* medium = new kv::fader_medium(0, 100, 0, false);
    medium->setParent(&parent);
    medium->sprite = strip_fixtures::fader_medium_strip();
    parent.show();

    EXPECT_EQ(uniform_frame(small->grab().toImage()), 0);
    EXPECT_EQ(uniform_frame(medium->grab().toImage()), 0);
    parent.setEnabled(false);
    const QImage small_image = small->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(small_image.pixel(40, 6), qRgb(10, 20, 30));

    // Half the strip's colour over what lies below it.
    const QImage strip = medium->sprite;
    // Clearing the strip shows what lies underneath. Restoring it shows the half-opacity blend,
    // and each channel of that blend must be within 1.5 of the average.
    medium->sprite = QImage();
    const QRgb below = medium->grab().toImage().pixel(90, 11);
    medium->sprite = strip;
    const QRgb half = medium->grab().toImage().pixel(90, 11);
    const QRgb cell = strip_fixtures::frame_colour(0);
    EXPECT_NEAR(qRed(half), (qRed(cell) + qRed(below)) / 2.0, 1.5);
    EXPECT_NEAR(qGreen(half), (qGreen(cell) + qGreen(below)) / 2.0, 1.5);
    EXPECT_NEAR(qBlue(half), (qBlue(cell) + qBlue(below)) / 2.0, 1.5);
}

// The strips are decoded once per path; every fader holds the same pixels.
TEST(fader, faders_of_one_strip_share_its_pixels) {
    // Two faders given the same path hold the same decoded pixels, which constBits shows. A path
    // with no file gives a null image.
    test_support::temp_dir dir;
    QImage strip = strip_fixtures::fader_medium_strip();
    ASSERT_TRUE(strip.save(dir.file("strip.png")));
    kv::fader a(0, 100, 0, false, dir.file("strip.png"));
    kv::fader b(0, 100, 0, false, dir.file("strip.png"));
    ASSERT_FALSE(a.sprite.isNull());
    EXPECT_EQ(a.sprite.constBits(), b.sprite.constBits());
    EXPECT_EQ(a.sprite.pixel(50, 49), strip.pixel(50, 49));
    EXPECT_TRUE(kv::shared_strip(dir.file("missing.png")).isNull());
}

TEST(fader, faders_of_one_kind_share_the_strip) {
    kv::fader_medium a(0, 100, 0, false);
    kv::fader_medium b(-100, 100, 0, false);
    kv::fader_small c(0, 100, 0, false);
    kv::fader_small d(0, 10, 0, false);
    // The rest of the test is skipped when the built-in strips are absent from this build.
    if (a.sprite.isNull()) GTEST_SKIP() << "the strips are not built into this program";
    EXPECT_EQ(a.sprite.size(), QSize(200, 4840));
    EXPECT_EQ(a.sprite.constBits(), b.sprite.constBits());
    // Faders of one kind share their disabled strip. For small, that strip is a different image
    // from its normal strip.
    EXPECT_EQ(c.sprite_disabled.constBits(), d.sprite_disabled.constBits());
    EXPECT_NE(c.sprite.constBits(), c.sprite_disabled.constBits());
}

}  // namespace
