// A save killed at any point leaves the target whole: the old file or the
// complete new one. A child (this program again) saves a large image over an
// existing file with the real ExifTool; the parent watches the folder and
// kills the child and its ExifTool together when the save has reached a
// state: the pixels a quarter, half or three quarters written, ExifTool's
// temporary file made or complete, its copy going back into the save's
// temporary file, its temporary file removed, the target replaced.
#include "kv/exiftool.h"
#include "kv/exiftool_worker.h"
#include "kv/image_unified.h"

#include "exiftool_fixture.h"
#include "own_process.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

const char target_variable[] = "HUVOLA_SAVE_KILL_TARGET";

// Noise compresses badly: a JPEG of more than a megabyte, written and then
// rewritten by ExifTool in many steps.
kv::image_unified<kv::image_freeimage> noise_image(uint32_t seed) {
    const int w = 1000, h = 800;
    kv::image_unified<kv::image_freeimage> image(w, h, false);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = image.image.data_row(y);
        for (int x = 0; x < w * 4; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = static_cast<unsigned char>(seed >> 24);
        }
    }
    return image;
}

// The child's side: in a process group of its own (so that its ExifTool goes
// with it), ExifTool started and the image made before it says READY; the
// save starts when the parent says go. Disabled: it runs only when the test
// below starts it.
TEST(SaveKillChild, DISABLED_SavesOverTheTarget) {
    const char* target = std::getenv(target_variable);
    ASSERT_TRUE(target);
    const kv::image_unified<kv::image_freeimage> image = noise_image(2);
    kv::exiftool_worker_init();
    ASSERT_TRUE(kv::exiftool::start_task("-ver\n")->await(60000));
    std::printf("READY\n");
    std::fflush(stdout);
    (void)std::getchar();
    // As the program saves the graded image: quality 95, the tags copied
    // (none here), orientation 1 and the size written by ExifTool.
    const bool saved =
        image.save(QString::fromLocal8Bit(target), "", 95, kv::save_libraries::freeimage, true, true, false);
    std::printf(saved ? "SAVED\n" : "FAILED\n");
    std::fflush(stdout);
    kv::exiftool::shutdown();
}

// Where a save stands, as the changes in its folder show it.
struct save_moment {
    uint32_t kind = 0;  // of the last change
    std::string name;   // that it concerns
    bool on_save_temporary = false;
    bool on_exiftool_temporary = false;
    long long size = -1;           // of that file now; -1 when it is gone
    bool exiftool_began = false;   // ExifTool made its temporary file
    bool exiftool_wrote = false;   // ExifTool's temporary file is complete
    bool exiftool_copied = false;  // ExifTool wrote back into the save's temporary file
    bool exiftool_ended = false;   // ExifTool removed its temporary file
    bool replaced = false;         // the target was replaced

    void follow(const QString& folder, uint32_t change, std::string file) {
        kind = change;
        name = std::move(file);
        on_exiftool_temporary = ends_with(name, "_exiftool_tmp");
        on_save_temporary = !on_exiftool_temporary && !name.empty() && name != "photo.jpg";
        const QFileInfo info(folder + "/" + QString::fromStdString(name));
        size = info.exists() ? info.size() : -1;
        if (on_exiftool_temporary && kind & IN_CREATE) exiftool_began = true;
        if (on_exiftool_temporary && kind & IN_CLOSE_WRITE) exiftool_wrote = true;
        if (on_save_temporary && exiftool_wrote && kind & IN_MODIFY) exiftool_copied = true;
        if (on_exiftool_temporary && kind & IN_DELETE) exiftool_ended = true;
        if (name == "photo.jpg" && kind & IN_MOVED_TO) replaced = true;
    }

private:
    static bool ends_with(const std::string& text, const std::string& end) {
        return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
};

// A child saving over the target, and the folder watched for the changes
// its save makes.
class saving_child {
public:
    // The child keeps its temporary files (its test home) in
    // `temporary_folder`: a killed child cannot remove them, the caller's
    // folder goes with the test.
    saving_child(const QString& target, const QString& temporary_folder) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own process group, which its ExifTool joins: one signal ends both.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        const std::string program = QCoreApplication::applicationFilePath().toStdString();
        std::vector<std::string> arguments = {program, "--gtest_also_run_disabled_tests",
                                              "--gtest_filter=SaveKillChild.DISABLED_SavesOverTheTarget"};
        std::vector<std::string> environment = {std::string(target_variable) + "=" + target.toStdString(),
                                                "TMPDIR=" + temporary_folder.toStdString()};
        for (char** e = environ; *e; ++e)
            if (!test_process::is_shard_setting(*e) && std::strncmp(*e, "TMPDIR=", 7) != 0)
                environment.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (std::string& a : arguments) argv.push_back(a.data());
        for (std::string& e : environment) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(in[0]);
        ::close(out[1]);
        to_child_ = in[1];
        from_child_ = out[0];
    }
    ~saving_child() {
        if (pid_ > 0) finish();
        if (to_child_ >= 0) ::close(to_child_);
        if (from_child_ >= 0) ::close(from_child_);
        if (watch_ >= 0) ::close(watch_);
    }
    saving_child(const saving_child&) = delete;
    saving_child& operator=(const saving_child&) = delete;

    // Waits for the child's READY: it has made its image and ExifTool has
    // answered, which takes long on a busy machine.
    bool ready() {
        std::string said;
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (pid_ > 0 && said.find("READY\n") == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd wait_for{from_child_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&wait_for, 1, int(left.count())) <= 0) break;
            char c;
            if (::read(from_child_, &c, 1) != 1) break;
            said += c;
        }
        return said.find("READY\n") != std::string::npos;
    }

    enum class ending { killed, saved_alone, deadline };

    // Lets the child save while the folder is watched, and kills it and its
    // ExifTool at the first change after which `kill_now` holds for the save.
    // The system merges repeated changes of one kind that were not read yet,
    // more of them the busier the machine is, so a state is judged from the
    // changes of other kinds and the file sizes, never from their count.
    ending save_and_kill_at(const QString& folder, const std::function<bool(const save_moment&)>& kill_now) {
        watch_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(
            watch_, QFile::encodeName(folder).constData(),
            IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
        (void)!::write(to_child_, "go\n", 3);
        save_moment moment;
        alignas(inotify_event) char buffer[64 * 1024];
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (std::chrono::steady_clock::now() < end) {
            pollfd wait_for{watch_, POLLIN, 0};
            ::poll(&wait_for, 1, 20);
            for (ssize_t n; (n = ::read(watch_, buffer, sizeof buffer)) > 0;)
                for (char* p = buffer; p < buffer + n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(p);
                    p += sizeof(inotify_event) + event->len;
                    moment.follow(folder, event->mask, event->len ? std::string(event->name) : std::string());
                    if (kill_now(moment)) {
                        finish();
                        return ending::killed;
                    }
                }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exit_status_ = status;
                ::kill(-pid_, SIGKILL);  // whatever of its group is left
                pid_ = -1;
                return ending::saved_alone;
            }
        }
        finish();
        return ending::deadline;
    }

    // The child ended by itself with success.
    bool saved() const { return WIFEXITED(exit_status_) && WEXITSTATUS(exit_status_) == 0; }

private:
    // For a child that starts a whole test program and ExifTool and saves a
    // megabyte, on a machine that may be busy with other builds and tests.
    static constexpr std::chrono::seconds deadline{180};

    void finish() {
        ::kill(-pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exit_status_ = status;
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int to_child_ = -1, from_child_ = -1, watch_ = -1;
    int exit_status_ = -1;
};

// A child that dies early must not take the test with it through a write
// to its closed pipe. SIGPIPE stays ignored afterwards: Qt ignores it for the
// whole process the first time it writes to a pipe and never checks again, so
// putting the default back here would let a later write to a finished
// ExifTool kill the test program.
class SaveKill : public exiftool_test::fixture {
protected:
    SaveKill() { std::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(SaveKill, TheTargetIsTheOldFileOrTheWholeNewOne) {
    const QString folder = dir.file("photos");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = folder + "/photo.jpg";
    const QString child_temporary = dir.file("child-temporary");
    ASSERT_TRUE(QDir().mkdir(child_temporary));
    // The old file: another image, here without tags (no ExifTool needed).
    {
        const kv::image_unified<kv::image_freeimage> old_image = noise_image(1);
        ASSERT_TRUE(old_image.save(dir.file("old.jpg"), "", 95, kv::save_libraries::freeimage, false, false, true));
    }
    const std::string old_bytes = test_support::read_file(dir.std_file("old.jpg"));

    // A fresh folder with the old file only, before each run.
    const auto reset = [&] {
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(folder + "/" + name);
        test_support::write_file(target.toStdString(), old_bytes);
    };

    // A whole save: the states it goes through, and the new file.
    reset();
    save_moment whole;
    {
        saving_child child(target, child_temporary);
        ASSERT_TRUE(child.ready());
        ASSERT_EQ(child.save_and_kill_at(folder,
                                         [&](const save_moment& m) {
                                             whole = m;
                                             return false;
                                         }),
                  saving_child::ending::saved_alone);
        ASSERT_TRUE(child.saved());
    }
    EXPECT_TRUE(whole.exiftool_began && whole.exiftool_wrote && whole.exiftool_copied && whole.exiftool_ended &&
                whole.replaced)
        << "the save goes through every state below";
    const std::string new_bytes = test_support::read_file(target.toStdString());
    ASSERT_GT(new_bytes.size(), 1000000u);
    ASSERT_NE(new_bytes, old_bytes);
    ASSERT_EQ(kv::exiftool::read_specific_tags(target, {"ExifImageWidth"})["ExifImageWidth"], "1000");
    const auto outcome = [&] {
        const std::string now = test_support::read_file(target.toStdString());
        return now == old_bytes ? "old" : now == new_bytes ? "new" : "torn";
    };

    struct kill_point {
        std::string what;
        std::function<bool(const save_moment&)> now;
        const char* expected;  // nullptr: the old file or the new one
    };
    std::vector<kill_point> points;
    for (int quarter = 1; quarter <= 3; ++quarter) {
        const long long written = static_cast<long long>(new_bytes.size()) * quarter / 4;
        points.push_back({"the pixels " + std::to_string(quarter) + "/4 written",
                          [written](const save_moment& m) { return m.on_save_temporary && m.size >= written; },
                          nullptr});
    }
    points.push_back(
        {"ExifTool made its temporary file", [](const save_moment& m) { return m.exiftool_began; }, nullptr});
    points.push_back(
        {"ExifTool's temporary file is complete", [](const save_moment& m) { return m.exiftool_wrote; }, nullptr});
    points.push_back({"ExifTool writes back into the save's temporary file",
                      [](const save_moment& m) { return m.exiftool_copied; }, nullptr});
    points.push_back(
        {"ExifTool removed its temporary file", [](const save_moment& m) { return m.exiftool_ended; }, nullptr});
    points.push_back({"the target was replaced", [](const save_moment& m) { return m.replaced; }, "new"});
    std::string seen;
    for (const kill_point& point : points) {
        SCOPED_TRACE(point.what);
        reset();
        saving_child child(target, child_temporary);
        ASSERT_TRUE(child.ready());
        EXPECT_NE(child.save_and_kill_at(folder, point.now), saving_child::ending::deadline);
        const std::string what = outcome();
        if (point.expected)
            EXPECT_EQ(what, point.expected);
        else
            EXPECT_NE(what, "torn");
        seen += what + " ";
    }
    // The kills fell before the rename as well as after it.
    EXPECT_NE(seen.find("old"), std::string::npos) << seen;
    EXPECT_NE(seen.find("new"), std::string::npos) << seen;
}

}  // namespace
