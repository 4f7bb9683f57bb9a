// The first command of a process run carries the number 0. It runs in a
// process of its own, so that no other command of the run comes first.
#include "exiftool_fixture.h"
#include "own_process.h"

#include "kv/exiftool.h"

namespace {

class ExiftoolNumbering : public exiftool_test::fixture {};

TEST_F(ExiftoolNumbering, FirstCommandOfTheRunIsNumberZero) {
    if (test_process::ran_in_own_process()) return;
    const auto fake = exiftool_test::install_fake_exiftool(dir, R"(    print "answer to $n\n{ready$n}\n";)");
    const kv::exif_tag_map none = kv::exiftool::read_tags(dir.file("a.jpg"), false, false);
    EXPECT_TRUE(none.empty());  // the answer holds no tag lines
    EXPECT_EQ(fake.received(), (dir.file("a.jpg") + "\n\n-execute0\n").toUtf8());

    const kv::exif_response_ptr second = kv::exiftool::start_task("-x\n");
    EXPECT_EQ(second->number(), 1);
    ASSERT_TRUE(second->await(30000));
    EXPECT_EQ(second->get_data(), "answer to 1\n");
}

}  // namespace
