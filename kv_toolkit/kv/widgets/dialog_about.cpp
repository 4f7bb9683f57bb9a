/*
 * dialog_about builds a fixed-size about window: a header strip with the logo scaled to its
 * height, a grid with the version and the web site, a clickable line that runs library_list, and a
 * notice line. default_3rdparty_libs sets library_list to a function that opens
 * dialog_3rd_part_lib_info. That dialog lists Qt first and then the chosen entries, each with an
 * optional license text read from a file. exec_centered_on moves the dialog over a widget before
 * running it modally.
 */
#include "kv/widgets/dialog_about.h"

#include "kv/git_version.h"
#include "kv/global_storage.h"
#include "kv/library_versions.h"
#include "kv/widgets/clickable_label.h"
#include "kv/widgets/label.h"
#include "kv/widgets/theme.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include <string>

namespace kv {

namespace {

// Texts are translated with their class's name spelled out: lupdate cannot
// see the namespace of a class whose header it does not read.

// Point sizes as the program's fonts give them: one pixel per point.
QFont font_of(const char* family, int size, int weight = -1) {
    QFont f(family);
    f.setPixelSize(size);
    // A negative weight keeps the font's own weight.
    if (weight >= 0) f.setWeight(weight);
    return f;
}

QString maker_site() {
    return "https://" + QCoreApplication::organizationDomain();
}

}  // namespace

const QImage& dialog_about::logo() {
    // Loaded once, on the first call; the path comes from global_storage under image_logo, with
    // the built-in resource as the fallback. Later changes to that setting are not seen.
    static const QImage image(
        QString::fromStdString(global_storage<std::string, std::string>::get("image_logo", ":/images/logo.png")));
    return image;
}

QSize dialog_about::logo_size(const QSize& image, int height) {
    // An empty image or a non-positive height gives zero width and a height no lower than 0.
    if (image.isEmpty() || height <= 0) return QSize(0, height > 0 ? height : 0);
    // The width is the height times the aspect; e.g. a 400x100 image at height 60 gives 240x60.
    const double aspect = double(image.width()) / double(image.height());
    // Tests height times aspect against 999999 without multiplying, so the int cannot overflow;
    // past that the width is capped and the height derived from the aspect.
    if (aspect > 999999.0 / height) return QSize(999999, int(999999.0 / aspect));
    return QSize(int(height * aspect), height);
}

// header_height fixes the header strip, and the logo gets header_height minus logo_margin; e.g.
// 100 and 20 give an 80 px high logo.
dialog_about::dialog_about(QWidget* parent, bool, const QString& header_style, int header_height, int logo_margin)
    : QDialog(parent) {
    setFont(font_of("FreeSans", 12));
    const QFont bold = font_of("FreeSansBold", 14, 75);

    setObjectName("dialog_about");
    // The object name scopes the background to the dialog itself, while * gives every child the
    // text colour.
    setStyleSheet(theme::sheet("#dialog_about{ background-color:@window; }*{ color:@text; }"));
    setWindowTitle(QCoreApplication::translate("kv::dialog_about", "About"));
    // Minimise, maximise and help buttons are removed from the title bar.
    setWindowFlags(windowFlags() &
                   ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));

    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget;
    header->setFixedHeight(header_height);
    header->setObjectName("logobg");
    // The header's look comes only from header_style, which can select it by the object name
    // logobg.
    header->setStyleSheet(header_style);
    auto* header_layout = new QHBoxLayout(header);
    header_layout->setContentsMargins(0, 0, 0, 0);
    header_layout->setSpacing(0);
    // Stretches on both sides centre the logo.
    header_layout->addStretch();
    auto* logo_label = new label;
    logo_label->setObjectName("logo");
    // The label clears its own background so the header's shows through.
    logo_label->setStyleSheet("background-image:none; background-color:none;");
    logo_label->setFixedSize(logo_size(logo().size(), header_height - logo_margin));
    // The label's paint_function draws the logo scaled to fill the label's fixed size, with smooth
    // filtering.
    logo_label->paint_function = [logo_label](QPainter& p) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(logo_label->rect(), logo());
    };
    header_layout->addWidget(logo_label);
    header_layout->addStretch();
    main_layout->addWidget(header);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(20, 0, 20, 0);
    auto* version_key = new QLabel(QCoreApplication::translate("kv::dialog_about", "Version:"));
    version_key->setFont(bold);
    grid->addWidget(version_key, 0, 0);
    grid->addWidget(new QLabel(QCoreApplication::applicationVersion() + QString(" - %1 Bit %2").arg(64).arg(QString())),
                    0, 1);
    auto* site_key = new QLabel(QCoreApplication::translate("kv::dialog_about", "Webseite:"));
    site_key->setFont(bold);
    grid->addWidget(site_key, 1, 0);
    // The site address fills both %1 places, as link target and as visible text;
    // setOpenExternalLinks lets a click open it in the system browser.
    auto* site = new QLabel(QString("<a style=\"color:#728a84;\" href=\"%1\">%1</a>").arg(maker_site()));
    site->setObjectName("site");
    site->setTextFormat(Qt::RichText);
    site->setOpenExternalLinks(true);
    grid->addWidget(site, 1, 1);
    main_layout->addLayout(grid, 1);

    main_layout->addSpacing(20);

    auto* libraries = new clickable_label(
        QCoreApplication::translate("kv::dialog_about", "Click here for 3rd party library information"), true);
    libraries->setObjectName("libraries");
    libraries->setCursor(Qt::PointingHandCursor);
    libraries->setAlignment(Qt::AlignCenter);
    // library_list is read at click time, so it may be set after construction; with none set, the
    // click does nothing.
    connect(libraries, &clickable_label::clicked, this, [this] {
        if (library_list) library_list(this);
    });
    main_layout->addWidget(libraries);

    // The second year is the current UTC year, read when the dialog is built; the third place
    // holds git_version::version().
    auto* notice = new QLabel(QString("%1 2013-%2 (%3)")
                                  .arg(QCoreApplication::organizationName())
                                  .arg(QDateTime::currentDateTimeUtc().date().year())
                                  .arg(QString::fromStdString(git_version::version())));
    notice->setObjectName("notice");
    notice->setAlignment(Qt::AlignCenter);
    main_layout->addWidget(notice);

    // The size is fixed from the size hint once every widget is added; the width gets 20 % more
    // room.
    const QSize hint = sizeHint();
    setFixedHeight(hint.height());
    setFixedWidth(int(hint.width() * 1.2));
}

void dialog_about::default_3rdparty_libs(bool exiftool, bool image_libraries) {
    // The flags are captured by value; each click builds a new list dialog as a child of the about
    // dialog and runs it with exec.
    library_list = [exiftool, image_libraries](QWidget* about) {
        auto* list = new dialog_3rd_part_lib_info(about);
        if (exiftool) list->add(exiftool_entry());
        if (image_libraries) {
            // The three image libraries are added together, in this order.
            list->add(freeimage_entry());
            list->add(libraw_entry());
            list->add(lcms_entry());
        }
        list->exec();
    };
}

int dialog_about::exec_centered_on(QWidget* widget) {
    // The widget's rectangle in global coordinates.
    const QRect target(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    QRect moved = geometry();
    // Centres on the target using QRect's inclusive right edge; e.g. a target from 100 to 299 has
    // centre 199, and a 200 px dialog gets left 199 - 99 = 100.
    moved.moveLeft((target.left() + target.right()) / 2 - (moved.width() - 1) / 2);
    moved.moveTop((target.top() + target.bottom()) / 2 - (moved.height() - 1) / 2);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The move is applied only if the whole moved rectangle lies on the primary screen; otherwise
    // the dialog keeps its place.
    if (screen && screen->geometry().contains(moved)) setGeometry(moved);
    // Application modal, so exec blocks input to every other window.
    setWindowModality(Qt::ApplicationModal);
    return exec();
}

dialog_3rd_part_lib_info::dialog_3rd_part_lib_info(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QCoreApplication::translate("kv::dialog_3rd_part_lib_info", "About 3rd party libraries"));
    setStyleSheet(theme::sheet("QDialog{background-color:@window; color:@text;}"));
    main_layout = new QVBoxLayout(this);
    main_layout->setContentsMargins(20, 10, 20, 10);
    main_layout->setSpacing(10);
    auto* heading =
        new QLabel(QCoreApplication::translate("kv::dialog_3rd_part_lib_info",
                                               "%1 uses the following open source and/or 3rd party libraries:")
                       .arg(QGuiApplication::applicationDisplayName()));
    heading->setStyleSheet("font-size:16px;");
    main_layout->addWidget(heading);
    // Every list opens with Qt, its version read at run time from qVersion, with no license file.
    add({"Qt " + QString::fromLatin1(qVersion()),
         QCoreApplication::translate(
             "kv::dialog_3rd_part_lib_info",
             "This software dynamically links to Qt which is licensed under the LGPL license.") +
             "\n" +
             QCoreApplication::translate("kv::dialog_3rd_part_lib_info",
                                         "The source code for Qt SDK can be found at ") +
             "https://download.qt.io/" + ".",
         QString()});
}

void dialog_3rd_part_lib_info::add(library_entry entry) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(5);
    auto* name = new QLabel(entry.name);
    name->setObjectName("library_name");
    name->setStyleSheet("font-size:14px; font-weight:bold;");
    box->addWidget(name);
    auto* credit = new QLabel(entry.credit);
    credit->setObjectName("library_credit");
    credit->setStyleSheet("font-size:12px;");
    box->addWidget(credit);
    // A license is shown only when a path is given, in a read-only text box.
    if (!entry.license_path.isEmpty()) {
        auto* license = new QTextEdit;
        license->setObjectName("library_license");
        license->setReadOnly(true);
        QFile file(entry.license_path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray bytes = file.readAll();
            // Text from the first NUL byte on is dropped, so a NUL-terminated resource reads as
            // its string.
            const int zero = bytes.indexOf('\0');
            if (zero >= 0) bytes.truncate(zero);
            license->setPlainText(QString::fromUtf8(bytes));
        } else {
            // An unreadable file shows its path in place of the text.
            license->setPlainText("Could not open license text resource at " + entry.license_path);
        }
        box->addWidget(license);
    }
    main_layout->addLayout(box);
}

int dialog_3rd_part_lib_info::exec() {
    // The size is fixed at exec time, after every add, so all entries fit.
    setFixedSize(sizeHint());
    return QDialog::exec();
}

library_entry exiftool_entry() {
    // No license path, so the entry shows its name and credit only.
    return {"Exiftool",
            "This application uses Exiftool by Phil Harvey\nFor more information visit https://exiftool.org",
            QString()};
}

library_entry freeimage_entry() {
    // The version text from freeimage_version is appended to the name, as with the two entries
    // below.
    return {"FreeImage " + freeimage_version(),
            "This software uses the FreeImage open source image library.\n"
            "See https://freeimage.sourceforge.io for details.\n"
            "FreeImage is used under the FIPL, version 1.0.",
            QString()};
}

library_entry libraw_entry() {
    return {"LibRaw " + libraw_version(),
            "This software uses the LibRaw library for reading camera RAW files.\n"
            "See https://www.libraw.org for details.\n"
            "LibRaw is used under the LGPL, version 2.1.",
            QString()};
}

library_entry lcms_entry() {
    return {"Little CMS " + lcms_version(),
            "This software uses the Little CMS open source color management library.\n"
            "See https://www.littlecms.com for details.",
            QString()};
}

}  // namespace kv
