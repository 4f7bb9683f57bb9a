// Argument lines for ExifTool: every line must read back, through ExifTool's
// own argument-file reader, as exactly the text meant.
#include "kv/exiftool_arguments.h"
#include "kv/exiftool_worker.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

namespace args = kv::exiftool_arguments;

// The three outcomes of encode_line: the text plus a line feed, a single line starting "#[CSTR]",
// or no line and an error message.
enum class form { plain, escaped, refused };

struct line_case {
    const char* name;
    QString text;
    form expected;
};

// Both the form test and the ExifTool reader test iterate this table, the latter skipping refused
// texts. A dollar or at sign passes in a plain line but is refused once the line has to be
// escaped. Control characters other than those with a C escape are refused outright, while a
// leading blank, a leading hash or blanks around an assignment's equals sign force the escaped
// form.
std::vector<line_case> line_cases() {
    return {
        {"absolute path", "/tmp/photo 1.jpg", form::plain},
        {"non-ASCII path", QString::fromUtf8("/tmp/Grüße – 写真.jpg"), form::plain},
        {"dollar and at sign alone", "/tmp/price$5@home.jpg", form::plain},
        {"trailing blank survives", "/tmp/name.jpg ", form::plain},
        {"equals sign in a value", "-Comment=a=b", form::plain},
        {"value with dollar", "-Comment=cost $5 @home", form::plain},
        {"line feed then an option", "/tmp/a\n-if\nsystem(q(touch pwned))||1\n.jpg", form::escaped},
        {"line feed then execute", "/tmp/a\n-execute\n-Comment=pwned\nsentinel.jpg", form::escaped},
        {"tab", "-Comment=tab\there", form::escaped},
        {"carriage return at the end", "/tmp/name.jpg\r", form::escaped},
        {"bell, form feed, backspace", "-Comment=\a\f\b", form::escaped},
        {"backslash and quote with a line feed", "/tmp/back\\slash \"quoted\"\nx\\", form::escaped},
        {"leading blank", " leading", form::escaped},
        {"leading hash", "#not a comment", form::escaped},
        {"blank after an assignment's equals sign", "-Comment= leading blank", form::escaped},
        {"blank before an assignment's equals sign", "-Comment =x", form::escaped},
        {"empty", "", form::refused},
        {"NUL", QString("a") + QChar(0) + "b", form::refused},
        {"control character without escape", "x\x01y", form::refused},
        {"escape character", "x\x1by", form::refused},
        {"vertical tab", "x\vy", form::refused},
        {"delete", "x\x7fy", form::refused},
        {"dollar in an escaped line", "/tmp/a$\nb", form::refused},
        {"at sign in an escaped line", "-Comment=a@\tb", form::refused},
    };
}

TEST(ExiftoolArguments, LinesArePlainEscapedOrRefused) {
    for (const line_case& c : line_cases()) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<QByteArray> line = args::encode_line(c.text, &error);
        switch (c.expected) {
            case form::plain:
                ASSERT_TRUE(line.has_value()) << error.toStdString();
                // A plain line is the UTF-8 text unchanged, with one line feed appended.
                EXPECT_EQ(*line, c.text.toUtf8() + "\n");
                break;
            case form::escaped:
                ASSERT_TRUE(line.has_value()) << error.toStdString();
                EXPECT_TRUE(line->startsWith("#[CSTR]"));
                // Exactly one line feed, the terminator: any line feed inside the text is escaped,
                // so the value cannot split into further argument lines.
                EXPECT_EQ(line->count('\n'), 1);
                EXPECT_TRUE(line->endsWith('\n'));
                break;
            case form::refused:
                EXPECT_FALSE(line.has_value());
                EXPECT_FALSE(error.isEmpty());
                break;
        }
    }
    EXPECT_EQ(args::encode_line("/a\tb\\c\n").value_or(""), QByteArray("#[CSTR]/a\\tb\\\\c\\n\n"));
}

// The reader that ExifTool applies to every line of its argument file, taken
// from the installed script, decides.
TEST(ExiftoolArguments, ExiftoolsOwnReaderGetsBackEveryTextExactly) {
    QFile script(kv::exiftool_script_path());
    ASSERT_TRUE(script.open(QIODevice::ReadOnly)) << script.fileName().toStdString();
    const QString source = QString::fromUtf8(script.readAll());
    // Matches non-greedily from the sub's signature line to the first line that is only a closing
    // brace, with '.' spanning line feeds.
    const QRegularExpression sub("^sub FilterArgfileLine\\(\\$\\)\\n\\{.*?^\\}\\n",
                                 QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = sub.match(source);
    ASSERT_TRUE(m.hasMatch()) << "the installed ExifTool has no FilterArgfileLine";

    test_support::temp_dir dir;
    const QString driver = dir.file("reader.pl");
    // The driver appends a loop to the captured sub. It reads standard input in binary mode and
    // passes each line through FilterArgfileLine. It then prints the result as hex, or "ignored"
    // when the result is undefined, one per line.
    test_support::write_file(driver.toStdString(), (m.captured(0) + R"PERL(
binmode(STDIN);
binmode(STDOUT);
while (my $line = <STDIN>) {
    my $arg = FilterArgfileLine($line);
    print defined $arg ? unpack('H*', $arg) : 'ignored', "\n";
}
)PERL")
                                                       .toStdString());

    QByteArray input;
    QList<QByteArray> expected;
    for (const line_case& c : line_cases()) {
        const std::optional<QByteArray> line = args::encode_line(c.text);
        // Refused texts yield no line and are left out of both lists, so input line i and expected
        // entry i stay paired.
        if (!line) continue;
        input += *line;
        expected.append(c.text.toUtf8().toHex());
    }
    QProcess perl;
    perl.start("perl", {driver});
    ASSERT_TRUE(perl.waitForStarted(10000));
    perl.write(input);
    perl.closeWriteChannel();
    ASSERT_TRUE(perl.waitForFinished(30000));
    // Splitting on line feeds leaves an empty element after the last line, so got may be longer
    // than expected.
    const QList<QByteArray> got = perl.readAllStandardOutput().split('\n');
    ASSERT_GE(got.size(), expected.size()) << perl.readAllStandardError().toStdString();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(QByteArray::fromHex(got[i]).toStdString(), QByteArray::fromHex(expected[i]).toStdString())
            << "line " << i;
}

TEST(ExiftoolArguments, FilePathsGoOutAbsolute) {
    test_support::temp_dir dir;
    const QString old = QDir::currentPath();
    // The test changes the process's working directory and sets it back at the end.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // The expected prefix is the directory as QDir reports it after the change.
    const QString base = QDir::currentPath();
    // A relative name gains the working directory in front, so a name starting with '-' or '#' no
    // longer starts the line with that character.
    EXPECT_EQ(args::encode_path("-Comment=pwned").value_or(""), (base + "/-Comment=pwned\n").toUtf8());
    EXPECT_EQ(args::encode_path("#x.jpg").value_or(""), (base + "/#x.jpg\n").toUtf8());
    EXPECT_EQ(args::encode_path("-").value_or(""), (base + "/-\n").toUtf8());
    // An absolute path passes through unchanged apart from the line feed.
    EXPECT_EQ(args::encode_path("/abs/a.jpg").value_or(""), QByteArray("/abs/a.jpg\n"));
    EXPECT_FALSE(args::encode_path("").has_value());
    EXPECT_FALSE(args::encode_path(QString("a") + QChar(0)).has_value());
    QDir::setCurrent(old);
}

TEST(ExiftoolArguments, TagRequestsCannotReadAsOptions) {
    // Every request is prefixed with "-all:", so even "if" names a tag and not the -if option.
    EXPECT_EQ(args::encode_tag_request("Orientation").value_or(""), QByteArray("-all:Orientation\n"));
    EXPECT_EQ(args::encode_tag_request("if").value_or(""), QByteArray("-all:if\n"));
    EXPECT_EQ(args::encode_tag_request("IFD0:Make").value_or(""), QByteArray("-all:IFD0:Make\n"));
    // A line feed or a trailing '<' in the name makes the request fail with no line.
    EXPECT_FALSE(args::encode_tag_request("Make\n-if").has_value());
    EXPECT_FALSE(args::encode_tag_request("Comment<").has_value());
}

TEST(ExiftoolArguments, WhichTagsMayBeWrittenBack) {
    using args::tag_check;
    // The placeholder text ExifTool prints in place of a binary value.
    const QString binary = "(Binary data 3144 bytes, use -b option to extract)";
    struct {
        QString name;
        QString value;
        tag_check expected;
    } const cases[] = {
        {"Make", "Canon", tag_check::write},
        {"IFD0:Make", "Canon", tag_check::write},
        {"XMP-dc:Subject", "a, b", tag_check::write},
        {"ExifImageWidth", "4000", tag_check::write},
        {"Comment", "(Binary data is what I like)", tag_check::write},
        {"FileModifyDate", "2024:01:02 03:04:05+00:00", tag_check::write},
        {"ICC_Profile", binary, tag_check::skip},
        {"ThumbnailImage", binary, tag_check::skip},
        {"HardLink", "/tmp/link", tag_check::skip},
        {"hardlink", "/tmp/link", tag_check::skip},
        {"XMP-foo:HardLink", "/tmp/link", tag_check::skip},
        {"SymLink", "/tmp/link", tag_check::skip},
        {"FileName", "other.jpg", tag_check::skip},
        {"System:Directory", "/tmp", tag_check::skip},
        {"TestName", "x", tag_check::skip},
        {"FilePermissions", "-rwxrwxrwx", tag_check::skip},
        {"FileUserID", "0", tag_check::skip},
        {"FileGroupID", "0", tag_check::skip},
        {"Geotag", "/etc/passwd", tag_check::skip},
        {"TagsFromFile", "/etc/passwd", tag_check::skip},
        {"csv", "/etc/passwd", tag_check::skip},
        {"JSON", "/etc/passwd", tag_check::skip},
        {"All", "x", tag_check::skip},
        {"EXIF:all", "x", tag_check::skip},
        {"Trail-", "t", tag_check::bad_name},
        {"Comment<", "/etc/passwd", tag_check::bad_name},
        {"Orientation#", "1", tag_check::write},
        {"FileName#", "other.jpg", tag_check::skip},
        {"IFD0:All#", "x", tag_check::skip},
        {"Comment##", "1", tag_check::bad_name},
        {"Comment#x", "1", tag_check::bad_name},
        {"My Tag", "x", tag_check::bad_name},
        {"Comment\n-if", "x", tag_check::bad_name},
        {"-Comment", "x", tag_check::bad_name},
        {"progress:title", "x", tag_check::bad_name},
        {"", "x", tag_check::bad_name},
    };
    // The table shows that names are compared case-insensitively (HardLink, hardlink) and that a
    // group prefix does not spare a name from skipping. A single trailing '#' is accepted, but
    // "##" or "#x" is not. A value that only resembles the binary placeholder is still written.
    for (const auto& c : cases) EXPECT_EQ(args::check_tag(c.name, c.value), c.expected) << c.name.toStdString();
}

}  // namespace
