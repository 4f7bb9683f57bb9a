// Construction, layout, the controls' wiring and the destructor.
#include "main_window.h"

#include "hv_widget_image_area.h"
#include "lut_files.h"

#include "kv/widgets/application_information_box.h"
#include "kv/widgets/button_dark.h"
#include "kv/widgets/checkbox.h"
#include "kv/widgets/fader.h"
#include "kv/widgets/graphics_view.h"
#include "kv/widgets/graphics_view_navigation.h"
#include "kv/widgets/hcl_lut_cone.h"
#include "kv/widgets/histogram.h"
#include "kv/widgets/lineedit.h"
#include "kv/widgets/navigator_zoom_widget.h"
#include "kv/widgets/panel.h"
#include "kv/widgets/scene_image.h"
#include "kv/widgets/style_scrollbars.h"
#include "kv/widgets/theme.h"
#include "kv/widgets/view_widget.h"
#include "kv/widgets/widget_fold.h"
#include "kv/widgets/widget_image_area.h"

#include "kv/cone_item.h"
#include "kv/image_freeimage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGraphicsItem>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <iostream>
#include <utility>

// The pointer through which the external view's image area reaches this window; the constructor
// sets it and the destructor clears it.
MainWindow* MainWindow::instance_ = nullptr;
bool MainWindow::update_image_timer_enabled = false;
// When set, it replaces QCoreApplication::arguments() at start-up.
std::optional<QStringList> MainWindow::start_arguments;

namespace {

// A fold around one widget, in a panel of the right column. The fold
// measures its heights from the content, so the content comes first.
void add_fold(QVBoxLayout* column, const QString& title, bool topless, int left, QWidget* content) {
    auto* fold = new kv::widget_fold(title, nullptr, 300, true);
    auto* grid = new QGridLayout();
    grid->setContentsMargins(left, 0, 15, 10);
    grid->setSpacing(0);
    grid->addWidget(content);
    fold->set_content_layout(grid);
    column->addWidget(new kv::panel(fold, topless));
}

// Every numeric field of the panels starts at "0", and its validator keeps typed whole numbers
// within minimum..maximum.
kv::lineedit* make_field(int minimum, int maximum) {
    auto* field = new kv::lineedit(QStringLiteral("0"));
    field->setValidator(new QIntValidator(minimum, maximum, field));
    return field;
}

}  // namespace

// The order of the steps matters: the widgets are built before the fallback profile, the presets
// and load_settings are read into them, the display tables and the monitor profile exist before
// load_settings, and the named file is opened only after the settings. Any exception leaves the
// constructor and reaches main.
MainWindow::MainWindow(QWidget* parent)
    : kv::main_window(parent, Qt::WindowFlags()),
      cursor_pipette(QPixmap(QStringLiteral(":/images/cursor_pipette.png")), 1, 30),
      preset_file_location(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                           QStringLiteral("/presets")),
      // 2^24 colours (and a row that is never read); a failed allocation
      // throws std::bad_alloc out of the constructor.
      display_lut(4096, 4097, false),
      display_lut_external(4096, 4097, false) {
    lambda_view_change = [this] { view_change_test(); };

    // Redirected before anything else prints; the destructor restores it first.
    output_log.redirect();
    setup_log_window();

    // 12-pixel text: the fixed rows of the panels are measured for it.
    QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSans.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral(":/images/FreeSansBold.ttf"));
    QFont font(QStringLiteral("FreeSans"));
    font.setPixelSize(12);
    // Set application-wide before any panel is built.
    QApplication::setFont(font);

    kv::application_information_box::install(this, {});

    // Set before the widgets exist, so that mouse events of the image areas already reach this
    // window.
    instance_ = this;
    // unitbuf flushes both streams after every output operation, so each line appears at once.
    std::cerr.setf(std::ios_base::unitbuf);
    std::cout.setf(std::ios_base::unitbuf);

    // Creates the presets folder too.
    migrate_presets();

    // The look starts as the identity LUT; load_hue_luts throws kv::exception if either hue file
    // fails, which ends start-up.
    lut.set_identity();
    load_hue_luts(lut_hue_red, lut_hue_yellow);

    auto* central = new QWidget();
    central->setObjectName(QStringLiteral("central"));
    central->setStyleSheet(kv::theme::sheet("*{color: @text;}#central{ background-color: @window;}"));
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setup_layout_header(grid);

    // The right column has a fixed width of 503 pixels and scrolls only vertically.
    right_panel = new QScrollArea();
    right_panel->setStyleSheet(QStringLiteral("QScrollArea{border-style:none;}"));
    right_panel->setContentsMargins(0, 0, 0, 0);
    right_panel->setWidgetResizable(true);
    right_panel->setFixedWidth(503);
    right_panel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    right_panel->horizontalScrollBar()->setEnabled(false);
    kv::style_scrollbars(right_panel);
    auto* content = new QWidget();
    content->setStyleSheet(kv::theme::sheet("background-color:@window;"));
    content->setLayout(column);
    right_panel->setWidget(content);
    grid->addWidget(right_panel, 1, 1);
    // Row 0 holds the header from setup_layout_header; column 0 (the image area) and row 1 take
    // all spare space.
    grid->setRowMinimumHeight(0, 42);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);

    // The panels stack from top to bottom in call order: navigator, histogram, cone, skin tones,
    // contrast; the final stretch keeps them at the top.
    setup_layout_view_and_navigator(grid, column);
    setup_layout_histogram(column);
    setup_layout_cone(column);
    setup_layout_skintone(column);
    setup_layout_contrast(column);
    column->addStretch(1);
    setCentralWidget(central);

    // Only "srgb" (0) and "adobe" (1) set the fallback; any other stored value leaves
    // kv::image_freeimage::non_d50_profile_fallback as it was.
    const QString fallback = settings.value(QStringLiteral("d50_fallback_profile"), QStringLiteral("srgb")).toString();
    if (fallback == QStringLiteral("srgb")) kv::image_freeimage::non_d50_profile_fallback = 0;
    if (fallback == QStringLiteral("adobe")) kv::image_freeimage::non_d50_profile_fallback = 1;

    load_presets();
    // Arguments set through start_arguments take precedence over the real command line.
    const QStringList arguments = start_arguments ? *start_arguments : QCoreApplication::arguments();
    // A picture named on the command line replaces the remembered one at
    // once: that one is not opened first (a decode, a conversion and a
    // render of a photograph that nobody sees).
    if (arguments.size() > 1 && QFileInfo(arguments.at(1)).isFile()) named_at_start = arguments.at(1);
    // Both display tables are filled before the monitor profile is fetched and the settings are
    // loaded.
    neutral_icc_lut(display_lut);
    display_lut_source = display_table_source();
    neutral_icc_lut(display_lut_external);
    // The window owns the profile from here on; the destructor closes it with cmsCloseProfile.
    monitor_profile = display_profile_or_srgb();
    load_settings();

    auto* gv = image_area->view->view;
    // Runs viewport_test on the view's paints.
    gv->paint_under_function = [this](QPainter&) { viewport_test(); };
    // Drops are accepted both by the view widget and by its inner graphics view, which hands them
    // to the window's dropEvent, so a file dropped on the image is handled like one dropped on the
    // window.
    image_area->view->setAcceptDrops(true);
    gv->setAcceptDrops(true);
    gv->drop_function = [this](QDropEvent* e) { dropEvent(e); };
    // The scene's image is the area's transparent, full-size placeholder
    // that only gives the views their geometry; the views show display_image
    // and navigator_image. Drawing a fully transparent photograph-sized
    // image on every paint of the view and the navigator shows nothing.
    image_area->view->image_item->setFlag(QGraphicsItem::ItemHasNoContents, true);

    // A checkable button in the view's right-hand button group; each click calls update_image so
    // the image is redrawn with the hatching on or off.
    button_hatching = new kv::button_dark();
    button_hatching->set_multicolor_icon(QStringLiteral(":/images/icon_hatching_off.png"), -1, -1,
                                         kv::theme::icon_hover, kv::theme::icon_normal);
    button_hatching->set_multicolor_checked_icon(QStringLiteral(":/images/icon_hatching_on.png"), -1, -1,
                                                 kv::theme::icon_hover, kv::theme::icon_normal);
    button_hatching->setFixedSize(23, 22);
    button_hatching->setCheckable(true);
    button_hatching->setChecked(false);
    // Named context: the translation scanner misreads the constructor's
    // initialiser list and files a plain tr() here under another context.
    button_hatching->setToolTip(QCoreApplication::translate(
        "MainWindow",
        "Highlights all completely black (0,0,0) and white (255,255,255) pixels with a red hatching\nand when "
        "at least one color channel is 0 or 255 with a red-green-blue hatching."));
    image_area->view->add_button(button_hatching, kv::view_widget::right);
    connect(button_hatching, &QPushButton::clicked, this, [this] { update_image(); });

    // Comes after load_settings, and its own load is put off by a zero timer until the event loop
    // runs.
    open_arguments(arguments);

    setAcceptDrops(true);
    // Moves without a held button reach the window as hover events.
    setAttribute(Qt::WA_Hover);
    setup_shortcuts();

    // primaryScreen() can return null when there is no screen; main_window_geometry then gets an
    // assumed size of 1370 x 1008.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize screen_size = screen ? screen->geometry().size() : QSize(1370, 1008);
    setGeometry(main_window_geometry(screen_size));
    setMinimumSize(1000, 550);
}

// The log is restored before the settings are saved. Each profile is closed only when it was
// obtained, and instance_ is cleared only if it still points here, so a pointer set by another
// window is not wiped.
MainWindow::~MainWindow() {
    output_log.restore();
    save_settings();
    if (external_area) {
        delete external_area;
        external_area = nullptr;
    }
    if (monitor_profile) cmsCloseProfile(monitor_profile);
    if (external_monitor_profile) cmsCloseProfile(external_monitor_profile);
    if (instance_ == this) instance_ = nullptr;
}

void MainWindow::setup_layout_view_and_navigator(QGridLayout* grid, QVBoxLayout* column) {
    // The area reports loads, shown images and save requests through signals, and asks for each
    // redraw through display_hook, which runs update_image.
    image_area = new kv::widget_image_area(this, true, false, false);
    remember_shown_file(image_area, &shown_image_file);
    connect(image_area, &kv::widget_image_area::signal_image_load, this, [this] { image_loaded(); });
    connect(image_area, &kv::widget_image_area::signal_image_shown, this, [this] { image_shown(); });
    connect(image_area, &kv::widget_image_area::signal_image_save, this, [this] { save_image(); });
    image_area->display_hook = [this] { update_image(); };
    image_area->view->view->magnifier_pixmap_function = [this] { return magnifier_pixmap; };
    // Pasted pixels are given the monitor profile as their ICC profile.
    image_area->pasted_image_hook = [this](kv::image_unified<kv::image_freeimage>& pasted) {
        pasted.image.set_icc_profile(monitor_profile);
    };
    grid->addWidget(image_area, 1, 0);

    // The navigator's callback toggles the external view.
    navigator = new kv::navigator_zoom_widget(image_area->view, this, [this] { toggle_external_view(); });
    add_fold(column, tr("Navigator"), true, 18, navigator);

    auto* gv = image_area->view->view;
    // The viewport and the navigator draw from the area's display_image and navigator_image; when
    // the view has no navigation, only the viewport is wired.
    gv->viewport_image = &image_area->display_image.image;
    if (gv->navigation) gv->navigation->navigator_image = &image_area->navigator_image.image;
}

void MainWindow::setup_layout_histogram(QVBoxLayout* column) {
    histogram = new kv::histogram();
    histogram->setFixedSize(453, 70);
    // Each paint draws from histogram_bins as they are at that moment.
    histogram->curve_function = [this](QPainter& painter, QRect rect) {
        paint_histogram(painter, rect, histogram_bins);
    };
    add_fold(column, tr("Histogram"), false, 14, histogram);
}

void MainWindow::setup_layout_cone(QVBoxLayout* column) {
    cone = new kv::hcl_lut_cone(this);
    // The auto radii are updated before the redraw, so that the render uses the cone's new radii.
    cone->cone->on_change = [this] {
        cone->update_auto_radii();
        update_image();
    };
    // The cone's colour-pick requests go through pick_color, which hands the picked pixel to the
    // cone's callback.
    cone->request_color_pick = [this](std::function<void(kv::pixel_argb)> callback, bool show_original) {
        pick_color(std::move(callback), show_original);
    };
    cone->new_point_added_from_color_picker = [this] { add_undo_step(); };
    connect(cone, &kv::hcl_lut_cone::undo_clicked, this, &MainWindow::do_undo);
    connect(cone, &kv::hcl_lut_cone::redo_clicked, this, &MainWindow::do_redo);
    // Undo and redo start disabled, since no step exists yet.
    disable_cone_undo_buttons();
    column->addWidget(new kv::panel(cone, false));
}

void MainWindow::setup_layout_skintone(QVBoxLayout* column) {
    auto* g = new QGridLayout();
    g->setContentsMargins(24, 10, 20, 10);
    g->setHorizontalSpacing(5);
    g->setVerticalSpacing(5);
    auto sub_grid = [] {
        auto* s = new QGridLayout();
        s->setContentsMargins(0, 0, 0, 0);
        s->setHorizontalSpacing(5);
        s->setVerticalSpacing(0);
        return s;
    };
    // Builds one skin-tone row: a fader over minimum..100 starting at 0 and a field beside it. A
    // fader move writes medium_field_from_fader(v) into the field and redraws; finishing an edit
    // clears the field's focus and sets the fader to the field's toInt value.
    auto make = [this](kv::fader_medium*& fader, kv::lineedit*& field, int minimum) {
        fader = new kv::fader_medium(minimum, 100, 0, false);
        field = make_field(minimum, 100);
        field->setFixedSize(30, 18);
        kv::lineedit* f = field;
        fader->value_changed_function = [this, f](float v) {
            f->setText(QString::number(medium_field_from_fader(v)));
            update_image();
        };
        kv::fader_medium* fa = fader;
        connect(field, &QLineEdit::editingFinished, field, [f, fa] {
            f->clearFocus();
            fa->setValue(f->text().toInt());
        });
    };
    // Protect runs 0..100, boost and hue -100..100, the ranges lut_controls gives for them.
    make(fader_protect, edit_protect, 0);
    make(fader_boost, edit_boost, -100);
    make(fader_skintone_hue, edit_skintone_hue, -100);

    g->addWidget(new QLabel(tr("Protect Skin Tones")), 0, 0);
    QGridLayout* s1 = sub_grid();
    s1->addWidget(fader_protect, 0, 0, 1, 2, Qt::AlignCenter);
    s1->addWidget(edit_protect, 0, 2);
    g->addLayout(s1, 1, 0);
    g->addWidget(new QLabel(tr("Boost Skin Tones")), 0, 1);
    QGridLayout* s2 = sub_grid();
    s2->addWidget(fader_boost, 0, 0, 1, 3, Qt::AlignCenter);
    s2->addWidget(edit_boost, 0, 3);
    g->addLayout(s2, 1, 1);
    g->addWidget(new QLabel(tr("Skin Tone Hue")), 3, 1);
    QGridLayout* s3 = sub_grid();
    s3->addWidget(fader_skintone_hue, 0, 0, 1, 3, Qt::AlignCenter);
    s3->addWidget(edit_skintone_hue, 0, 3);
    g->addLayout(s3, 4, 1);
    column->addWidget(new kv::panel(g, false));
}

void MainWindow::setup_layout_contrast(QVBoxLayout* column) {
    auto* c = new QGridLayout();
    c->setContentsMargins(10, 10, 20, 10);
    c->setHorizontalSpacing(5);
    c->setVerticalSpacing(4);

    // The fader, box and field pointers are filled at the end of each pass of the loop; range is
    // the fader's half span, and to_field and to_fader convert between fader units and the field's
    // -100..100.
    struct row_setup {
        kv::fader_normal** fader;
        kv::checkbox** box;
        kv::lineedit** field;
        QString label, fader_tip, box_tip;
        float range;
        int (*to_field)(float);
        int (*to_fader)(int);
    };
    // Contrast, chroma and luminance take grid rows 0, 1 and 2 in this order.
    const row_setup rows[3] = {
        {&fader_contrast, &check_contrast_x8, &edit_contrast, tr("Contrast:"),
         tr("Decreases (to the left) or increases (to the right) the contrast of the image."),
         tr("Makes the contrast increase eight times as strong."), 1000, tenth_field_from_fader,
         tenth_fader_from_field},
        {&fader_chroma, &check_chroma_x8, &edit_chroma, tr("Chroma:"),
         tr("Decreases (to the left) or increases (to the right) the chroma (colorfulness) of the image."),
         tr("Makes the chroma increase eight times as strong."), 1000, tenth_field_from_fader, tenth_fader_from_field},
        {&fader_luminance, &check_luminance_x8, &edit_luminance, tr("Luminance:"),
         tr("Decreases (to the left) or increases (to the right) the luminance of the image."),
         tr("Makes the luminance change eight times as strong."), 12500, luminance_field_from_fader,
         luminance_fader_from_field},
    };
    for (int r = 0; r < 3; ++r) {
        const row_setup& row = rows[r];
        auto* label = new QLabel(row.label);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        c->addWidget(label, r, 0);
        // Each fader runs from -range to +range and starts at 0.
        auto* fader = new kv::fader_normal(-row.range, row.range, 0, false, true);
        fader->setToolTip(row.fader_tip);
        c->addWidget(fader, r, 1);
        auto* box = new kv::checkbox(QStringLiteral("x8"));
        box->setToolTip(row.box_tip);
        connect(box, &QCheckBox::clicked, this, [this] { update_image(); });
        c->addWidget(box, r, 2);
        auto* field = make_field(-100, 100);
        field->setFixedWidth(30);
        c->addWidget(field, r, 3, Qt::AlignLeft);
        auto to_field = row.to_field;
        auto to_fader = row.to_fader;
        // A fader move writes the converted value into the field and redraws.
        fader->value_changed_function = [this, field, to_field](float v) {
            field->setText(QString::number(to_field(v)));
            update_image();
        };
        connect(field, &QLineEdit::editingFinished, field, [field, fader, to_fader] {
            field->clearFocus();
            bool ok = false;
            const int value = field->text().toInt(&ok);
            // Text that is no whole number leaves the fader where it is.
            if (ok) fader->setValue(to_fader(value));
        });
        *row.fader = fader;
        *row.box = box;
        *row.field = field;
    }

    button_reset = new kv::button_dark();
    button_reset->set_icon(QStringLiteral(":/images/icon_reset.png"), -1, -1, kv::theme::icon_hover,
                           kv::theme::icon_normal);
    button_reset->setFixedSize(23, 22);
    button_reset->setToolTip(tr("Resets the sliders to their default values."));
    connect(button_reset, &QPushButton::clicked, this, [this] { reset_controls(); });
    c->addWidget(button_reset, 0, 4);
    c->setColumnMinimumWidth(2, 35);
    c->setColumnStretch(3, 1);
    for (int r = 1; r <= 3; ++r) c->setRowMinimumHeight(r, 22);
    column->addWidget(new kv::panel(c, false));
}

// Resets only the chroma, luminance and contrast rows and their x8 boxes; the skin-tone faders
// keep their values. The fields are set to "0" here, and a single update_image follows once every
// row is reset.
void MainWindow::reset_controls() {
    for (kv::checkbox* box : {check_chroma_x8, check_luminance_x8, check_contrast_x8}) box->setChecked(false);
    for (kv::fader_normal* fader : {fader_chroma, fader_luminance, fader_contrast}) fader->set_value(0, false);
    for (kv::lineedit* field : {edit_contrast, edit_chroma, edit_luminance}) field->setText(QStringLiteral("0"));
    update_image();
}

// The faders' values as they report them, in user units; compose_lut turns them into the look,
// where chroma x8 strengthens only increases.
lut_controls MainWindow::current_controls() const {
    lut_controls c;
    c.protect_skin_tones = fader_protect->get_value();
    c.boost_skin_tones = fader_boost->get_value();
    c.skin_tone_hue = fader_skintone_hue->get_value();
    c.chroma = fader_chroma->get_value();
    c.luminance = fader_luminance->get_value();
    c.contrast = fader_contrast->get_value();
    c.chroma_x8 = check_chroma_x8->isChecked();
    c.luminance_x8 = check_luminance_x8->isChecked();
    c.contrast_x8 = check_contrast_x8->isChecked();
    return c;
}

void MainWindow::disable_cone_undo_buttons() {
    cone->button_undo->setEnabled(false);
    cone->button_redo->setEnabled(false);
}

// Only the first argument after the program's own is opened; any further ones are ignored.
void MainWindow::open_arguments(const QStringList& arguments) {
    const QStringList args = arguments.mid(1);
    if (args.isEmpty()) return;
    std::cout << "args[0]"
              << ": " << args.first().toUtf8().constData() << " " << std::endl;
    // Loaded once the event loop runs: the window is then shown and laid
    // out, so that the view and the navigator fit the image to their real
    // sizes (an overview fitted before the layout keeps a wrong scale).
    const QString path = args.first();
    QTimer::singleShot(0, this, [this, path] {
        // A changed source_generation after the load means a new image became the source, so
        // nothing remains to be done.
        const uint64_t before = source_generation;
        image_area->load_image(path);
        // Cleared after the attempt, whether it loaded or not.
        named_at_start.clear();
        // Taken and emptied in one step, so the fallback below runs at most once.
        const QString held = std::exchange(held_last_image, QString());
        if (source_generation != before || held.isEmpty()) return;
        // The named file did not load: the remembered picture shows, as it
        // did when it was opened first, and the area names the file tried.
        const QString folder = image_area->current_folder, name = image_area->current_file_name;
        // The remembered picture is reloaded, then the folder and name of the file tried are put
        // back into the area.
        image_area->load_image(held);
        image_area->current_folder = folder;
        image_area->current_file_name = name;
        forget_unloadable_image(QStringLiteral("settings_file_last_image"), held, shown_image_file);
    });
}
