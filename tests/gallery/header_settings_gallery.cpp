// Writes the main window's header bar and the settings dialog as PNG files
// into the folder given as the argument, for a person to look at.
#include "app_resources.h"
#include "dialog_settings.h"
#include "main_window.h"

#include "kv/icc_profile.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Huvola Gallery");
    QApplication::setApplicationName("HuvolaGallery");
    huvola_init_resources();
    kv::init_toolkit_data();
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    MainWindow window;
    window.resize(1400, 800);
    window.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QWidget* header = window.findChild<QWidget*>("header");
    if (!header || !header->grab().save(out + "/header.png")) return 1;
    window.grab().save(out + "/window.png");

    dialog_settings dialog(&window);
    dialog.show();
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!dialog.grab().save(out + "/settings_dialog.png")) return 1;
    return 0;
}
