#pragma once
// The toolkit's sliders. A fader is a QSlider that paints one cell of a
// pre-rendered strip of 121 frames (frame 0 at the minimum, 120 at the
// maximum), keeps its value linearly or on a logarithmic scale, and reports
// to its owner through std::function members instead of Qt signals.
//
// A change made by dragging reaches the owner from the fader's own paint: each
// paint compares the slider's value with the value last reported, so a burst
// of moves costs at most one call per repaint. The wheel and the keyboard never
// change a fader. Only the base carries Q_OBJECT: every fader reports the
// meta-object of kv::fader, which is the name style sheets address
// ("kv--fader"). GUI thread only.
//
// Slider units: a linear fader's slider value is the value itself; a
// logarithmic fader stores v as (int)(log10(v) * 100000) and needs a positive
// minimum. The hooks receive the value in user units (get_value).

#include <QImage>
#include <QSlider>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace kv {

class fader : public QSlider {
    Q_OBJECT

public:
    fader(double minimum, double maximum, double default_value, bool logarithmic, const QString& sprite);
    fader(double minimum, double maximum, double default_value, bool logarithmic, const QString& sprite,
          const QString& sprite_disabled);

    // Sets the fader to a value in user units. With notify the owner hears of
    // it at once and once more at the next paint; without, not at all.
    void set_value(float value, bool notify);
    // The value in user units.
    float get_value() const;

    QImage sprite;
    QImage sprite_disabled;
    double default_value;
    int last_value;
    bool logarithmic;
    // Paints below the strip; may move the strip by dx, dy.
    std::function<void(QPainter&, int& dx, int& dy)> paint_function;
    std::function<void(float)> value_changed_function;
    std::function<void(float)> left_release_function;
    std::function<void(float)> press_function;
    std::function<void(float)> release_function;
    // While empty, a right click resets the fader to default_value.
    std::function<void()> right_click_function;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    // Where the strip's frame 0 lies and how far each further frame is.
    struct strip_cells {
        QRect frame_0;
        QPoint pitch;
    };
    enum class report { direct, timer };

    // The frame of the current value among frames 0 .. last (0 for an empty range).
    int frame(int last) const;
    // Paints the current frame at (dx, dy), then reports a changed value.
    void paint_strip(const strip_cells& cells, report how);
    // Tells the owner of a value changed since the last paint, then takes the
    // slider value as the last reported one.
    void report_change(report how);
};

// 230 x 22; the contrast, chroma and luminance faders. Reports through a 1 ms timer.
class fader_normal : public fader {
public:
    fader_normal(double minimum, double maximum, double default_value, bool logarithmic, bool center_mark);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// 185 x 22; the cone editor and the skin-tone panel. Its strip leaves the slot
// transparent, so a paint_function can show a colour strip through it.
class fader_medium : public fader {
public:
    fader_medium(double minimum, double maximum, double default_value, bool logarithmic);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// 81 x 12; the navigator's zoom and the settings dialog. Draws a strip of its
// own while disabled.
class fader_small : public fader {
public:
    fader_small(double minimum, double maximum, double default_value, bool logarithmic);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// 22 x 230, frame 0 at the bottom.
class fader_normal_vertical : public fader {
public:
    fader_normal_vertical(double minimum, double maximum, double default_value, bool logarithmic, bool center_mark);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A fader that draws an optional value text, a rounded track with a mark at
// the default and a knob image scaled to the widget's height. Its size is its
// owner's to set. Reports through a 1 ms timer.
class fader_long_round : public fader {
public:
    // The knob image defaults to the toolkit's round knob.
    fader_long_round(double minimum, double maximum, double default_value, bool logarithmic,
                     const QString& knob = QStringLiteral(":/gui/radio/checked.png"));

    // With %1 for the shown value; empty: no text, and the track takes the height.
    QString text_format;
    // When display_low and display_high differ, the shown value runs from
    // display_low over display_mid to display_high along the track.
    float display_low = 0;
    float display_mid = 0;
    float display_high = 0;
    int decimals = 0;
    // When set, gives the shown value for the value in user units.
    std::function<float(float)> display_function;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float displayed_value() const;
};

}  // namespace kv
