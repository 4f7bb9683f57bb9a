#pragma once
// The rotary control: a QDial that paints itself from a strip of 61 frames,
// holds a float value (the QDial itself counts in thousandths), goes back to
// its default on a right click and reports to its owner through std::function
// members. A drag reaches the owner from the dial's own paint, which compares
// the knob's position with the value last applied. dial_text is an optional
// numeric field linked to a dial; the two forget each other when either is
// deleted, so a field that loses its focus after its dial is gone, or a dial
// set after its field is gone, touches no freed widget. GUI thread only.

#include <QDial>
#include <QImage>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace kv {

class dial_text;

class dial : public QDial {
    Q_OBJECT

public:
    // The knob turns over minimum .. maximum; setValue_float accepts
    // lower .. upper, which may be wider: such a value is kept and shown by a
    // knob at its end.
    dial(double minimum, double maximum, double default_value, float lower, float upper, QWidget* parent = nullptr);
    dial(double minimum, double maximum, double default_value, QWidget* parent = nullptr);
    ~dial() override;

    void setValue_float(float v);
    void set_line_edit(dial_text* t);

    QImage sprite;
    dial_text* line_edit = nullptr;
    float default_value;
    // Empty until a value is applied, so that the first setValue_float always applies.
    std::optional<float> last_value;
    std::optional<float> current_value;
    float lower;
    float upper;
    std::function<void(float)> value_changed_function;
    // Paints below the strip; may move the strip by dx, dy.
    std::function<void(QPainter&, int& dx, int& dy)> paint_function;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Writes v into the linked field with 2, 1 or 0 decimals by its size.
    void show_text(float v);
};

class dial_text : public QLineEdit {
    Q_OBJECT

public:
    // format holds %1 for the value.
    dial_text(double minimum, double maximum, QString format);
    ~dial_text() override;

    kv::dial* dial = nullptr;
    QString format;

public slots:
    void text_changed(QString text);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void apply_text(QString text);
};

}  // namespace kv
