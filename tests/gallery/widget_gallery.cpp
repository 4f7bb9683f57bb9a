// Shows the widget kit's widgets in their states on dark pages and writes a
// screenshot of each page: widget_gallery [output folder [resource files]].
// Run it under a real display server (xvfb-run -a) to see the fonts as users
// do. Binary resource files (rcc -binary) named after the folder are
// registered first, so the pages can be seen with images not linked in.
#include "kv/widgets/button.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/button_toggle.h"
#include "kv/widgets/checkbox.h"
#include "kv/widgets/clickable_label.h"
#include "kv/widgets/combobox.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/histogram.h"
#include "kv/widgets/input_dialog.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/message_box.h"
#include "kv/widgets/panel.h"
#include "kv/widgets/qt_layout.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResource>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <functional>
#include <iostream>

namespace p = kv::qt::property;

namespace {

// Set by main before any page is saved; save writes into it.
QString out_dir;

// Icon colours shared by every icon button on the buttons page.
const kv::pixel_argb hover_colour(255, 240, 240, 240);
const kv::pixel_argb normal_colour(255, 129, 136, 133);

// Writes gallery_<name>.png from the widget's current rendering and prints the path.
void save(QWidget* w, const QString& name) {
    const QString path = QDir(out_dir).filePath("gallery_" + name + ".png");
    w->grab().save(path);
    std::cout << path.toStdString() << "\n";
}

// The object name makes the #page rule colour only this widget's ground while the * rule gives
// every child the text colour; WA_StyledBackground is needed for a plain QWidget to paint a
// style-sheet background.
QWidget* dark_page(int w, int h) {
    auto* page = new QWidget;
    page->setObjectName("page");
    // As the main window's central widget: the text colour for all, the dark ground.
    page->setStyleSheet("*{color: rgb(198,213,210);}#page{background-color:rgb(47,47,47);}");
    page->setAttribute(Qt::WA_StyledBackground);
    page->resize(w, h);
    return page;
}

QLabel* caption(const QString& text) {
    auto* l = new QLabel(text);
    l->setStyleSheet("color:rgb(160,160,160);font-size:11px;");
    return l;
}

// A single-colour icon (the file is a mask) and a multicolour one.
QString write_icons(const QTemporaryDir& dir) {
    // Both images are 13 by 13 and transparent outside what is drawn; the painters sit in their
    // own blocks so they have finished before the images are saved.
    QImage mask(13, 13, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(QRectF(1.5, 1.5, 10, 10));
        painter.drawLine(QPointF(6.5, 3.5), QPointF(6.5, 9.5));
        painter.drawLine(QPointF(3.5, 6.5), QPointF(9.5, 6.5));
    }
    mask.save(dir.filePath("plus.png"));
    QImage colours(13, 13, QImage::Format_ARGB32);
    colours.fill(Qt::transparent);
    {
        QPainter painter(&colours);
        painter.fillRect(1, 1, 5, 11, QColor(129, 136, 133));
        painter.fillRect(7, 1, 5, 11, QColor(160, 60, 50));
    }
    colours.save(dir.filePath("eye.png"));
    // The files exist only as long as dir does, so the caller must keep it alive while the icons
    // are used.
    return dir.path();
}

QWidget* buttons_page(const QString& icons) {
    QWidget* page = dark_page(640, 260);
    auto* l = new kv::qt::layout(page, 5);
    // One property list reused for every cell of the page, each 36 pixels high with the same
    // margins.
    const kv::qt::property_list cell(p::row_height = 36, p::margin = {4, 5, 4, 5});
    // The program's icons when they are there, drawn stand-ins otherwise.
    const QString plus =
        QFile::exists(":/images/icon_pipette_plus.png") ? ":/images/icon_pipette_plus.png" : icons + "/plus.png";
    const QString eye =
        QFile::exists(":/images/icon_eye_active.png") ? ":/images/icon_eye_active.png" : icons + "/eye.png";

    auto dark = [&](const QString& text) {
        auto* b = new kv::button_dark(text);
        b->set_icon(plus, 6, -1, hover_colour, normal_colour);
        b->set_extra_padding(12);
        return b;
    };
    l->add(caption("dark"), cell);
    l->add(caption("normal"), cell);
    l->add(caption("checked"), cell);
    l->add(caption("disabled"), cell);
    l->add(caption("hovered"), cell);
    l->add(caption("with icon"), cell);
    l->add(dark("Normal"), cell);
    auto* checked = l->add(dark("Checked"), cell);
    checked->setCheckable(true);
    checked->setChecked(true);
    l->add(dark("Disabled"), cell)->setEnabled(false);
    // Sets the under-mouse attribute by hand, so the hover look appears without a real pointer.
    l->add(dark("Hovered"), cell)->setAttribute(Qt::WA_UnderMouse);

    l->add(caption("types, icon only"), cell);
    auto* header = l->add(new kv::button_dark("Header type"), cell);
    header->set_type("header");
    auto* blank = l->add(new kv::button_dark("Blank, left"), cell);
    blank->set_type("blank");
    blank->set_text_align("left");
    // Sized 23 by 22 so that it holds only its icon.
    auto* framed = l->add(new kv::button_dark, cell, p::size = {23, 22});
    framed->setCheckable(true);
    framed->setChecked(true);
    framed->set_style(true, false, true, false);
    framed->set_icon(plus, -1, -1, hover_colour, normal_colour);
    auto* multi = l->add(new kv::button_dark, cell, p::size = {23, 22});
    multi->set_multicolor_icon(eye, -1, -1, hover_colour, normal_colour);

    l->add(caption("flat / round"), cell);
    l->add(new kv::button_dark_flat("Flat"), cell)->set_type("dark");
    auto* flat_checked = l->add(new kv::button_dark_flat("Flat checked"), cell);
    flat_checked->setCheckable(true);
    flat_checked->setChecked(true);
    flat_checked->set_type("dark");
    l->add(new kv::button_dark_round("Round"), cell);
    auto* round_checked = l->add(new kv::button_dark_round("Round checked"), cell);
    round_checked->setCheckable(true);
    round_checked->setChecked(true);

    l->add(caption("swatch, toggles"), cell);
    auto* swatch = l->add(new kv::button(""), cell);
    swatch->setStyleSheet("QPushButton{border:1px solid black;background-color:rgb(180,120,90);}");
    swatch->merge_style("margin:0px 0px 0px 0px;border:2px solid rgb(222,222,222);");
    auto* html = l->add(new kv::button_html("<span style='color:#c6d5d2'>HTML <b>face</b></span>"), cell);
    // Appends to the sheet the button already has instead of replacing it.
    html->setStyleSheet(html->styleSheet() + "background:transparent;");
    auto* toggle = l->add(new kv::button_toggle("Toggle on"), cell);
    toggle->setChecked(true);
    l->add(new kv::button_toggle("Toggle off", nullptr, toggle), cell);
    return page;
}

QWidget* inputs_page() {
    QWidget* page = dark_page(520, 230);
    auto* l = new kv::qt::layout(page, 3);
    const kv::qt::property_list cell(p::row_height = 32, p::margin = {5, 8, 5, 8});
    l->add(new kv::checkbox("Checked", nullptr, true), cell);
    l->add(new kv::checkbox("Unchecked"), cell);
    l->add(new kv::checkbox("Disabled", nullptr, true), cell, p::disable);
    auto* filled = l->add(new kv::checkbox("Red box", nullptr, true), cell);
    filled->init(6, QColor(200, 40, 40), "", "", QColor(198, 213, 210));
    auto* combo = l->add(new kv::combobox(true), cell);
    combo->addItems({"Linear", "Strong", "Steep"});
    l->add(new kv::checkbox("Unchecked, disabled"), cell, p::disable);
    l->add(new kv::lineedit("Line edit"), cell);
    auto* marked = l->add(new kv::lineedit("Border colour"), cell);
    marked->border_color = QColor(200, 60, 60);
    marked->update_style();
    l->add(new kv::lineedit("Disabled"), cell, p::disable);
    l->add(new kv::clickable_label("Clickable label", true), cell);
    auto* hovered = l->add(new kv::clickable_label("Hovered label", true), cell);
    hovered->apply_style(true);
    return page;
}

QWidget* panels_page() {
    QWidget* page = dark_page(520, 300);
    auto* l = new kv::qt::layout(page, 2);
    auto content = [](const QString& text) {
        auto* w = new QLabel(text);
        w->setStyleSheet("color:rgb(198,213,210);background-color:rgb(60,60,60);");
        w->setAlignment(Qt::AlignCenter);
        return w;
    };
    const kv::qt::property_list cell(p::row_height = 120, p::margin = {8, 8, 8, 8});
    l->add(new kv::panel(content("panel"), false), cell);
    l->add(new kv::panel(content("topless panel"), true), cell);
    auto* h = new kv::histogram;
    // Draws a bell centred at 40 per cent of the width plus a ripple that grows to the right,
    // clamped at zero; at t = 0.4 the bell gives 0.8 and the ripple 0.1 × sin 8 × 0.4 ≈ 0.04, so
    // the peak reaches about 84 per cent of the height.
    h->curve_function = [](QPainter& painter, QRect r) {
        QPainterPath path(QPointF(r.left(), r.bottom()));
        for (int x = 0; x <= r.width(); ++x) {
            const double t = double(x) / r.width();
            const double y = std::exp(-std::pow((t - 0.4) * 4, 2)) * 0.8 + 0.1 * std::sin(t * 20) * t;
            path.lineTo(r.left() + x, r.bottom() - std::max(0.0, y) * r.height());
        }
        // Closing the path at the bottom right lets the translucent brush fill the area under the
        // curve.
        path.lineTo(r.right(), r.bottom());
        painter.setPen(QPen(QColor(198, 213, 210), 1));
        painter.setBrush(QColor(198, 213, 210, 60));
        painter.drawPath(path);
    };
    // Starts a new row spanning both columns, below the two panels.
    l->add(h, p::newline, p::column_span = 2, p::size = {453, 70}, p::row_height = 100);
    return page;
}

// Opens a modal box through show, saves it from inside its loop, answers it.
void shoot_modal(const QString& name, const std::function<void()>& show) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        // The further 200 ms lets the box finish layout and painting before the grab; with the box
        // as context object, the shot is dropped if the box is destroyed first.
        QTimer::singleShot(200, modal, [modal, name] {
            save(modal, name);
            // Closing the box ends its loop, so show returns and the next shot can start.
            modal->close();
        });
    });
    poll->start();
    show();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    out_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out_dir);
    kv::init_gui_resources();
    // Extra arguments are binary resource files; a failed registration is reported and the gallery
    // goes on without it.
    for (int i = 2; i < argc; ++i)
        if (!QResource::registerResource(QString::fromLocal8Bit(argv[i])))
            std::cerr << "not registered: " << argv[i] << "\n";
    // Kept alive until main returns, so the drawn icon files stay on disk while the pages use
    // them.
    QTemporaryDir icon_dir;
    const QString icons = write_icons(icon_dir);

    // Each entry pairs the file-name part with a factory; the buttons factory captures icons by
    // reference.
    const std::pair<const char*, std::function<QWidget*()>> pages[] = {
        {"buttons", [&] { return buttons_page(icons); }},
        {"inputs", inputs_page},
        {"panels", panels_page},
    };
    for (const auto& [name, make] : pages) {
        QWidget* page = make();
        page->show();
        // Five rounds of events let the page polish and lay out before it is grabbed.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        save(page, name);
        // Deleting the page frees all its widgets before the next page is built.
        delete page;
    }

    QWidget dark_parent;
    // Returns once the poll has saved and closed the box, so the three shots run one after
    // another.
    shoot_modal("message_box", [] {
        kv::message_box::question(nullptr, "Save preset", "The preset \"Evening\" exists already. Replace it?",
                                  "Replace", "Keep both", "Cancel", QMessageBox::No);
    });
    shoot_modal("input_dialog", [] {
        kv::input_dialog::get_text(nullptr, "New preset", "Name of the preset:", QLineEdit::Normal, "Evening");
    });
    shoot_modal("input_dialog_item", [] {
        kv::input_dialog::get_item(nullptr, "Fall-off", "Fall-off of the point:", {"Linear", "Strong", "Steep"}, 1,
                                   false);
    });
    return 0;
}
