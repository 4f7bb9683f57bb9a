/*
 * Implements the faders. The base keeps the slider in linear or log10 units, paints the strip cell
 * chosen by the value, and passes mouse input to the owner's hooks; each subclass fixes its size,
 * strip layout and reporting mode. value_changed_function is reached in three ways: from set_value
 * with notify, from every mouse release, and from report_change after each paint, which compares
 * the slider with last_value. fader_long_round draws its own track, default mark and scaled knob
 * instead of a strip cell.
 */
#include "kv/widgets/fader.h"

#include "kv/widgets/fader_strip.h"
#include "kv/widgets/theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Passed to frame() as the last index, so a cell's offset in the strip is pitch times 0 .. 120.
constexpr int fader_frames = 120;  // frames 0 .. 120
// A logarithmic slider holds log10(v) times this, truncated: v = 100 is stored as 200000 and v = 1
// as 0, so 0.1 .. 10 becomes the range -100000 .. 100000.
constexpr double log_scale = 100000.0;

const QString tooltip_style = theme::tooltip();

// The strips with and without the centre mark.
QString center_mark_strip(const char* pattern, bool center_mark) {
    // %1 becomes empty with the mark and "no_" without it, so "fader_normal_%1center_mark.png"
    // names either fader_normal_center_mark.png or fader_normal_no_center_mark.png.
    return QString::fromLatin1(pattern).arg(center_mark ? QString() : QStringLiteral("no_"));
}

}  // namespace

fader::fader(double minimum, double maximum, double default_value, bool logarithmic, const QString& sprite)
    : fader(minimum, maximum, default_value, logarithmic, sprite, QString()) {}

fader::fader(double minimum, double maximum, double default_value, bool logarithmic, const QString& sprite,
             const QString& sprite_disabled)
    : QSlider(),
      sprite(shared_strip(sprite)),
      sprite_disabled(sprite_disabled.isEmpty() ? QImage() : shared_strip(sprite_disabled)),
      default_value(default_value),
      // In user units also for a logarithmic fader, which therefore reports
      // its value at its first paint.
      last_value(static_cast<int>(default_value)),
      logarithmic(logarithmic) {
    setFocusPolicy(Qt::NoFocus);
    setOrientation(Qt::Horizontal);
    if (logarithmic)
        setRange(static_cast<int>(std::log10(minimum) * log_scale), static_cast<int>(std::log10(maximum) * log_scale));
    else
        setRange(static_cast<int>(minimum), static_cast<int>(maximum));
    // The hooks are still empty here, so notify calls no one; it only leaves last_value as
    // initialised, and the first paint compares against that.
    set_value(static_cast<float>(default_value), true);
}

float fader::get_value() const {
    // Slider 200000 reads back as 10^2 = 100; the truncation in set_value can leave the read-back
    // slightly off the value that was set.
    if (logarithmic) return static_cast<float>(std::pow(10.0, value() / log_scale));
    return static_cast<float>(value());
}

void fader::set_value(float v, bool notify) {
    // A NaN would pass every range test below; it is no value to set.
    if (std::isnan(v)) return;
    float reported = v;
    if (logarithmic) {
        // Out-of-range requests are dropped here, while the linear branch clamps them into the
        // range.
        if (v < std::pow(10.0, minimum() / log_scale) || v > std::pow(10.0, maximum() / log_scale)) return;
        // Values that round to the same integer count as unchanged: at 2.3, a request for 2.4 does
        // nothing.
        if (std::nearbyint(get_value()) == std::nearbyint(v)) return;
        setValue(static_cast<int>(static_cast<double>(std::log10(v)) * log_scale));
    } else {
        // Compared after truncation: at 5, a request for 5.7 does nothing; with range 0 .. 100, a
        // request for 150 sets 100 and reports 100.
        if (std::trunc(static_cast<double>(v)) == value()) return;
        reported = v < minimum() ? static_cast<float>(minimum()) : std::min(v, static_cast<float>(maximum()));
        setValue(static_cast<int>(reported));
    }
    if (notify) {
        // last_value stays, so the next paint reports the new value once more.
        if (value_changed_function) value_changed_function(reported);
    } else {
        // Taking the new slider value as already reported keeps the next paint silent.
        last_value = value();
    }
}

void fader::mousePressEvent(QMouseEvent* event) {
    QSlider::mousePressEvent(event);
    if (press_function) press_function(get_value());
}

void fader::mouseReleaseEvent(QMouseEvent* event) {
    // Every release, whatever the button, ends with release_function, value_changed_function (even
    // when nothing changed) and sliderReleased, in that order, before the base handles it.
    if (event->button() == Qt::LeftButton && left_release_function) left_release_function(get_value());
    if (event->button() == Qt::RightButton) {
        // With no hook, the reset uses notify, so the owner hears of it at once, again from the
        // value_changed_function call below, and again at the next paint.
        if (right_click_function)
            right_click_function();
        else
            set_value(static_cast<float>(default_value), true);
    }
    if (release_function) release_function(get_value());
    if (value_changed_function) value_changed_function(get_value());
    emit sliderReleased();
    QSlider::mouseReleaseEvent(event);
}

// These bodies never call the base, so the wheel and the keys never move the slider.
void fader::wheelEvent(QWheelEvent*) {}
void fader::keyPressEvent(QKeyEvent*) {}
void fader::keyReleaseEvent(QKeyEvent*) {}

int fader::frame(int last) const {
    // An empty range would divide by zero; it shows the first frame.
    if (maximum() == minimum()) return 0;
    // Computed in 64 bits, so max - min cannot overflow int. Example: range -100000 .. 100000 at
    // value 0 with last 120 gives 100000 / 200000 * 120 = frame 60.
    const float span = static_cast<float>(static_cast<qint64>(maximum()) - minimum());
    return static_cast<int>(static_cast<float>(static_cast<qint64>(value()) - minimum()) / span * last);
}

void fader::paint_strip(const strip_cells& cells, report how) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    int dx = 0;
    int dy = 0;
    if (paint_function) paint_function(painter, dx, dy);
    const QImage* strip = &sprite;
    // A disabled fader uses its own disabled strip when one was loaded; otherwise it draws the
    // normal strip at half opacity.
    if (!isEnabled()) {
        if (!sprite_disabled.isNull())
            strip = &sprite_disabled;
        else
            painter.setOpacity(0.5);
    }
    // For fader_normal at frame 60, the source is QRect(10, 9 + 60 * 40, 230, 22), that is y =
    // 2409, drawn one to one.
    const QRect source = cells.frame_0.translated(cells.pitch * frame(fader_frames));
    painter.drawImage(QRect(QPoint(dx, dy), source.size()), *strip, source);
    painter.end();
    report_change(how);
}

void fader::report_change(report how) {
    // Nothing is reported without a hook or without a change since the last report; last_value is
    // updated below in either case.
    if (value_changed_function && last_value != value()) {
        if (how == report::direct) {
            value_changed_function(get_value());
        } else {
            last_value = value();
            // The value is read when the timer fires; a fader deleted before
            // then takes its timer with it.
            QTimer::singleShot(1, Qt::PreciseTimer, this, [this] {
                if (value_changed_function) value_changed_function(get_value());
            });
        }
    }
    last_value = value();
}

fader_normal::fader_normal(double minimum, double maximum, double default_value, bool logarithmic, bool center_mark)
    : fader(minimum, maximum, default_value, logarithmic,
            center_mark_strip(":/gui/fader/fader_normal_%1center_mark.png", center_mark)) {
    setStyleSheet(QStringLiteral("QSlider::groove:horizontal{height: 14px; background: rgba(255,255,255,64); "
                                 "margin: 2px 0;}QSlider::handle:horizontal{background: rgba(127,127,127,127); "
                                 "width: 35px; margin: -2px 0;}") +
                  tooltip_style);
    setFixedSize(sizeHint());
}

QSize fader_normal::sizeHint() const {
    return QSize(230, 22);
}

void fader_normal::paintEvent(QPaintEvent*) {
    // Frame 0 of the strip starts at (10, 9), and each later frame lies 40 px lower.
    paint_strip({QRect(10, 9, 230, 22), QPoint(0, 40)}, report::timer);
}

fader_medium::fader_medium(double minimum, double maximum, double default_value, bool logarithmic)
    : fader(minimum, maximum, default_value, logarithmic,
            QStringLiteral(":/gui/fader/fader_medium_no_center_mark.png")) {
    setStyleSheet(QStringLiteral("QSlider::groove:horizontal{height:14px;background:rgba(255,255,255,64);margin: 2px "
                                 "0;}QSlider::handle:horizontal{background:rgba(127,127,127,127);width:28px;margin:-"
                                 "2px 0;}") +
                  tooltip_style);
    setFixedSize(sizeHint());
}

QSize fader_medium::sizeHint() const {
    return QSize(185, 22);
}

void fader_medium::paintEvent(QPaintEvent*) {
    paint_strip({QRect(8, 9, 185, 22), QPoint(0, 40)}, report::direct);
}

fader_small::fader_small(double minimum, double maximum, double default_value, bool logarithmic)
    : fader(minimum, maximum, default_value, logarithmic, QStringLiteral(":/gui/fader/fader_small.png"),
            QStringLiteral(":/gui/fader/fader_small_disabled.png")) {
    setStyleSheet(QStringLiteral("QSlider{border: none;} ") + tooltip_style);
    setFixedSize(sizeHint());
}

QSize fader_small::sizeHint() const {
    return QSize(81, 12);
}

void fader_small::paintEvent(QPaintEvent*) {
    paint_strip({QRect(2, 10, 81, 12), QPoint(0, 32)}, report::direct);
}

fader_normal_vertical::fader_normal_vertical(double minimum, double maximum, double default_value, bool logarithmic,
                                             bool center_mark)
    : fader(minimum, maximum, default_value, logarithmic,
            center_mark_strip(":/gui/fader/fader_normal_%1center_mark_vertical.png", center_mark)) {
    setStyleSheet(
        QStringLiteral("QSlider::groove:vertical{ width:14px;background:rgba(255,255,255, 64);margin:  0px "
                       "  2px 0px   0px;}QSlider::handle:vertical{height:35px;background:rgba(127,127,127,"
                       "127);margin:  0px  -2px 0px   0px;}"));
    setFixedSize(22, 230);
    setOrientation(Qt::Vertical);
}

void fader_normal_vertical::paintEvent(QPaintEvent*) {
    paint_strip({QRect(9, 10, 22, 230), QPoint(40, 0)}, report::direct);
}

fader_long_round::fader_long_round(double minimum, double maximum, double default_value, bool logarithmic,
                                   const QString& knob)
    : fader(minimum, maximum, default_value, logarithmic, knob) {
    setStyleSheet(tooltip_style);
}

float fader_long_round::displayed_value() const {
    const float v = get_value();
    if (display_function) return display_function(v);
    if (display_low == display_high) return v;
    const double span = static_cast<double>(maximum()) - minimum();
    // p is the slider position from 0 to 1, not the user value, so on a logarithmic fader the
    // mapping follows the track. With low 0, mid 50 and high 200, p = 0.25 shows 25 and p = 0.75
    // shows 125.
    const double p = span == 0 ? 0.0 : (value() - minimum()) / span;
    if (p < 0.5) return static_cast<float>(display_low + (display_mid - display_low) * 2 * p);
    return static_cast<float>(display_mid + (display_high - display_mid) * 2 * (p - 0.5));
}

void fader_long_round::paintEvent(QPaintEvent*) {
    const int w = width();
    const int h = height();
    const bool with_text = !text_format.isEmpty();
    // The knob's side is the height less 5, less another 20 when the text takes the top; for
    // example, h = 40 with text gives 15.
    const int s = h - 5 + (with_text ? -20 : 0);

    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    int dx = 0;
    int dy = 0;
    if (paint_function) paint_function(painter, dx, dy);
    if (!isEnabled()) painter.setOpacity(0.5);

    if (with_text) {
        painter.setPen(QColor(228, 228, 228));
        QFont font = painter.font();
        font.setPixelSize(12);
        font.setWeight(75);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, w, h), text_format.arg(QString::number(double(displayed_value()), 'f', decimals)),
                         QTextOption());
    }

    // The mark stands where the default value puts the knob's centre; for a
    // logarithmic fader that is the default's slider position.
    const double span = static_cast<double>(maximum()) - minimum();
    const double default_position =
        logarithmic ? static_cast<double>(static_cast<int>(std::log10(default_value) * log_scale)) : default_value;
    const float f = span == 0 ? 0.0f : static_cast<float>((default_position - minimum()) / span);
    // The mark sits where the knob's centre would be: s / 2 plus (w - s) times the fraction. With
    // w = 200, s = 15 and f = 0.5 this is 7 + 92.5, so x = 99.
    const int mark_x = static_cast<int>(static_cast<float>(s / 2) + static_cast<float>(w - s) * f);
    const QColor line(80, 80, 80);
    painter.setPen(QPen(line, 2));
    painter.drawLine(mark_x, with_text ? 17 : -3, mark_x, h);

    painter.setPen(QPen(line, 1));
    painter.setBrush(QColor(56, 56, 56));
    const int radius = (with_text ? h - 25 : h - 5) / 2;
    painter.drawRoundedRect(QRect(1, with_text ? 21 : 1, w - 2, with_text ? h - 27 : h - 7), radius, radius);

    // The knob's left edge runs from 0 to w - s, so its centre follows the mark's formula for the
    // same position.
    const int knob_x = span == 0 ? 0
                                 : static_cast<int>(static_cast<float>(w - s) *
                                                    static_cast<float>(static_cast<qint64>(value()) - minimum()) /
                                                    static_cast<float>(span));
    painter.drawImage(QRect(knob_x, with_text ? 20 : 0, s, s), sprite);
    painter.end();
    report_change(report::timer);
}

}  // namespace kv
