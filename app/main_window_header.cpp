// The strip across the top of the window: settings, the two exports of the
// look, the presets controls, the logo, about and help.
#include "main_window.h"

#include "lut_files.h"
#include "ox_filter.h"
#include "save_file_dialog.h"

#include "kv/widgets/button_dark.h"
#include "kv/widgets/dialog_about.h"
#include "kv/widgets/open_help.h"
#include "kv/widgets/message_box.h"
#include "kv/widgets/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Makes a header-type button of fixed size showing the icon, with hover and normal colours taken
// from the theme; it has no parent until a layout adds it, which hands it to the header widget.
kv::button_dark* header_icon(const char* icon, int width, int height, const QString& tooltip) {
    auto* b = new kv::button_dark();
    b->set_icon(QString::fromLatin1(icon), -1, -1, kv::theme::icon_hover, kv::theme::icon_normal);
    b->set_type("header");
    b->setFixedSize(width, height);
    b->setToolTip(tooltip);
    return b;
}

// Unlike the icon buttons, only the height is fixed at 26: the width follows the text plus the
// extra padding of 10.
kv::button_dark* header_text(const QString& text, const QString& tooltip) {
    auto* b = new kv::button_dark(text);
    b->set_type("header");
    b->set_extra_padding(10);
    b->set_text_color(kv::theme::icon_normal);
    b->setFixedHeight(26);
    b->setToolTip(tooltip);
    return b;
}

}  // namespace

// Empty unless a test sets it; export_ox calls it only when it is set, right after the progress
// dialog first becomes visible.
std::function<void(QProgressDialog*)> MainWindow::ox_progress_hook;

// Fills row 0 of the grid across both columns with a 42-pixel strip. From left to right: settings,
// the two exports, a 100-pixel gap, the presets controls, then a stretch that pushes the logo,
// about and help to the right edge. The button members are first set here, so the connections
// below must come after the buttons are created.
void MainWindow::setup_layout_header(QGridLayout* grid) {
    auto* header = new QWidget();
    header->setObjectName("header");
    header->setStyleSheet(QString("#header{margin-top: %1px;background-image: "
                                  "url(:/images/head_small_dark_without_shadow.png);}")
                              .arg(4));
    header->setFixedHeight(42);
    grid->addWidget(header, 0, 0, 1, 2);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(10, 4, 10, 0);
    row->setSpacing(8);

    button_settings = header_icon(":/images/icon_settings.png", 27, 26, tr("Show settings dialog"));
    row->addWidget(button_settings);
    button_to_lut = header_text(tr("To LUT"), tr("Export the current look as a 3D LUT"));
    row->addWidget(button_to_lut);
    button_to_ox = header_text(tr("To OX"), tr("Export the current look to the Ombrifex format"));
    row->addWidget(button_to_ox);
    row->addSpacing(100);

    setup_layout_presets(row);
    row->addStretch(1);

    auto* logo = new QLabel();
    logo->setPixmap(QPixmap(QStringLiteral(":/images/logo_hv_long.png")));
    logo->setFixedSize(308, 28);
    row->addWidget(logo);
    button_about = header_icon(":/images/icon_about.png", 27, 26, tr("Show information about this program"));
    row->addWidget(button_about);
    button_help = header_icon(":/images/icon_help.png", 27, 26, tr("Display the help page for this program"));
    row->addWidget(button_help);

    connect(button_settings, &QPushButton::clicked, this, [this] { settings_command(); });
    connect(button_to_lut, &QPushButton::clicked, this, [this] { export_lut(); });
    connect(button_to_ox, &QPushButton::clicked, this, [this] { export_ox(); });
    // The dialog lives on the stack, so it exists only while exec_centered_on runs.
    connect(button_about, &QPushButton::clicked, this, [this] {
        kv::dialog_about about(this, true, QStringLiteral("#logobg{ background-image:url(:/images/Head.png);}"), 97,
                               10);
        about.default_3rdparty_libs(true, true);
        about.exec_centered_on(this);
    });
    connect(button_help, &QPushButton::clicked, this, [] { kv::open_help(QStringLiteral(":/help_hv/index_%1.html")); });
}

// Proposes the name in the last export folder. Only a .3dl or .cube suffix leads to a write; any
// other suffix, or a write that fails, ends in the critical box. For example, with
// last_lut_export_path "/exports" the proposal is "/exports" + separator + "huvola lut".
void MainWindow::export_lut() {
    const QString name = QStringLiteral("huvola_lut").replace('_', ' ');
    save_file_question question;
    question.parent = this;
    question.title = tr("Export as");
    question.suggested_path = last_lut_export_path + QDir::separator() + name;
    question.filter = QStringLiteral("3DL (*.3dl);;Cube (*.cube)");
    const QString path = ask_save_file_name(question);
    // An empty answer ends the export with no message.
    if (path.isEmpty()) return;

    // The suffix is lower-cased first, so "look.CUBE" is written as a cube file.
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool written = false;
    if (suffix == QLatin1String("3dl") || suffix == QLatin1String("cube")) {
        // Recomputes lut from the cone and the controls so the file holds the look as it stands
        // now.
        calc_lut(true);
        const std::string program = settings.applicationName().toUtf8().toStdString();
        const std::string author =
            settings.value(QStringLiteral("settings_author"), QString()).toString().toUtf8().toStdString();
        // The .cube file gets 17 points per axis; both writers receive the application name and
        // the author setting, with an empty last argument.
        written = suffix == QLatin1String("3dl") ? save_lut_3dl(lut, path, program, author, "")
                                                 : save_lut_cube(lut, path, 17, program, author, "");
    }
    if (written) {
        // Only a successful write remembers the folder, in the member and in the settings, so the
        // next export proposes it.
        last_lut_export_path = QFileInfo(path).absolutePath();
        settings.setValue(QStringLiteral("last_lut_export_path"), last_lut_export_path);
        return;
    }
    // The chosen path, not the proposed name: the user needs to know which
    // file failed.
    kv::message_box::critical(this, tr("Could not export filter as Lut"),
                              tr("Could not export filter %1 as LUT of type %2. You may not have permission to "
                                 "write to that directory.")
                                  .arg(path, suffix),
                              QMessageBox::Ok, QMessageBox::NoButton);
}

// The proposed path is built from the "filters_location" value that another application's settings
// hold. A worker thread then fills and saves the filter image while this thread runs a local event
// loop that shows progress.
void MainWindow::export_ox() {
    const QSettings ombrifex(QStringLiteral("Kestrova"), QStringLiteral("Ombrifex"));
    save_file_question question;
    question.parent = this;
    question.title = tr("Please select a filename to save your new filter");
    question.suggested_path = ox_filter_proposed_path(ombrifex.value(QStringLiteral("filters_location")).toString());
    question.filter = QStringLiteral("PNG (*.png)");
    const QString path = ask_save_file_name(question);
    if (path.isEmpty()) return;

    calc_lut(true);
    // A copy: the window keeps running (repaints, timers) while the workers read it.
    const lut16 look = lut;
    auto image = allocate_ox_filter_image();
    if (image.image.isNull()) return;  // the out-of-memory message has been shown

    // The fill advances rows_done and the timer reads it; saving flips once the fill is done;
    // written is read only after join.
    std::atomic<int> rows_done{0};
    std::atomic<bool> saving{false};
    bool written = false;
    QEventLoop loop;
    // The worker captures locals by reference; they outlive it because join comes before return.
    // Catching every exception keeps the thread from ending by a throw. The quit is queued: if the
    // worker finishes before loop.exec starts, the call waits in the queue and ends the loop as
    // soon as it runs.
    std::thread worker([&] {
        try {
            fill_ox_filter_image(look, image, &rows_done);
            saving = true;
            written = save_ox_filter_image(image, path);
        } catch (...) {
            written = false;  // shown as a failed write below
        }
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });

    // The empty cancel text leaves the dialog without a cancel button. The bar runs from 0 to
    // 4096: rows_done is shown as it is, and the saving stage pins it at the maximum.
    QProgressDialog progress(tr("Exporting filter..."), QString(), 0, 4096, this);
    progress.setWindowTitle(tr("To OX"));
    // Not modal: a modal progress dialog would hand clicks and keys on while it updates.
    progress.setWindowModality(Qt::NonModal);
    progress.setMinimumDuration(0);
    // With auto close and reset off, reaching the maximum neither hides nor resets the dialog.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Hidden until the timer decides: ticks at 20 through 80 ms return early, and the first tick
    // at 100 ms or later shows the dialog. An export that finishes sooner never shows it.
    progress.hide();
    const auto started = std::chrono::steady_clock::now();
    QTimer tick;
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, &progress, [&] {
        if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(100)) return;
        if (saving) {
            progress.setLabelText(tr("Saving filter..."));
            progress.setValue(4096);
        } else {
            progress.setValue(rows_done.load());
        }
        if (!progress.isVisible()) {
            progress.show();
            if (ox_progress_hook) ox_progress_hook(&progress);
        }
    });
    tick.start();
    // Repaints and timers run; clicks and keys wait until the file is written.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop quits only through the worker's posted call, so the worker is at its end here.
    worker.join();
    tick.stop();
    progress.hide();
    if (written) return;
    kv::message_box::critical(this, tr("Could not export filter"),
                              tr("Could not write the filter image %1.\nYou may not have permission to write to "
                                 "that directory.")
                                  .arg(path),
                              QMessageBox::Ok, QMessageBox::NoButton);
}
