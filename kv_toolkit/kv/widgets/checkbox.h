#pragma once
// Dark check boxes: indicator images from the "gui" resources or a plain
// coloured box, and a flat variant that draws its own indicator image.

#include <QCheckBox>
#include <QColor>
#include <QImage>

namespace kv {

class checkbox : public QCheckBox {
    Q_OBJECT

public:
    explicit checkbox(const QString& text, QWidget* parent = nullptr, bool checked = false);

    // Builds the style sheet. Without a checked image the indicator is either
    // the toolkit's images (fill transparent black) or a box in the fill
    // colour; an unchecked image alone is not used.
    void init(int spacing, const QColor& fill, const QString& checked_image, const QString& unchecked_image,
              const QColor& text_color);
};

class checkbox_flat : public checkbox {
    Q_OBJECT

public:
    // The three indicator images are read from the given paths.
    checkbox_flat(const QString& text, const QString& checked_image, const QString& unchecked_image,
                  const QString& disabled_image, QWidget* parent = nullptr, bool checked = false);

    QImage checked_image, unchecked_image, disabled_image;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv
