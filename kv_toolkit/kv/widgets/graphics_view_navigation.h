#pragma once
// A small overview of a graphics view's scene that frames the part the view
// shows; pressing or dragging in it recentres the view.
#include <QColor>
#include <QGraphicsView>
#include <QImage>
#include <QPointer>
#include <QString>

namespace kv {

class graphics_view;

class graphics_view_navigation : public QGraphicsView {
    Q_OBJECT

public:
    graphics_view_navigation(graphics_view* view, bool fixed_size);

    void set_style_sheet(const QString& declarations);
    void set_background_color(const QColor& color);
    void update_stylesheet();
    // Sizes the overview, then fits all items into it (aspect ignored).
    void fit();

    // Guarded: the view may be deleted before the overview.
    QPointer<graphics_view> view;
    char background_mode = 0;
    QImage background_texture;
    QImage* navigator_image = nullptr;
    bool fixed_size;
    QString style_declarations = QStringLiteral("border:none;");
    QColor background_color = QColor(0, 0, 0);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Without fixed_size: 240 wide (150 high at most) in the items' aspect.
    void apply_automatic_size();
    void recentre(const QPoint& pos);
};

}  // namespace kv
