// Shared main of every test program: a headless Qt application whose settings
// and data folders live in a temporary folder of the run, never the user's,
// and which sees no X display unless a test starts one.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "kv/diagnostics.h"
#include "kv/exiftool.h"
#include "kv/simd.h"
#include "run_all_tests.h"

#include <cstdio>
#include <cstdlib>

#if defined(KV_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    // The kernels of the whole run: CI runs the image tests once per choice.
    kv::kernel_choice kernels;
    if (!kv::parse_kernel_choice(std::getenv("HUVOLA_KERNELS"), kernels)) {
        std::fprintf(stderr, "HUVOLA_KERNELS must be best, sse2 or scalar\n");
        return 2;
    }
    kv::choose_kernels(kernels);
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Not the caller's display (its screens, its ICC profile): a test that
    // needs an X server starts one of its own.
    unsetenv("DISPLAY");
    QTemporaryDir home(QDir::tempPath() + "/huvola-home-XXXXXX");
    if (home.isValid()) {
        const QByteArray base = home.path().toUtf8();
        // Qt's test mode keeps settings and data under HOME (~/.qttest):
        // under the user's HOME every test program running at the same time,
        // shards of one program too, would share one settings file.
        setenv("HOME", base.constData(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/config").constData(), 1);
        setenv("XDG_DATA_HOME", (base + "/data").constData(), 1);
        setenv("XDG_CACHE_HOME", (base + "/cache").constData(), 1);
        // Qt wants a private runtime folder and complains on every start without one.
        const QByteArray runtime = base + "/runtime";
        if (QDir().mkpath(QString::fromUtf8(runtime)) &&
            QFile::setPermissions(QString::fromUtf8(runtime),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
    }
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
#if defined(KV_ADDRESS_SANITIZER)
    // Qt's offscreen platform never frees its screen. Said here, a test
    // process that leaks nothing else ends without the leak report's
    // symbolizer run, about half a second of every sanitized test.
    for (QScreen* screen : QGuiApplication::screens()) __lsan_ignore_object(screen);
#endif
    QApplication::setOrganizationName("Huvola Tests");
    QApplication::setApplicationName("HuvolaTests");
    // Qt fixes the settings folder at the first use of the settings: here,
    // in the run's own folder, rather than in whichever folder a test has
    // made HOME for its data when it happens to be the first.
    (void)QSettings().fileName();
    const int result = run_all_tests();
    // The program stops ExifTool when its event loop quits, which no test
    // runs: stopped here by its close command, it ends before the program
    // rather than by the signal that its parent's end sends it.
    kv::exiftool::shutdown();
    return result;
}
