// Screenshots of the about box with its library list, the two log windows
// and the information box, in English and German, for people to look at:
// about_log_gallery [output folder]. Run it under a real display server
// (xvfb-run -a) to see the fonts as users do.
#include "main_window_log.h"

#include "kv/global_storage.h"
#include "kv/widgets/application_information_box.h"
#include "kv/widgets/application_log.h"
#include "kv/widgets/dialog_about.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/message_box.h"

#include "app_resources.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <iostream>
#include <string>

namespace {

// Set by main before any page is built; every saved file goes into this folder.
QString out_dir;

// Grabs the widget's current rendering, writes it as about_log_<name>.png and prints the path so a
// caller can collect the files.
void save(QWidget* w, const QString& name) {
    const QString path = QDir(out_dir).filePath("about_log_" + name + ".png");
    w->grab().save(path);
    std::cout << path.toStdString() << "\n";
}

// Grabs the next modal window once it is up, then closes it.
void grab_modal(const QString& name) {
    // The timer is started before the modal call blocks, so its ticks run inside the modal's own
    // event loop; having no parent, it deletes itself once it has found the window.
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        QWidget* modal = QApplication::activeModalWidget();
        // Ticks every 20 ms until a visible modal window exists; earlier ticks do nothing.
        if (!modal || !modal->isVisible()) return;
        poll->stop();
        poll->deleteLater();
        QApplication::processEvents();
        save(modal, name);
        // Closing the window ends its exec, so the blocked call in pages returns and the next shot
        // proceeds.
        modal->close();
    });
    poll->start();
}

void pages(const QString& lang) {
    QWidget main_window;
    main_window.resize(1000, 700);
    main_window.show();

    kv::dialog_about about(&main_window, true, "#logobg{ background-image:url(:/images/Head.png);}", 97, 10);
    about.default_3rdparty_libs(true, true);
    grab_modal("about_" + lang);
    // Blocks until the armed timer has saved and closed the box.
    about.exec_centered_on(&main_window);
    grab_modal("libraries_" + lang);
    about.library_list(&about);

    kv::application_log log;
    log.add_data(QCoreApplication::applicationName(),
                 "Loading /home/user/Pictures/IMG_0042.CR2\nLUT built in 3.1 ms\nSaved /home/user/out.jpg\n");
    log.add_data("decoder", "decoder started\n");
    log.window->show();
    QApplication::processEvents();
    save(log.window, "application_log_" + lang);
    log.window->close();

    main_window_log mlog;
    mlog.setup_window(&main_window);
    // Output sent to the standard streams between redirect and restore lands in the log window,
    // which the next two lines use.
    mlog.redirect();
    std::cout << "args[0]: /home/user/Pictures/IMG_0042.CR2 " << std::endl;
    std::cerr << "LCMS2 Error (12288): Couldn't link the profiles" << std::endl;
    mlog.view()->show();
    mlog.flush();
    QApplication::processEvents();
    // Restored before save, so the printed file path goes to the terminal and not into the log.
    mlog.restore();
    save(mlog.view(), "main_window_log_" + lang);

    grab_modal("information_" + lang);
    kv::application_information_box::install(&main_window, {});
    kv::message_box::information(&main_window, "Application Information",
                                 kv::application_information_box::text({{"extra", "value"}}), QMessageBox::Ok);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Kestrova");
    QCoreApplication::setOrganizationDomain("kestrova.example");
    QCoreApplication::setApplicationName("Huvola");
    QCoreApplication::setApplicationVersion("2.4.0");
    kv::init_gui_resources();
    huvola_init_resources();
    out_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QFontDatabase::addApplicationFont(":/images/FreeSans.ttf");
    QFontDatabase::addApplicationFont(":/images/FreeSansBold.ttf");
    QFont font("FreeSans");
    font.setPixelSize(12);
    QApplication::setFont(font);

    // As the program's main: its logo, and the toolkit's texts per language.
    kv::global_storage<std::string, std::string>::set("image_logo", ":/images/logo_hv.png");
    // The translator is removed before it goes out of scope, so each language's pages see only
    // their own translations.
    for (const QString lang : {"en", "de"}) {
        QTranslator toolkit;
        toolkit.load(":/translations/toolkit_" + lang);
        QApplication::installTranslator(&toolkit);
        pages(lang);
        QApplication::removeTranslator(&toolkit);
    }
    return 0;
}
