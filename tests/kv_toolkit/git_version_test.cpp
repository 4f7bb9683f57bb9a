// The component revisions: the table as built, its text form, and the build
// step that writes them (run here on a small git repository of its own).
#include "kv/git_version.h"

#include "test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// A revision is "unknown" or exactly seven lowercase hex digits, the short form that commit()
// takes from rev-parse.
bool is_revision(const std::string& s) {
    return s == "unknown" || QRegularExpression("^[0-9a-f]{7}$").match(QString::fromStdString(s)).hasMatch();
}

// Runs a program in folder; its standard output, or "<failed>".
QString run(const QString& folder, const QString& program, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    // A run that passes 60 seconds, crashes or exits nonzero yields "<failed>", which callers
    // compare against; the output is trimmed of its trailing newline.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return "<failed>";
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

struct git_version_build_step : ::testing::Test {
    test_support::temp_dir dir;
    QString cmake, git;
    QString header() const { return dir.file("out/git_version_values.h"); }
    // Each test gets its own temporary folder; when cmake or git is not found on the search path,
    // the test is skipped.
    void SetUp() override {
        cmake = QStandardPaths::findExecutable("cmake");
        git = QStandardPaths::findExecutable("git");
        if (cmake.isEmpty() || git.isEmpty()) GTEST_SKIP() << "needs cmake and git";
    }
    bool write_revisions(const QString& source) {
        // Runs GitVersion.cmake in script mode with the source folder and header path; true means
        // only that the run did not fail.
        return run(dir.path(), cmake,
                   {"-DSOURCE_DIR=" + source, "-DOUTPUT=" + header(), "-P",
                    QString(HUVOLA_TEST_SOURCE_DIR) + "/../cmake/GitVersion.cmake"}) != "<failed>";
    }
    QString value(const QString& name) {
        QFile f(header());
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        // Takes the quoted value of #define HUVOLA_REVISION_<name>, or "<missing>" when the header
        // cannot be read or has no such line.
        const auto m = QRegularExpression("#define HUVOLA_REVISION_" + name + " \"([^\"]*)\"").match(f.readAll());
        return m.hasMatch() ? m.captured(1) : "<missing>";
    }
    QString commit(const QString& repo, const QString& file) {
        // Writing the current time into the file ensures each commit has a change; the author is
        // given with -c, so no global git identity is needed.
        test_support::write_file(QDir(repo).filePath(file).toStdString(),
                                 QDateTime::currentDateTime().toString().toStdString() + file.toStdString());
        run(repo, git, {"add", "-A"});
        run(repo, git, {"-c", "user.name=t", "-c", "user.email=t@t", "commit", "-q", "-m", file});
        return run(repo, git, {"rev-parse", "HEAD"}).left(7);
    }
};

}  // namespace

// The built table holds three entries, each a valid revision, and the formatted text lists them in
// this order, one tab-separated line each.
TEST(git_version, table_text_and_application_revision) {
    const auto v = git_version::versions();
    ASSERT_EQ(v.size(), 3u);
    for (const auto& e : v) EXPECT_TRUE(is_revision(e.second)) << e.first << " " << e.second;
    EXPECT_EQ(git_version::version(), v.at("application"));
    EXPECT_EQ(git_version::versions_formatted(),
              "Component: application\tVersion: " + v.at("application") + "\n" +
                  "Component: kv_infrastructure\tVersion: " + v.at("kv_infrastructure") + "\n" +
                  "Component: kv_toolkit\tVersion: " + v.at("kv_toolkit") + "\n");
}

// Each folder's revision is its latest commit, kv_toolkit giving KV_TOOLKIT and tools giving
// KV_INFRASTRUCTURE, while APPLICATION is the newest commit in the repository, which is why it
// follows toolkit2 below.
TEST_F(git_version_build_step, revisions_per_folder_and_rewritten_only_on_change) {
    const QString repo = dir.file("repo");
    QDir().mkpath(repo + "/kv_toolkit");
    QDir().mkpath(repo + "/tools");
    QDir().mkpath(repo + "/app");
    run(repo, git, {"init", "-q"});
    const QString toolkit = commit(repo, "kv_toolkit/a.cpp");
    const QString tools = commit(repo, "tools/b.cpp");
    const QString app = commit(repo, "app/c.cpp");
    ASSERT_EQ(app.size(), 7);

    ASSERT_TRUE(write_revisions(repo));
    EXPECT_EQ(value("APPLICATION"), app);
    EXPECT_EQ(value("KV_TOOLKIT"), toolkit);
    EXPECT_EQ(value("KV_INFRASTRUCTURE"), tools);

    // Unchanged revisions leave the file alone (its old time stays).
    const QDateTime old(QDate(2001, 1, 1), QTime(0, 0));
    {
        // Backdating the header shows whether the second, unchanged run rewrote it.
        QFile f(header());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(write_revisions(repo));
    EXPECT_EQ(QFileInfo(header()).lastModified(), old);

    const QString toolkit2 = commit(repo, "kv_toolkit/d.cpp");
    ASSERT_TRUE(write_revisions(repo));
    EXPECT_EQ(value("KV_TOOLKIT"), toolkit2);
    EXPECT_EQ(value("APPLICATION"), toolkit2);
    EXPECT_EQ(value("KV_INFRASTRUCTURE"), tools);
    // A changed revision rewrites the file, so its old time is gone.
    EXPECT_NE(QFileInfo(header()).lastModified(), old);
}

TEST_F(git_version_build_step, outside_a_checkout_every_revision_is_unknown) {
    // This folder holds no repository, so every revision is expected to be "unknown".
    const QString plain = dir.file("plain");
    QDir().mkpath(plain);
    ASSERT_TRUE(write_revisions(plain));
    for (const char* name : {"APPLICATION", "KV_TOOLKIT", "KV_INFRASTRUCTURE"}) EXPECT_EQ(value(name), "unknown");
}
