// The plug-in's whole-file writer: the target is either the new text or
// untouched, and nothing else is left in its folder.

#include "kv_source/kv1_atomic_file.h"
#include "plain_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Counts every entry in the folder, so a leftover temporary file would raise the count.
size_t entries(const std::string& folder) {
    return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A 10000-byte file replaced by "short" must read back as those 5 bytes, with no old tail; empty
// text still creates an empty file. Exactly two entries remain, a.txt and b.txt.
TEST(AtomicFile, ReplacesTheWholeFile) {
    plain_support::temp_dir dir;
    plain_support::write_file(dir.file("a.txt"), std::string(10000, 'o'));
    ASSERT_TRUE(kv1::write_file_atomically(dir.file("a.txt"), "short"));
    EXPECT_EQ(plain_support::read_file(dir.file("a.txt")), "short");
    ASSERT_TRUE(kv1::write_file_atomically(dir.file("b.txt"), ""));
    EXPECT_EQ(plain_support::read_file(dir.file("b.txt")), "");
    EXPECT_EQ(entries(dir.path()), 2u);
}

TEST(AtomicFile, NewFilesGetTheUsualPermissions) {
    plain_support::temp_dir dir;
    // The mask is set to 022 around the call and restored before any assertion can return early;
    // 0666 with 022 masked out gives 0644.
    const mode_t old = ::umask(022);
    const bool ok = kv1::write_file_atomically(dir.file("p.txt"), "x");
    ::umask(old);
    ASSERT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("p.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// Refused targets: an empty path, a missing parent folder, an existing folder, a path ending in a
// slash, and a name with an embedded NUL, which the two-argument string constructor keeps.
// Afterwards the folder is intact and is the only entry.
TEST(AtomicFile, RefusedTargetsLeaveNothing) {
    plain_support::temp_dir dir;
    fs::create_directory(dir.file("folder"));
    const std::string cases[] = {"", dir.file("missing/x.txt"), dir.file("folder"), dir.path() + "/",
                                 dir.file("x") + std::string("\0y", 2)};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(kv1::write_file_atomically(path, "text"));
    }
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_EQ(entries(dir.path()), 1u);
}

}  // namespace
