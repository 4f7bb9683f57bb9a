// The tag operations: what they send, how they read answers, and what they do
// to real files through the installed ExifTool.
#include "exiftool_fixture.h"

#include "kv/exiftool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>

namespace {

using exiftool_test::install_fake_exiftool;
using exiftool_test::make_jpeg;
using test_support::read_file;
using test_support::write_file;

// make_file writes the bytes into the case's temporary folder and returns the full path, which the
// tag calls then receive.
class ExiftoolTags : public exiftool_test::fixture {
protected:
    QString make_file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.file(name);
        write_file(path.toStdString(), bytes.toStdString());
        return path;
    }
};

TEST_F(ExiftoolTags, ReadsArgumentListAnswersIntoAMap) {
    // The answer exercises the parsing rules: a line is split at its first '=', the leading '-'
    // goes, and blanks around name and value are trimmed; lines without '=' and empty lines add
    // nothing, a repeated name keeps its last value, and {ready$n} ends the answer.
    const auto fake =
        install_fake_exiftool(dir, R"(    print "-Comment=a=b\n-Empty=\nNoEquals\n-Make = Canon\n-Dup=1\n-Dup=2\n";
    print "-Padded=  value  \n\n{ready$n}\n";)");
    const QString path = dir.file("a b.jpg");
    const kv::exif_tag_map tags = kv::exiftool::read_tags(path, true, false);
    const kv::exif_tag_map expected = {
        {"Comment", "a=b"}, {"Empty", ""}, {"Make", "Canon"}, {"Dup", "2"}, {"Padded", "value"}};
    EXPECT_EQ(tags, expected);
    EXPECT_EQ(kv::exiftool::read_specific_tags(path, {"Make", "IFD0:Model"}), expected);
    EXPECT_EQ(fake.received_commands(),
              QString("-G1\n%1\n\n-execute#\n-all:Make\n-all:IFD0:Model\n%1\n\n-execute#\n").arg(path).toUtf8());

    // A name that is no tag name sends nothing.
    EXPECT_TRUE(kv::exiftool::read_specific_tags(path, {"Make", "Comment<=x"}).empty());
    EXPECT_EQ(fake.received().count("-execute"), 2);
}

TEST_F(ExiftoolTags, WritesThePathTheOptionsAndOnlyTheTagsThatMayBeWritten) {
    const auto fake = install_fake_exiftool(dir, R"(    if (grep { $_ eq '-Make=fail' } @lines) {
        print "    0 image files updated\n    1 files weren't updated due to errors\n";
    } else {
        print "    1 image files updated\n";
    }
    print "{ready$n}\n";)");
    const QString path = dir.file("out.jpg");
    // Only Make and Comment survive write_tags' own filter: the link and file-name pseudo-tags,
    // the binary placeholder, the name ending in '-' and the name holding '%' are dropped, as the
    // expected commands show.
    const kv::exif_tag_map tags = {
        {"Make", "Canon"},
        {"Comment", "two\nlines"},
        {"HardLink", dir.file("link.jpg")},
        {"FileName", "renamed.jpg"},
        {"ICC_Profile", "(Binary data 3144 bytes, use -b option to extract)"},
        {"Trail-", "t"},
        {"Percent%1", "%2"},
    };
    EXPECT_TRUE(kv::exiftool::write_tags(path, tags));
    EXPECT_TRUE(kv::exiftool::write_tags(path, {}));
    EXPECT_FALSE(kv::exiftool::write_tags(path, {{"Make", "fail"}}));
    // Tags go in map order, so Comment precedes Make; a value with a line break is sent in
    // "#[CSTR]" form with the break written as \n.
    EXPECT_EQ(fake.received_commands(), QString("\n%1\n-overwrite_original_in_place\n-m\n"
                                                "#[CSTR]-Comment=two\\nlines\n-Make=Canon\n\n-execute#\n"
                                                "\n%1\n-overwrite_original_in_place\n-m\n\n-execute#\n"
                                                "\n%1\n-overwrite_original_in_place\n-m\n-Make=fail\n\n-execute#\n")
                                            .arg(path)
                                            .toUtf8());

    // A value ExifTool could not receive unchanged refuses the whole request.
    EXPECT_FALSE(kv::exiftool::write_tags(path, {{"Make", "Canon"}, {"Comment", "cost $5\nand more"}}));
    EXPECT_EQ(fake.received().count("-execute"), 3);
}

TEST(ExiftoolRemoveNonwriteable, KeepsOnlyWhatMayBeWrittenBack) {
    // The text ExifTool prints in place of a binary value.
    const QString binary = "(Binary data 3144 bytes, use -b option to extract)";
    const kv::exif_tag_map tags = {
        {"FileName", "a.jpg"},
        {"Directory", "/tmp"},
        {"FileSize", "12 kB"},
        {"FileAccessDate", "x"},
        {"LookName", "Look"},
        {"LookUuid", "u"},
        {"FileModifyDate", "m"},
        {"FileCreateDate", "c"},
        {"Orientation", "Rotate 90 CW"},
        {"HardLink", "/tmp/l"},
        {"SymLink", "/tmp/s"},
        {"FilePermissions", "-rw-r--r--"},
        {"ICC_Profile", binary},
        {"IFD0:Make", "Canon"},
        {"System:FileSize", "12 kB"},
        {"Trail-", "t"},
        {"SamplesPerPixel", "3"},
        {"Compression", "JPEG"},
        {"ThumbnailOffset", "100"},
        {"PhotoshopThumbnail", binary},
        {"Make", "Canon"},
        {"ExifToolVersion", "12.57"},
        {"GPSPosition", "1 N, 2 E"},
        {"GPSLatitude", "1 N"},
    };
    // Grouped keys survive even when the plain name is forbidden (System:FileSize); FileCreateDate
    // and FileModifyDate stay while FileAccessDate goes; ICC_Profile and PhotoshopThumbnail, both
    // holding the binary placeholder, go although ICC_Profile is not in forbidden_tags.
    const kv::exif_tag_map kept = {
        {"FileModifyDate", "m"},      {"FileCreateDate", "c"}, {"Orientation", "Rotate 90 CW"}, {"IFD0:Make", "Canon"},
        {"System:FileSize", "12 kB"}, {"Make", "Canon"},       {"GPSLatitude", "1 N"},
    };
    EXPECT_EQ(kv::exiftool::remove_nonwriteable_tags(tags, false), kept);
    kv::exif_tag_map with_location = kept;
    // Keeping the location brings back only FileName and Directory; HardLink, SymLink and the rest
    // still go.
    with_location["FileName"] = "a.jpg";
    with_location["Directory"] = "/tmp";
    EXPECT_EQ(kv::exiftool::remove_nonwriteable_tags(tags, true), with_location);
}

// The tables remove whole keys as ExifTool printed them; everything else goes
// by check_tag, which ignores case and group. Keeping the location keeps only
// the plain names.
TEST(ExiftoolRemoveNonwriteable, TablesMatchWholeKeysAndTheRestGoesByTheTagCheck) {
    struct {
        QString name;
        bool kept;
        bool kept_with_location;
    } const cases[] = {
        {"FileName", false, true},
        {"Directory", false, true},
        {"filename", false, false},
        {"System:FileName", false, false},
        {"System:Directory", false, false},
        {"FileName#", false, false},
        {"ExifToolVersion", false, false},
        {"exiftoolversion", true, true},
        {"ExifTool:ExifToolVersion", true, true},
        {"SamplesPerPixel", false, false},
        {"samplesperpixel", true, true},
        {"IFD0:SamplesPerPixel", true, true},
        {"LookName", false, false},
        {"lookname", true, true},
        {"XMP-crs:LookName", true, true},
        {"HARDLINK", false, false},
        {"XMP-x:SymLink#", false, false},
        {"Make", true, true},
        {"IFD0:Make", true, true},
        {"Make-", false, false},
    };
    // For example "exiftoolversion" is kept: the table compares whole keys and misses it by case,
    // and the tag check passes it. "HARDLINK" goes either way, since the tag check ignores case.
    for (const auto& c : cases) {
        const kv::exif_tag_map tags = {{c.name, "x"}, {"Artist", "a"}};
        EXPECT_EQ(kv::exiftool::remove_nonwriteable_tags(tags, false).count(c.name), c.kept ? 1u : 0u)
            << c.name.toStdString();
        EXPECT_EQ(kv::exiftool::remove_nonwriteable_tags(tags, true).count(c.name), c.kept_with_location ? 1u : 0u)
            << c.name.toStdString();
    }
}

TEST_F(ExiftoolTags, TagsMakeARoundTripThroughARealJpeg) {
    const QString source = make_file("source.jpg", make_jpeg(32, 16));
    // The Comment holds non-ASCII text, '=', '$' and '@' but no line break, so write_tags accepts
    // it.
    const kv::exif_tag_map written = {
        {"Artist", "Ada Lovelace"},
        {"Comment", QString::fromUtf8("Grüße – 写真 = $5 @ home")},
        {"Make", "Canon"},
        {"Model", "EOS Test"},
        {"Orientation", "Rotate 90 CW"},
        {"DateTimeOriginal", "2021:06:07 08:09:10"},
    };
    ASSERT_TRUE(kv::exiftool::write_tags(source, written));
    const kv::exif_tag_map read = kv::exiftool::read_tags(source, false, false);
    for (const auto& [name, value] : written) {
        ASSERT_EQ(read.count(name), 1u) << name.toStdString();
        EXPECT_EQ(read.at(name), value) << name.toStdString();
    }
    // FileType and ImageWidth come from the file itself, not from the written tags.
    EXPECT_EQ(read.at("FileType"), "JPEG");
    EXPECT_EQ(read.at("ImageWidth"), "32");

    // What saving does: filter the tags read at load and write them into the
    // new file.
    const QString target = make_file("target.jpg", make_jpeg(8, 8));
    // FileName is filtered out, so the target keeps its own name rather than taking source.jpg's.
    ASSERT_TRUE(kv::exiftool::write_tags(target, kv::exiftool::remove_nonwriteable_tags(read, false)));
    const kv::exif_tag_map copied = kv::exiftool::read_tags(target, false, false);
    for (const auto& [name, value] : written) EXPECT_EQ(copied.at(name), value) << name.toStdString();
    EXPECT_EQ(copied.at("FileName"), "target.jpg");

    // Group names: the forbidden table matches whole keys only, but the
    // file-system pseudo-tags go whatever their group.
    const kv::exif_tag_map grouped = kv::exiftool::read_tags(source, true, false);
    EXPECT_EQ(grouped.at("IFD0:Make"), "Canon");
    const kv::exif_tag_map grouped_kept = kv::exiftool::remove_nonwriteable_tags(grouped, false);
    EXPECT_EQ(grouped_kept.count("IFD0:Make"), 1u);
    // File:FileType stays because the table lists only the plain key; System:FileName and
    // System:FilePermissions go through the tag check, which ignores the group.
    EXPECT_EQ(grouped_kept.count("File:FileType"), 1u);
    EXPECT_EQ(grouped_kept.count("System:FileName"), 0u);
    EXPECT_EQ(grouped_kept.count("System:FilePermissions"), 0u);
}

TEST_F(ExiftoolTags, HostileFileNamesReachTheRightFileAndRunNothingElse) {
    // ExifTool's working folder is the test folder, so injected relative
    // names would land here.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QByteArray sentinel_bytes = make_jpeg(4, 4);
    const QString sentinel = make_file("sentinel.jpg", sentinel_bytes);
    // The sentinel gets a comment first, so its bytes are fixed before the loop and any stray
    // write to it would show.
    ASSERT_TRUE(kv::exiftool::write_tags(sentinel, {{"Comment", "sentinel"}}));
    const std::string sentinel_before = read_file(sentinel.toStdString());

    // Names with line breaks would add argument lines if sent raw, such as a second "-execute" or
    // a "-Comment=pwned" aimed at sentinel.jpg; relative names starting with '-' or '#' could read
    // as options or argument-file comments; trailing blanks, tabs and a final carriage return must
    // reach ExifTool unchanged.
    struct {
        QString name;
        bool relative;  // passed as given, relative to the working folder
    } const names[] = {
        {"lf-if\n-if\nsystem(q(touch pwned))||1\n.jpg", false},
        {"lf-execute\n-execute\n-overwrite_original\n-Comment=pwned\nsentinel.jpg", false},
        {"-Comment=pwned.jpg", true},
        {"-execute", true},
        {"#hash.jpg", true},
        {"  blanks  .jpg", true},
        {"trailing blank.jpg ", false},
        {"tab\tname.jpg", false},
        {"ends with cr.jpg\r", false},
        {QString::fromUtf8("Grüße – 写真.jpg"), false},
        {"back\\slash \"q\" $5 @x.jpg", false},
        {"quote\"\nback\\slash.jpg", false},
    };
    std::set<QString> expected_files = {"sentinel.jpg"};
    int i = 0;
    for (const auto& n : names) {
        SCOPED_TRACE(n.name.toStdString());
        const QString path = make_file(n.name, make_jpeg(4, 4));
        expected_files.insert(n.name);
        const QString argument = n.relative ? n.name : path;
        // A distinct comment per file, so a read or write that reached another file shows a wrong
        // number.
        const QString comment = QString("right file %1").arg(++i);
        EXPECT_TRUE(kv::exiftool::write_tags(argument, {{"Comment", comment}}));
        const kv::exif_tag_map tags = kv::exiftool::read_tags(argument, false, false);
        EXPECT_EQ((tags.count("Comment") ? tags.at("Comment") : QString("(none)")).toStdString(),
                  comment.toStdString());
    }

    // A name ExifTool cannot receive unchanged is refused, not guessed at.
    const QString refused = make_file("dollar$\nline.jpg", make_jpeg(4, 4));
    expected_files.insert("dollar$\nline.jpg");
    const std::string refused_before = read_file(refused.toStdString());
    // The name holds both '$' and a line break, the same mix that write_tags refuses in a value.
    EXPECT_TRUE(kv::exiftool::read_tags(refused, false, false).empty());
    EXPECT_FALSE(kv::exiftool::write_tags(refused, {{"Comment", "changed"}}));
    EXPECT_TRUE(read_file(refused.toStdString()) == refused_before) << "the refused file was changed";

    EXPECT_TRUE(read_file(sentinel.toStdString()) == sentinel_before) << "the sentinel file was changed";
    const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    // Any extra file, such as one made by an injected command, makes the sets differ.
    EXPECT_EQ(std::set<QString>(entries.begin(), entries.end()), expected_files);
}

TEST_F(ExiftoolTags, PseudoTagsFromASourceFileDoNothingWhenWrittenBack) {
    const QString link = dir.file("hardlink.jpg");
    const QString symlink = dir.file("symlink.jpg");
    const QString sentinel = make_file("sentinel.jpg", make_jpeg(4, 4));
    ASSERT_TRUE(kv::exiftool::write_tags(sentinel, {{"Comment", "sentinel comment"}}));
    // A namespace of its own carries tags named like ExifTool's pseudo-tags, pointing at the two
    // link paths and at the sentinel.
    const QByteArray xmp = QString(R"(<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>
<x:xmpmeta xmlns:x='adobe:ns:meta/'>
<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>
<rdf:Description rdf:about='' xmlns:foo='http://example.com/foo/1.0/'>
<foo:HardLink>%1</foo:HardLink>
<foo:SymLink>%2</foo:SymLink>
<foo:TagsFromFile>%3</foo:TagsFromFile>
<foo:All>everything</foo:All>
</rdf:Description>
</rdf:RDF>
</x:xmpmeta>
<?xpacket end='w'?>)")
                               .arg(link, symlink, sentinel)
                               .toUtf8();
    const QString source = make_file("source.jpg", exiftool_test::with_xmp(make_jpeg(8, 8), xmp));
    // Artist gives the copy one ordinary tag to check.
    ASSERT_TRUE(kv::exiftool::write_tags(source, {{"Artist", "Source Artist"}}));
    const kv::exif_tag_map tags = kv::exiftool::read_tags(source, false, false);
    ASSERT_EQ(tags.count("HardLink"), 1u);  // ExifTool does report them
    ASSERT_EQ(tags.count("TagsFromFile"), 1u);
    ASSERT_EQ(tags.count("All"), 1u);

    struct {
        const char* name;
        kv::exif_tag_map tags;
    } const writes[] = {
        {"as read", tags},
        {"filtered as saving does", kv::exiftool::remove_nonwriteable_tags(tags, false)},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        const QString target = make_file("target.jpg", make_jpeg(8, 8));
        // Owner read and write only; Qt also reports the User bits for a file the current user
        // owns, so the expected value below means the mode did not change.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(kv::exiftool::write_tags(target, w.tags));
        EXPECT_FALSE(QFileInfo::exists(link));
        // isSymLink also catches a dangling link, which exists() misses because it follows the
        // link.
        EXPECT_FALSE(QFileInfo(symlink).isSymLink() || QFileInfo::exists(symlink));
        EXPECT_EQ(QFile::permissions(target),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        const kv::exif_tag_map copied = kv::exiftool::read_tags(target, false, false);
        EXPECT_EQ(copied.at("Artist"), "Source Artist");
        EXPECT_EQ(copied.count("Comment"), 0u);  // nothing came from the sentinel
        // No copied tag may carry the value stored under the "All" tag of the packet.
        for (const auto& [name, value] : copied) EXPECT_NE(value, "everything") << name.toStdString();
    }
}

}  // namespace
