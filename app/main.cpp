// The program's entry: names, language, style, the main window and the
// event loop.
#include "app_resources.h"
#include "main_window.h"

#include "kv/global_storage.h"
#include "kv/icc_profile.h"
#include "kv/widgets/application.h"
#include "kv/widgets/gui_resources.h"
#include "kv/widgets/language.h"
#include "kv/widgets/message_box.h"
#include "kv/widgets/proxy_style.h"

#include <QCoreApplication>
#include <QIcon>

#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char** argv) {
    // Registered first, because the logo and icon paths below and the window's images are ":/..."
    // resource paths.
    huvola_init_resources();
    kv::init_gui_resources();
    kv::init_toolkit_data();

    // QSettings objects built without arguments locate their store from the organisation and
    // application names set here, so these must come before any settings are read.
    QCoreApplication::setOrganizationName(QStringLiteral("Kestrova"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("kestrova.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Huvola"));
    QCoreApplication::setApplicationVersion(QStringLiteral("2.4.0"));
    // This attribute only takes effect when it is set before the application object is created.
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    kv::global_storage<std::string, std::string>::set("image_logo", ":/images/logo_hv.png");

    kv::application<MainWindow> app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":images/icon_hv.png")));
    auto* style = new kv::proxy_style();
    style->tooltip_wake_up_delay = 2000;
    QApplication::setStyle(style);

    // Installed before the window is built, so that the tr() texts of its construction come out
    // translated.
    kv::install_translators(kv::get_language_suffix(QStringLiteral("lang")));

    // The window goes before the application: its destructor saves the
    // settings and gives the standard streams back.
    std::unique_ptr<MainWindow> window;
    // A constructor that throws, for instance on a failed allocation of the display tables or a
    // hue LUT that cannot be loaded, is reported on standard error and in a message box, and the
    // program ends with 1 before the event loop starts.
    try {
        window = std::make_unique<MainWindow>();
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        kv::message_box::critical(nullptr, QStringLiteral("Huvola"), QString::fromUtf8(e.what()));
        return 1;
    }
    app.window = window.get();
    window->show();
    const int result = QApplication::exec();
    window.reset();
    return result;
}
