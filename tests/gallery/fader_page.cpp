/*
 * Builds the gallery's fader page: a widget in the program's dark colours with, on the left, a
 * grid of each fader kind at its minimum, middle and maximum plus a row of dials, and on the right
 * two vertical faders, four fold sections and a small window laid out by the toolkit's grid
 * holding an open and a folded fold. Every widget is created with new and placed in a layout under
 * the page, so the caller takes over the returned page and must show or delete it. The helpers
 * above fader_page only build and return widgets and keep no state.
 */
#include "fader_page.h"

#include "kv/widgets/dial.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/fader_normal_vertical_texts.h"
#include "kv/widgets/qt_layout.h"
#include "kv/widgets/qt_widget_fold.h"
#include "kv/widgets/widget_fold.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPalette>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace gallery {

namespace {

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet("color:rgb(198,213,210);");
    return label;
}

// Minimum, middle and maximum of one kind of fader, in one row of the grid.
template <class Make>
void three_positions(QGridLayout* grid, int row, const QString& name, Make make) {
    // Column 0 holds the caption and columns 1 to 3 the three faders.
    grid->addWidget(caption(name), row, 0);
    int column = 1;
    for (float v : {0.0f, 50.0f, 100.0f}) {
        // make is called once per cell, so each position gets its own widget.
        kv::fader* f = make();
        f->set_value(v, false);
        grid->addWidget(f, row, column++);
    }
}

QWidget* fold_content() {
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(caption("content of the section"));
    layout->addWidget(new kv::fader_medium(0, 100, 30, false));
    return content;
}

// The content layout gets 10 pixel side margins and 5 below; arrows switches the fold to its
// alternate button design.
kv::widget_fold* fold(const QString& title, bool open, bool arrows) {
    auto* f = new kv::widget_fold(title, nullptr, 300, open);
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(10, 0, 10, 5);
    layout->addWidget(fold_content());
    f->set_content_layout(layout);
    if (arrows) f->set_alternate_button_design();
    return f;
}

}  // namespace

QWidget* fader_page() {
    auto* page = new QWidget();
    page->setObjectName("fader_page");
    // The program's dark theme, as far as these widgets show it.
    page->setAutoFillBackground(true);
    // Starts from the page's palette and only recolours the window, base and button backgrounds
    // and the three text roles.
    QPalette dark = page->palette();
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        dark.setColor(role, QColor(47, 47, 47));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(198, 213, 210));
    page->setPalette(dark);
    // Style sheets start again from the application's palette; the fold's
    // content area takes the window colour as in the program's sheet.
    page->setStyleSheet(
        "QScrollArea{background-color:rgb(47,47,47);}QLabel{color:rgb(198,213,210);}"
        "QPushButton{color:rgb(198,213,210);background-color:rgb(36,36,36);border:1px solid rgb(99,99,99);"
        "padding:2px 8px;}");
    auto* columns = new QHBoxLayout(page);

    auto* left = new QGridLayout();
    left->setHorizontalSpacing(16);
    left->setVerticalSpacing(10);
    int row = 0;
    // row++ hands out rows 0 to 7 to the eight fader kinds, so the dial row below lands on 8 and
    // the stretch on row 9.
    three_positions(left, row++, "normal, centre mark", [] { return new kv::fader_normal(0, 100, 50, false, true); });
    three_positions(left, row++, "normal", [] { return new kv::fader_normal(0, 100, 50, false, false); });
    three_positions(left, row++, "medium", [] { return new kv::fader_medium(0, 100, 50, false); });
    three_positions(left, row++, "medium, hue strip", [] {
        auto* f = new kv::fader_medium(0, 100, 50, false);
        f->paint_function = [](QPainter& painter, int&, int&) {
            // The hue strip spans x 12 to 171, 159 pixels, at y 7 and 4 pixels high; stops fall
            // every sixth of the width at hue i*60 mod 360, so both ends are red because 0 and 360
            // both give 0.
            QLinearGradient hue(12, 0, 171, 0);
            for (int i = 0; i <= 6; ++i) hue.setColorAt(i / 6.0, QColor::fromHsv((i * 60) % 360, 255, 230));
            painter.fillRect(QRect(12, 7, 159, 4), hue);
        };
        return f;
    });
    three_positions(left, row++, "small", [] { return new kv::fader_small(0, 100, 50, false); });
    three_positions(left, row++, "small, disabled", [] {
        auto* f = new kv::fader_small(0, 100, 50, false);
        f->setEnabled(false);
        return f;
    });
    three_positions(left, row++, "medium, disabled", [] {
        auto* f = new kv::fader_medium(0, 100, 50, false);
        f->setEnabled(false);
        return f;
    });
    three_positions(left, row++, "long round", [] {
        auto* f = new kv::fader_long_round(0, 100, 50, false);
        f->text_format = "Amount: %1 %";
        f->setFixedSize(230, 42);
        return f;
    });

    auto* dials = new QHBoxLayout();
    // Three dials sharing the range 0 to 255, each drawn on the same background image.
    for (int v : {0, 64, 255}) {
        auto* d = new kv::dial(0, 255, v);
        d->setFixedSize(77, 61);
        d->paint_function = [](QPainter& painter, int& dx, int& dy) {
            // Static, so the image is loaded once and shared by all three dials' paint functions.
            static const QImage background(":/gui/poti/background.png");
            painter.drawImage(0, 0, background);
            dx = 20;
            dy = 6;
        };
        dials->addWidget(d);
    }
    auto* texts = new kv::dial_text(0, 255, "%1");
    auto* linked = new kv::dial(0, 255, 64);
    linked->setFixedSize(33, 40);
    // The dial is tied to the text field through set_line_edit; both use the range 0 to 255.
    linked->set_line_edit(texts);
    texts->setFixedWidth(50);
    texts->setStyleSheet("background-color:rgb(38,38,38);color:rgb(198,213,210);border:1px solid rgb(99,99,99);");
    dials->addWidget(linked);
    dials->addWidget(texts);
    dials->addStretch(1);
    left->addWidget(caption("dial"), row, 0);
    // Placed in row 8 spanning the three fader columns; the stretch on the next row keeps all rows
    // at the top.
    left->addLayout(dials, row++, 1, 1, 3);
    left->setRowStretch(row, 1);
    columns->addLayout(left);

    auto* verticals = new QHBoxLayout();
    verticals->addWidget(new kv::fader_normal_vertical_texts(0, 100, 80, false, true, "+", "-"));
    verticals->addWidget(new kv::fader_normal_vertical_texts(0, 100, 20, false, false, "", ""));
    auto* right = new QVBoxLayout();
    right->addLayout(verticals);

    right->addWidget(fold("Navigator", true, false));
    right->addWidget(fold("Histogram", false, false));
    right->addWidget(fold("Arrows, open", true, true));
    right->addWidget(fold("Arrows, closed", false, true));

    auto* grid_window = new QWidget();
    grid_window->setFixedSize(260, 160);
    auto* grid = new kv::qt::layout(grid_window, 1);
    auto* open_grid_fold = grid->add(new kv::qt::widget_fold("grid fold"), kv::qt::property::row_height = 70);
    open_grid_fold->content_layout->add(caption("open"), kv::qt::property::row_height = 20);
    auto* folded = grid->add(new kv::qt::widget_fold("grid fold, folded"), kv::qt::property::row_height = 70);
    folded->content_layout->add(caption("hidden"), kv::qt::property::row_height = 20);
    // Clicking the fold button after the content is added shows the folded state.
    folded->fold_button->click();
    right->addWidget(grid_window);
    right->addStretch(1);
    columns->addLayout(right);
    return page;
}

}  // namespace gallery
