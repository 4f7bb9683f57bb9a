// A save killed at any point leaves the target whole: the old file or the
// complete new one. A child (this program again) saves a large image over an
// existing file with the real ExifTool; the parent watches the folder and
// kills the child and its ExifTool together at a step of the save (ExifTool
// makes or removes its own temporary file, the target is replaced) or after
// the n-th change the save makes there, for n spread over a whole save.
#include "kv/exiftool.h"
#include "kv/exiftool_worker.h"
#include "kv/image_unified.h"

#include "exiftool_fixture.h"
#include "own_process.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// A child saving over the target, and the folder watched for the changes
// its save makes.
class saving_child {
public:
    explicit saving_child(const QString& target) {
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
        std::vector<std::string> environment = {std::string(target_variable) + "=" + target.toStdString()};
        for (char** e = environ; *e; ++e)
            if (!test_process::is_shard_setting(*e)) environment.emplace_back(*e);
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

    // Waits for the child's READY.
    bool ready() {
        std::string said;
        char c;
        while (pid_ > 0 && said.find("READY\n") == std::string::npos && ::read(from_child_, &c, 1) == 1) said += c;
        return said.find("READY\n") != std::string::npos;
    }

    // Lets the child save while the folder is watched, and kills it and its
    // ExifTool at the first change for which `kill_now` (given the number of
    // the change, its kind and the name it concerns) holds. Returns the
    // number of changes seen.
    int save_and_kill_at(const QString& folder,
                         const std::function<bool(int number, uint32_t kind, const std::string& name)>& kill_now) {
        watch_ = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ::inotify_add_watch(
            watch_, QFile::encodeName(folder).constData(),
            IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE);
        (void)!::write(to_child_, "go\n", 3);
        int seen = 0;
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            pollfd wait_for{watch_, POLLIN, 0};
            ::poll(&wait_for, 1, 20);
            for (ssize_t n; (n = ::read(watch_, buffer, sizeof buffer)) > 0;)
                for (char* p = buffer; p < buffer + n;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(p);
                    p += sizeof(inotify_event) + event->len;
                    if (kill_now(++seen, event->mask, event->len ? std::string(event->name) : std::string())) {
                        finish();
                        return seen;
                    }
                }
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exit_status_ = status;
                ::kill(-pid_, SIGKILL);  // whatever of its group is left
                pid_ = -1;
                return seen;
            }
        }
    }

    // The child ended by itself with success.
    bool saved() const { return WIFEXITED(exit_status_) && WEXITSTATUS(exit_status_) == 0; }

private:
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

    // A whole save: its changes in the folder, and the new file.
    reset();
    int changes = 0;
    {
        saving_child child(target);
        ASSERT_TRUE(child.ready());
        changes = child.save_and_kill_at(folder, [](int, uint32_t, const std::string&) { return false; });
        ASSERT_TRUE(child.saved());
    }
    const std::string new_bytes = test_support::read_file(target.toStdString());
    ASSERT_GT(new_bytes.size(), 1000000u);
    ASSERT_NE(new_bytes, old_bytes);
    ASSERT_EQ(kv::exiftool::read_specific_tags(target, {"ExifImageWidth"})["ExifImageWidth"], "1000");
    ASSERT_GT(changes, 20);
    const auto outcome = [&] {
        const std::string now = test_support::read_file(target.toStdString());
        return now == old_bytes ? "old" : now == new_bytes ? "new" : "torn";
    };

    // Killed at steps of the save, and after the n-th change for n spread
    // over a whole save (the number of changes differs a little from save
    // to save: the system merges repeated ones that were not read yet).
    const auto exiftool_temporary = [](const std::string& name) {
        return name.size() > 13 && name.compare(name.size() - 13, 13, "_exiftool_tmp") == 0;
    };
    struct kill_point {
        std::string what;
        std::function<bool(int, uint32_t, const std::string&)> now;
        const char* expected;  // nullptr: the old file or the new one
    };
    std::vector<kill_point> points = {
        {"ExifTool made its temporary file",
         [&](int, uint32_t kind, const std::string& name) { return kind & IN_CREATE && exiftool_temporary(name); },
         nullptr},
        {"ExifTool removed its temporary file",
         [&](int, uint32_t kind, const std::string& name) { return kind & IN_DELETE && exiftool_temporary(name); },
         nullptr},
        {"the target was replaced",
         [&](int, uint32_t kind, const std::string& name) { return kind & IN_MOVED_TO && name == "photo.jpg"; }, "new"},
    };
    for (int i = 0; i < 6; ++i) {
        const int n = 1 + (changes - 1) * i / 5;
        points.push_back({"change " + std::to_string(n) + " of about " + std::to_string(changes),
                          [n](int number, uint32_t, const std::string&) { return number == n; }, nullptr});
    }
    std::string seen;
    for (const kill_point& point : points) {
        SCOPED_TRACE(point.what);
        reset();
        saving_child child(target);
        ASSERT_TRUE(child.ready());
        child.save_and_kill_at(folder, point.now);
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
