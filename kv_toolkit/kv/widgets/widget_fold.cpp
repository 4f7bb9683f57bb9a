/*
 * Animates a section between two heights: three property animations in one parallel group drive
 * the fold's minimum and maximum height and the content area's maximum height between the closed
 * and open values that set_content_layout measures. Each state change passes through the header
 * button's clicked signal, whose handler picks the group's direction from the new check state; the
 * group's finished signal then reports that state.
 */
#include "kv/widgets/widget_fold.h"

#include "kv/widgets/gui_resources.h"
#include "kv/widgets/theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

widget_fold::widget_fold(const QString& title, QAbstractButton* header_button, int duration, bool open, QWidget* parent)
    : QWidget(parent),
      header_button(header_button),
      animations(new QParallelAnimationGroup(this)),
      content_area(new QScrollArea()),
      duration(duration),
      initially_open(open),
      fold_row_layout(new QHBoxLayout()) {
    init_gui_resources();
    setStyleSheet(QStringLiteral("*{color:rgb(150,150,150);}"));
    const bool own_button = header_button == nullptr;
    if (own_button) {
        auto* box = new QCheckBox(title);
        box->setStyleSheet(
            theme::sheet("QCheckBox{font-size: 16px;}QCheckBox::indicator:unchecked{image:url(:/gui/fold_closed.png);}"
                         "QCheckBox::indicator:checked{image:url(:/gui/fold_open.png);}@tooltip"));
        this->header_button = box;
    }
    this->header_button->setCheckable(true);
    this->header_button->setChecked(open);

    content_area->setObjectName(QStringLiteral("kv--widget_fold.scroll"));
    content_area->setStyleSheet(QStringLiteral("kv--widget_fold.scroll { border: none; }"));
    content_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    content_area->setFrameStyle(0);
    // The content starts shut at height zero; the closed height measured in set_content_layout
    // relies on this.
    content_area->setMaximumHeight(0);
    content_area->setMinimumHeight(0);

    // The order matters: set_content_layout gives the last animation the content heights and each
    // one before it the fold heights.
    animations->addAnimation(new QPropertyAnimation(this, "minimumHeight"));
    animations->addAnimation(new QPropertyAnimation(this, "maximumHeight"));
    animations->addAnimation(new QPropertyAnimation(content_area, "maximumHeight"));

    auto* main_layout = new QVBoxLayout();
    main_layout->setSpacing(0);
    main_layout->setContentsMargins(0, 0, 0, 0);
    fold_row_layout->setContentsMargins(10, 5, 10, 5);
    fold_row_layout->setSpacing(10);
    fold_row_layout->addWidget(this->header_button);
    // A made check box shows the title itself.
    if (!own_button) {
        auto* label = new QLabel(title);
        label->setStyleSheet(QStringLiteral("QLabel{font-size: 16px; }"));
        fold_row_layout->addWidget(label);
    }
    fold_row_layout->addStretch(1);
    main_layout->addLayout(fold_row_layout);
    main_layout->addWidget(content_area, 1);
    setLayout(main_layout);

    // Forward always leads away from the initial state, Backward back to it; a
    // click during the run turns the running group round.
    connect(this->header_button, &QAbstractButton::clicked, this->header_button, [this](bool checked) {
        // With initially_open true, unchecking gives checked != initially_open, so Forward runs
        // from open to closed; checking again runs Backward to open.
        animations->setDirection(checked == initially_open ? QAbstractAnimation::Backward
                                                           : QAbstractAnimation::Forward);
        animations->start();
    });
}

void widget_fold::set_content_layout(QLayout* layout) {
    // Deleting the old layout, if any, lets setLayout take the new one, since a widget keeps a
    // layout it already has.
    delete content_area->layout();
    content_area->setLayout(layout);
    const int content_height = layout->sizeHint().height();
    // The content area is still held at height 0 here, so this is the header's height: a fold hint
    // of 30 and a content hint of 120 give closed 30 and open 150.
    const int closed_height = sizeHint().height() - content_area->maximumHeight();
    const int open_height = closed_height + content_height;
    if (initially_open) {
        // Pins the fold open at the start, as the animations move the heights only after a click.
        content_area->setMaximumHeight(content_height);
        setMinimumHeight(open_height);
        setMaximumHeight(open_height);
    }
    const int last = animations->animationCount() - 1;
    for (int i = 0; i < last; ++i) {
        auto* animation = static_cast<QPropertyAnimation*>(animations->animationAt(i));
        animation->setDuration(duration);
        animation->setStartValue(initially_open ? open_height : closed_height);
        animation->setEndValue(initially_open ? closed_height : open_height);
    }
    auto* content = static_cast<QPropertyAnimation*>(animations->animationAt(last));
    content->setDuration(duration);
    content->setStartValue(initially_open ? content_height : 0);
    content->setEndValue(initially_open ? 0 : content_height);
    // UniqueConnection keeps a second call from reporting each state change twice.
    connect(animations, &QAbstractAnimation::finished, this, &widget_fold::animation_finished, Qt::UniqueConnection);
}

void widget_fold::animation_finished() {
    // Reads the button rather than the direction, so the signals give the state the last run ended
    // in.
    const bool checked = header_button->isChecked();
    if (checked)
        emit opened();
    else
        emit closed();
    emit state_changed(checked);
}

void widget_fold::set_alternate_button_design() {
    header_button->setStyleSheet(theme::sheet(
        "QCheckBox{font-size:16px;spacing:7px;}QCheckBox::indicator:unchecked{image:url(:/gui/checkbox/"
        "icon_arrow_down_2.png);width:14px;height:14px;}QCheckBox::indicator:checked  {image:url(:/gui/checkbox/"
        "icon_arrow_up_2.png);width:14px;height:14px;}@tooltip"));
}

QHBoxLayout* widget_fold::get_fold_row_layout() {
    return fold_row_layout;
}

void widget_fold::insert_into_header_before_stretch(QWidget* w, int stretch, Qt::Alignment alignment) {
    // Index count() - 1 places w ahead of the row's last item; while only the button, its label
    // and the stretch are there, that is the stretch, and later calls stay in call order.
    fold_row_layout->insertWidget(fold_row_layout->count() - 1, w, stretch, alignment);
}

void widget_fold::insert_into_header_after_stretch(QWidget* w, int stretch, Qt::Alignment alignment) {
    fold_row_layout->addWidget(w, stretch, alignment);
}

bool widget_fold::is_folded() const {
    return !header_button->isChecked();
}

void widget_fold::click_header(bool checked) {
    header_button->setChecked(checked);
    // setChecked does not emit clicked, so clicked is emitted by hand with the new state: the
    // animation runs and other receivers see a click.
    emit header_button->clicked(checked);
}

void widget_fold::open() {
    // Acts only when the state differs, so an open fold gets no animation and no signals.
    if (!header_button->isChecked()) click_header(true);
}

void widget_fold::close() {
    if (header_button->isChecked()) click_header(false);
}

void widget_fold::toggle() {
    click_header(!header_button->isChecked());
}

void widget_fold::set_folded(bool folded) {
    // Folded means unchecked, hence the negation.
    if (folded != is_folded()) click_header(!folded);
}

}  // namespace kv
