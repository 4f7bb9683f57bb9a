/*
 * Tests write_file_atomically, which hands a writer an empty temporary file next to the target and
 * leaves only the target behind. They check the content it ends with, the permissions it keeps,
 * and that a failed or throwing writer leaves the old file. They also check that an unusable
 * folder fails before the writer runs, that a symlink keeps pointing to the new content, and that
 * an empty path fails. is_atomic_write_temporary is checked against a table of names. Two helpers
 * list a folder's entries and read a file's permission bits for these checks.
 */
#include "kv/atomic_file.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using test_support::read_file;
using test_support::write_file;

// Hidden entries are included, so a leftover temporary, whose name starts with a dot, would show
// up in every comparison against the expected list.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Only the permission bits (07777) are kept; a failed stat gives 0, so the mode check fails
// instead of comparing garbage.
mode_t mode_of(const QString& path) {
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return 0;
    return s.st_mode & 07777;
}

TEST(AtomicFile, WritesANewFileAndLeavesNothingElse) {
    test_support::temp_dir dir;
    const QString target = dir.file("look.cube");
    QString seen;
    ASSERT_TRUE(kv::write_file_atomically(target, [&](const QString& temporary) {
        seen = temporary;
        // The writer gets an empty file of its own beside the target, with
        // the target's suffix.
        EXPECT_TRUE(QFileInfo::exists(temporary));
        EXPECT_EQ(QFileInfo(temporary).size(), 0);
        write_file(temporary.toStdString(), "LUT_3D_SIZE 17\n");
        return true;
    }));
    EXPECT_EQ(QFileInfo(seen).absolutePath(), QFileInfo(target).absolutePath());
    // The temporary lies in the target's own folder, is hidden, and keeps the target's suffix,
    // here "cube".
    EXPECT_TRUE(QFileInfo(seen).fileName().startsWith("."));
    EXPECT_EQ(QFileInfo(seen).suffix(), "cube");
    EXPECT_TRUE(kv::is_atomic_write_temporary(QFileInfo(seen).fileName())) << seen.toStdString();
    EXPECT_EQ(read_file(target.toStdString()), "LUT_3D_SIZE 17\n");
    EXPECT_EQ(entries(dir.path()), QStringList{"look.cube"});

    // A new file gets the permissions every new file gets here.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // umask can only be read by setting it, so the two calls above read it and then put it back.
    // With a mask of 022, for example, the expected mode is 0644.
    EXPECT_EQ(mode_of(target), 0666 & ~mask);
}

// A name the user gave a file, dots and tildes included, is no temporary.
TEST(AtomicFile, OnlyTheTemporaryFormIsATemporaryName) {
    struct row {
        const char* name;
        bool temporary;
    };
    // The true rows have a leading dot, a non-empty name, a tilde, hex digits and then the name's
    // own suffix again, if it has one. Each false row breaks one of these: no tilde part, no
    // leading dot, a different suffix, non-hex or no digits, an empty name, or nine digits.
    const row rows[] = {
        {".warm.hvpr~1f0a9c.hvpr", true},
        {".look.cube~0.cube", true},
        {".notes~ff", true},
        {".warm.hvpr", false},
        {"warm.hvpr~1f.hvpr", false},
        {".warm.hvpr~1f.cube", false},
        {".warm.hvpr~xyz.hvpr", false},
        {".a~123456789.a", false},
        {".~1f", false},
        {".warm.hvpr~.hvpr", false},
    };
    for (const row& r : rows) EXPECT_EQ(kv::is_atomic_write_temporary(r.name), r.temporary) << r.name;
}

TEST(AtomicFile, ReplacesAnExistingFileAndKeepsItsPermissions) {
    test_support::temp_dir dir;
    const QString target = dir.file("preset.hvpr");
    write_file(target.toStdString(), "old");
    // A mode set by hand before the write, so the check below shows that the replaced file kept
    // it.
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(kv::write_file_atomically(target, QByteArray("new content")));
    EXPECT_EQ(read_file(target.toStdString()), "new content");
    EXPECT_EQ(mode_of(target), mode_t(0640));
    EXPECT_EQ(entries(dir.path()), QStringList{"preset.hvpr"});
}

// A writer that fails or throws leaves the old file, and no trace of its own.
TEST(AtomicFile, AFailedWriteKeepsTheOldFile) {
    test_support::temp_dir dir;
    const QString target = dir.file("photo.jpg");
    write_file(target.toStdString(), "the user's photo");

    EXPECT_FALSE(kv::write_file_atomically(target, [](const QString& temporary) {
        write_file(temporary.toStdString(), "half");
        return false;
    }));
    // The writer's exception comes out of write_file_atomically unchanged, and the entries check
    // below shows its temporary is gone as well.
    EXPECT_THROW(kv::write_file_atomically(target,
                                           [](const QString& temporary) -> bool {
                                               write_file(temporary.toStdString(), "half");
                                               throw std::runtime_error("out of memory");
                                           }),
                 std::runtime_error);
    EXPECT_EQ(read_file(target.toStdString()), "the user's photo");
    EXPECT_EQ(entries(dir.path()), QStringList{"photo.jpg"});

    // Without an old file nothing appears.
    const QString fresh = dir.file("fresh.png");
    EXPECT_FALSE(kv::write_file_atomically(fresh, [](const QString&) { return false; }));
    EXPECT_EQ(entries(dir.path()), QStringList{"photo.jpg"});
}

TEST(AtomicFile, AFolderThatTakesNoFileFailsBeforeWriting) {
    test_support::temp_dir dir;
    bool called = false;
    auto writer = [&](const QString&) {
        called = true;
        return true;
    };
    // A "folder" that is a file.
    write_file(dir.std_file("plain"), "x");
    // Both failures must happen before the writer is called, which the flag checks afterwards.
    EXPECT_FALSE(kv::write_file_atomically(dir.file("plain/out.png"), writer));
    // A folder that does not exist.
    EXPECT_FALSE(kv::write_file_atomically(dir.file("missing/out.png"), writer));
    EXPECT_FALSE(called);

    // A read-only folder (root writes there anyway).
    if (::geteuid() != 0) {
        const QString locked = dir.file("locked");
        ASSERT_TRUE(QDir().mkdir(locked));
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
        EXPECT_FALSE(kv::write_file_atomically(locked + "/out.png", writer));
        EXPECT_FALSE(called);
        EXPECT_TRUE(entries(locked).isEmpty());
        ::chmod(QFile::encodeName(locked).constData(), 0755);
    }
}

TEST(AtomicFile, ALinkStaysALinkToTheNewContent) {
    test_support::temp_dir dir;
    ASSERT_TRUE(QDir().mkdir(dir.file("real")));
    const QString real = dir.file("real/image.png");
    write_file(real.toStdString(), "old");
    const QString link = dir.file("image.png");
    ASSERT_TRUE(QFile::link(real, link));

    // The write goes through the link: the file it points to gets the new content, and no
    // temporary is left in that file's folder.
    ASSERT_TRUE(kv::write_file_atomically(link, QByteArray("new")));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(read_file(real.toStdString()), "new");
    EXPECT_EQ(entries(dir.file("real")), QStringList{"image.png"});
}

TEST(AtomicFile, NoTargetNoWrite) {
    // An empty target path fails without writing anything.
    EXPECT_FALSE(kv::write_file_atomically(QString(), QByteArray("x")));
}

}  // namespace
