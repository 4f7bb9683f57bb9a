// The built program, and the program as `cmake --install` puts it, started
// as a user would on an X server of the test's own: its window shows the
// image named on the command line, and closing the window ends the program
// cleanly.
#include "xvfb_server.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

const QColor four_colours[4] = {QColor(208, 48, 32), QColor(32, 160, 64), QColor(48, 80, 192), QColor(224, 208, 96)};

// Four flat quarters.
QImage four_colour_image() {
    QImage image(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x) image.setPixelColor(x, y, four_colours[(x >= 200) + 2 * (y >= 150)]);
    return image;
}

QImage capture_root(Display* display) {
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* shot = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!shot) return {};
    QImage image(attributes.width, attributes.height, QImage::Format_RGB32);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long p = XGetPixel(shot, x, y);
            image.setPixel(x, y, 0xFF000000u | static_cast<unsigned>(p & 0xFFFFFFu));
        }
    XDestroyImage(shot);
    return image;
}

// Pixels within one level of the colour in every channel.
int count_near(const QImage& image, const QColor& c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (std::abs(qRed(row[x]) - c.red()) <= 1 && std::abs(qGreen(row[x]) - c.green()) <= 1 &&
                std::abs(qBlue(row[x]) - c.blue()) <= 1)
                ++n;
    }
    return n;
}

// The program's mapped top-level windows that are large enough to be its
// main window.
std::vector<Window> main_windows(Display* display) {
    std::vector<Window> found;
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count)) return found;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable && a.width >= 1000)
            found.push_back(children[i]);
    }
    if (children) XFree(children);
    return found;
}

// Processes that carry the tag in their environment (the program and what it
// started, ExifTool among them).
std::vector<int> tagged_processes(const std::string& tag) {
    std::vector<int> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const int pid = entry.toInt(&numeric);
        if (!numeric) continue;
        QFile environ_file(QStringLiteral("/proc/%1/environ").arg(pid));
        if (!environ_file.open(QIODevice::ReadOnly)) continue;
        if (environ_file.readAll().contains(QByteArray::fromStdString(tag))) pids.push_back(pid);
    }
    return pids;
}

class program {
public:
    program(const std::string& path, const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& output) {
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~program() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    void send(int signal) {
        if (pid_ > 0 && !exited_) kill(pid_, signal);
    }
    // The exit status once the program ended within the time, else nothing.
    bool wait_for_exit(std::chrono::milliseconds limit, int& status) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// How the program is ended once it shows the image.
enum class ending {
    close_window,  // the window manager's close: a clean exit
    terminate,     // SIGTERM, as at a shutdown or a logout
    kill,          // SIGKILL
};

// Starts the program with the four-colour image on an X server of its own,
// waits until the window shows the image and ends it. A closed window ends
// it cleanly; however it ends, nothing of it is left running or in its
// temporary folder.
void show_image_and_end(const std::string& program_path, const QString& shot_name, ending how) {
    test_support::xvfb server("1600x1000x24");
    if (server.name().empty()) GTEST_SKIP() << "no X server could be started (Xvfb)";
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString image_path = home.filePath(QStringLiteral("four colours.png"));
    ASSERT_TRUE(four_colour_image().save(image_path));
    const std::string tag = "HUVOLA_START_TEST_TAG=" + std::to_string(getpid());
    const std::string base = home.path().toStdString();
    const QString temporary = home.filePath(QStringLiteral("tmp"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_TRUE(
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    std::vector<std::string> env = {
        "DISPLAY=" + server.name(), "QT_QPA_PLATFORM=xcb",
        // The program draws without OpenGL. Qt's GLX probe would load the GL
        // driver only to unload it again, and a driver that leaks into the
        // sanitizer's report from a module already gone would fail the run.
        "QT_XCB_GL_INTEGRATION=none", "HOME=" + base, "XDG_CONFIG_HOME=" + base + "/config",
        "XDG_DATA_HOME=" + base + "/data", "XDG_CACHE_HOME=" + base + "/cache",
        "XDG_RUNTIME_DIR=" + runtime.toStdString(), "TMPDIR=" + temporary.toStdString(),
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"), tag};
    // A sanitizer build's program runs with the test's own sanitizer options.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    const std::string output = base + "/output.txt";
    program huvola(program_path, {image_path.toStdString()}, env, output);
    ASSERT_TRUE(huvola.started());
    // What the program wrote (a sanitizer's report, say), for a failure
    // message: its folder goes with the test.
    const auto said = [&output] {
        QFile file(QString::fromStdString(output));
        if (!file.open(QIODevice::ReadOnly)) return std::string("\n(its output could not be read)");
        const QByteArray text = file.readAll();
        return text.isEmpty() ? std::string("\n(it wrote nothing)") : "\nits output:\n" + text.toStdString();
    };

    // Mapped first, then painted: wait until the view shows the colours.
    const QString shot_path = QString::fromUtf8(HUVOLA_BUILD_DIR) + QStringLiteral("/") + shot_name;
    std::vector<Window> windows;
    QImage shot;
    bool all_there = false;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (!all_there && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(200ms);
        windows = main_windows(display);
        if (windows.empty()) continue;
        shot = capture_root(display);
        all_there = true;
        for (const QColor& c : four_colours) all_there = all_there && count_near(shot, c) >= 1000;
    }
    ASSERT_FALSE(windows.empty()) << "no window was mapped" << said();
    ASSERT_TRUE(shot.save(shot_path));
    for (const QColor& c : four_colours)
        EXPECT_GE(count_near(shot, c), 1000) << c.name().toStdString() << "; screenshot " << shot_path.toStdString();

    int status = -1;
    if (how == ending::close_window) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = windows.front();
        close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, windows.front(), False, NoEventMask, &close);
        XFlush(display);
        ASSERT_TRUE(huvola.wait_for_exit(20s, status)) << "still running 20 s after the window was closed" << said();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                  : "ended by signal " + std::to_string(WTERMSIG(status)))
            << said();
    } else {
        const int signal = how == ending::terminate ? SIGTERM : SIGKILL;
        huvola.send(signal);
        ASSERT_TRUE(huvola.wait_for_exit(20s, status)) << "still running 20 s after signal " << signal << said();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status << said();
    }
    // ExifTool goes with the program, which a busy machine may take seconds for.
    std::vector<int> left = tagged_processes(tag);
    for (int i = 0; i < 200 && !left.empty(); ++i) {
        std::this_thread::sleep_for(100ms);
        left = tagged_processes(tag);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the program are left";
    const QStringList files =
        QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_TRUE(files.isEmpty()) << "left in the temporary folder: " << files.join(", ").toStdString();
    XCloseDisplay(display);
}

TEST(main_window_start, shows_the_image_and_closes_cleanly) {
    show_image_and_end(HUVOLA_BUILD_DIR "/app/Huvola", QStringLiteral("main_window_start.png"), ending::close_window);
}

// A desktop's shutdown or logout ends what still runs with SIGTERM, then
// SIGKILL; neither leaves a file of the program's behind.
TEST(main_window_start, ended_by_a_signal_it_leaves_nothing_in_the_temporary_folder) {
    for (const ending how : {ending::terminate, ending::kill}) {
        SCOPED_TRACE(how == ending::terminate ? "SIGTERM" : "SIGKILL");
        show_image_and_end(HUVOLA_BUILD_DIR "/app/Huvola",
                           how == ending::terminate ? QStringLiteral("main_window_start_terminated.png")
                                                    : QStringLiteral("main_window_start_killed.png"),
                           how);
        if (IsSkipped() || HasFatalFailure()) return;
    }
}

// `cmake --install` puts the program and its decoding helper into
// <prefix>/bin; the installed program decodes with the helper beside it. A
// script in the helper's place notes each start and runs the installed
// helper in its own stead.
TEST(main_window_start, the_installed_program_opens_an_image_with_the_helper_beside_it) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    const std::string bin = prefix.path().toStdString() + "/bin";
    const std::string install = "'" HUVOLA_CMAKE_COMMAND "' --install '" HUVOLA_BUILD_DIR
                                "' --component program --prefix '" +
                                prefix.path().toStdString() + "' > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    ASSERT_EQ(access((bin + "/Huvola").c_str(), X_OK), 0);
    ASSERT_EQ(access((bin + "/huvola_decoder").c_str(), X_OK), 0);
    ASSERT_EQ(std::rename((bin + "/huvola_decoder").c_str(), (bin + "/huvola_decoder.installed").c_str()), 0);
    QFile script(QString::fromStdString(bin + "/huvola_decoder"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\n"
        "here=\"${0%/*}\"\n"
        "echo started >> \"$here/helper_starts\"\n"
        "exec \"$here/huvola_decoder.installed\" \"$@\"\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    show_image_and_end(bin + "/Huvola", QStringLiteral("main_window_start_installed.png"), ending::close_window);
    if (IsSkipped() || HasFatalFailure()) return;
    QFile starts(QString::fromStdString(bin + "/helper_starts"));
    ASSERT_TRUE(starts.open(QIODevice::ReadOnly)) << "the installed program did not start the helper beside it";
    EXPECT_TRUE(starts.readAll().startsWith("started\n"));
}

}  // namespace
