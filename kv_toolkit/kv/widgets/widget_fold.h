#pragma once
// A section with a header row that the user opens and closes; the content
// slides open and shut. The header button's check state is the section's
// state (checked = open); by default it is a check box whose indicator shows
// the state. Every change goes through the button's clicked signal, so the
// animation runs and any other receiver of that signal sees the change.
// opened(), closed() and state_changed() come when the animation has ended;
// is_folded() answers the new state at once. GUI thread only.

#include <QWidget>

class QAbstractButton;
class QHBoxLayout;
class QLayout;
class QParallelAnimationGroup;
class QScrollArea;

namespace kv {

class widget_fold : public QWidget {
    Q_OBJECT

public:
    // With a null header_button the fold makes a check box showing the title;
    // a caller's button gets the title as a label beside it.
    widget_fold(const QString& title, QAbstractButton* header_button = nullptr, int duration = 300, bool open = true,
                QWidget* parent = nullptr);

    // Installs the content and measures the open and closed heights; call once.
    void set_content_layout(QLayout* layout);
    // Arrows in place of the fold indicators: down while closed, up while open.
    void set_alternate_button_design();
    QHBoxLayout* get_fold_row_layout();
    // Into the header row before its stretch, that is after the widgets
    // inserted so far.
    void insert_into_header_before_stretch(QWidget* w, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());
    // At the right end of the header row.
    void insert_into_header_after_stretch(QWidget* w, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());

    bool is_folded() const;
    void set_folded(bool folded);

public slots:
    void open();
    void close();
    void toggle();

signals:
    void opened();
    void closed();
    void state_changed(bool open);

private slots:
    void animation_finished();

private:
    // Checks or unchecks the header button as a click would.
    void click_header(bool checked);

    QAbstractButton* header_button;
    // The fold's minimum and maximum height, then the content's maximum height.
    QParallelAnimationGroup* animations;
    QScrollArea* content_area;
    int duration;
    // Fixes which end of the animations is the open one.
    bool initially_open;
    QHBoxLayout* fold_row_layout;
};

}  // namespace kv
