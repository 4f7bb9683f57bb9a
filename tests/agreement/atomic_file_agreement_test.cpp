// The desktop program's file writer and the plug-in's: the same targets give
// the same outcome, whichever deliverable writes the file.

#include "kv_source/kv1_atomic_file.h"

#include "kv/atomic_file.h"
#include "test_support.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The file system's checks made for an ordinary user in this thread while it
// lives, also in a test run as root: the file-system user and group (both
// writers open and rename in the calling thread) become nobody, which drops
// root's licence to write any file; they come back at the end.
class as_ordinary_user {
public:
    as_ordinary_user() {
        if (::geteuid() != 0) return;
        old_gid_ = ::setfsgid(nobody);
        old_uid_ = ::setfsuid(nobody);
        // The call answers with the identity before it; asking again shows
        // whether the change took.
        dropped_ = int(::setfsuid(nobody)) == int(nobody);
    }
    ~as_ordinary_user() {
        if (old_uid_ < 0) return;
        ::setfsuid(uid_t(old_uid_));
        ::setfsgid(gid_t(old_gid_));
    }
    as_ordinary_user(const as_ordinary_user&) = delete;
    as_ordinary_user& operator=(const as_ordinary_user&) = delete;
    // Whether writes are now checked as for an ordinary user.
    bool active() const { return ::geteuid() != 0 || dropped_; }

private:
    static constexpr uid_t nobody = 65534;
    int old_uid_ = -1, old_gid_ = -1;
    bool dropped_ = false;
};

mode_t mode_of(const QString& path) {
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return 0;
    return s.st_mode & 07777;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

struct writer {
    const char* name;
    std::function<bool(const QString& path, const std::string& bytes)> write;
};

const writer writers[] = {
    {"desktop",
     [](const QString& path, const std::string& bytes) {
         return kv::write_file_atomically(path, QByteArray::fromStdString(bytes));
     }},
    {"plug-in",
     [](const QString& path, const std::string& bytes) {
         return kv1::write_file_atomically(QFile::encodeName(path).toStdString(), bytes);
     }},
};

// What a write left: its answer, what the target path reads as, the mode of
// the file it names, whether it is still a link, and the folder listings.
struct outcome {
    bool written = false;
    std::string content;
    mode_t mode = 0;
    bool link = false;
    QStringList folder, linked_folder;

    bool operator==(const outcome& o) const {
        return written == o.written && content == o.content && mode == o.mode && link == o.link && folder == o.folder &&
               linked_folder == o.linked_folder;
    }
};

void PrintTo(const outcome& o, std::ostream* out) {
    *out << (o.written ? "written" : "refused") << ", content \"" << o.content << "\", mode " << std::oct << o.mode
         << std::dec << (o.link ? ", a link" : "") << ", folder " << o.folder.join(' ').toStdString()
         << ", linked folder " << o.linked_folder.join(' ').toStdString();
}

// A folder an ordinary user may write in, with the target made by prepare.
struct writer_case {
    const char* what;
    std::function<void(const QString& folder, const QString& elsewhere)> prepare;
    outcome expected;
};

outcome run(const writer& w, const writer_case& c) {
    test_support::temp_dir dir;
    // Anyone may pass through the test's folder and write in its two
    // folders, so that only the target's own permissions decide.
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString folder = dir.file("here"), elsewhere = dir.file("elsewhere");
    for (const QString& f : {folder, elsewhere}) {
        QDir().mkdir(f);
        ::chmod(QFile::encodeName(f).constData(), 0777);
    }
    c.prepare(folder, elsewhere);
    const QString target = folder + "/look.cube";
    outcome o;
    {
        as_ordinary_user user;
        if (!user.active()) ADD_FAILURE() << "cannot write as an ordinary user here";
        o.written = w.write(target, "new");
    }
    o.content = QFileInfo(target).isDir()
                    ? "<folder of " + test_support::read_file((target + "/inside").toStdString()) + ">"
                    : test_support::read_file(target.toStdString());
    o.mode = mode_of(target);
    o.link = QFileInfo(target).isSymLink();
    o.folder = entries(folder);
    o.linked_folder = entries(elsewhere);
    return o;
}

TEST(WriterAgreement, BothWritersTreatEachTargetAlike) {
    const auto file = [](const QString& path, const char* content, mode_t mode) {
        test_support::write_file(path.toStdString(), content);
        ::chmod(QFile::encodeName(path).constData(), mode);
    };
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t fresh = 0666 & ~mask, fresh_folder = 0777 & ~mask;
    const writer_case cases[] = {
        {"a new file", [](const QString&, const QString&) {}, {true, "new", fresh, false, {"look.cube"}, {}}},
        {"a read-only file",
         [&](const QString& folder, const QString&) { file(folder + "/look.cube", "old", 0444); },
         {false, "old", 0444, false, {"look.cube"}, {}}},
        {"a file only its owner may read",
         [&](const QString& folder, const QString&) { file(folder + "/look.cube", "old", 0600); },
         {true, "new", 0600, false, {"look.cube"}, {}}},
        {"a link to a file in another folder",
         [&](const QString& folder, const QString& elsewhere) {
             file(elsewhere + "/real.cube", "old", 0640);
             QFile::link(elsewhere + "/real.cube", folder + "/look.cube");
         },
         {true, "new", 0640, true, {"look.cube"}, {"real.cube"}}},
        {"a link to a file not there yet",
         [&](const QString& folder, const QString& elsewhere) {
             QFile::link(elsewhere + "/real.cube", folder + "/look.cube");
         },
         {true, "new", fresh, true, {"look.cube"}, {"real.cube"}}},
        {"a link to a read-only file",
         [&](const QString& folder, const QString& elsewhere) {
             file(elsewhere + "/real.cube", "old", 0444);
             QFile::link(elsewhere + "/real.cube", folder + "/look.cube");
         },
         {false, "old", 0444, true, {"look.cube"}, {"real.cube"}}},
        {"a folder",
         [](const QString& folder, const QString&) {
             QDir().mkdir(folder + "/look.cube");
             test_support::write_file((folder + "/look.cube/inside").toStdString(), "kept");
         },
         {false, "<folder of kept>", fresh_folder, false, {"look.cube"}, {}}},
    };
    for (const writer_case& c : cases) {
        SCOPED_TRACE(c.what);
        const outcome desktop = run(writers[0], c);
        const outcome plugin = run(writers[1], c);
        EXPECT_EQ(desktop, c.expected) << writers[0].name;
        EXPECT_EQ(plugin, c.expected) << writers[1].name;
    }
}

}  // namespace
