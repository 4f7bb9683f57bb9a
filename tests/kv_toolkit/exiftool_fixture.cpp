#include "exiftool_fixture.h"

#include "kv/exiftool.h"
#include "kv/exiftool_worker.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace exiftool_test {

fixture::fixture() : old_current_(QDir::currentPath()) {
    // A worker that an earlier case (an image load) left running would keep
    // its ExifTool and never start the script this case installs.
    kv::exiftool::shutdown();
}

fixture::~fixture() {
    // The worker stops before the script and deadline are reset, so the next case starts a new
    // worker under the restored settings.
    kv::exiftool::shutdown();
    kv::set_exiftool_script_for_testing(QString());
    kv::exiftool::set_answer_deadline(60000);
    QDir::setCurrent(old_current_);
}

QByteArray fake_exiftool::received() const {
    QFile f(log);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QByteArray fake_exiftool::received_commands() const {
    return QString::fromUtf8(received())
        .replace(QRegularExpression("^-execute\\d+$", QRegularExpression::MultilineOption), "-execute#")
        .toUtf8();
}

fake_exiftool install_fake_exiftool(const test_support::temp_dir& dir, const QString& respond) {
    // The counter gives each install in the run its own script and log, so a second install in one
    // case never appends to the first one's log.
    static int serial = 0;
    fake_exiftool fake;
    fake.script = dir.file(QString("fake_exiftool_%1.pl").arg(++serial));
    fake.log = fake.script + ".log";
    // $| and autoflush push out each answer and log line at once, so the worker sees the ready
    // marker and received() sees every line without waiting for exit. After "-stay_open" only a
    // following "0" ends the script; any other line is handled as a normal argument.
    const QString text = QString(R"PERL(#!/usr/bin/perl
use strict;
use warnings;
$| = 1;
our @args = @ARGV;
open(my $log, '>>', '%1') or die "cannot open log: $!";
$log->autoflush(1);
sub respond {
    my ($n, @lines) = @_;
%2
}
my @lines;
my $closing = 0;
while (my $line = <STDIN>) {
    print $log $line;
    chomp $line;
    if ($closing) {
        exit 0 if $line eq '0';
        $closing = 0;
    }
    if ($line eq '-stay_open') {
        $closing = 1;
        next;
    }
    if ($line =~ /^-execute(\d+)$/) {
        respond($1, @lines);
        @lines = ();
        next;
    }
    push @lines, $line;
}
)PERL")
                             .arg(fake.log, respond);
    test_support::write_file(fake.script.toStdString(), text.toStdString());
    // A worker that an earlier test left running keeps its ExifTool: the
    // stand-in starts with the next worker.
    kv::exiftool::shutdown();
    kv::set_exiftool_script_for_testing(fake.script);
    return fake;
}

QByteArray make_jpeg(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    {
        QPainter p(&image);
        p.fillRect(0, 0, width / 2, height / 2, QColor(20, 90, 160));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // ADD_FAILURE rather than an ASSERT, because gtest's ASSERT macros only work in functions
    // returning void; the caller then gets an empty array.
    if (!image.save(&buffer, "JPG", 90)) ADD_FAILURE() << "Qt cannot write JPEG";
    return bytes;
}

QByteArray with_xmp(const QByteArray& jpeg, const QByteArray& xmp) {
    // 29 bytes: the 28 characters of the identifier plus its terminating NUL, which separates it
    // from the packet.
    const QByteArray payload = QByteArray("http://ns.adobe.com/xap/1.0/", 29) + xmp;
    // The big-endian length counts its own two bytes but not the marker: a 100-byte payload gives
    // 102, written as 0x00 0x66.
    const int length = payload.size() + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += static_cast<char>((length >> 8) & 0xFF);
    segment += static_cast<char>(length & 0xFF);
    segment += payload;
    // left(2) is the start-of-image marker, so the new segment becomes the first one after it.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

std::mutex log_capture::lock_;
QStringList* log_capture::sink_ = nullptr;

log_capture::log_capture() {
    std::lock_guard<std::mutex> guard(lock_);
    sink_ = &lines_;
    previous_ = qInstallMessageHandler(&log_capture::handler);
}

log_capture::~log_capture() {
    // Restoring the old handler first stops new calls; taking the lock then waits for any call
    // already inside handler, so none writes into lines_ after it is gone.
    qInstallMessageHandler(previous_);
    std::lock_guard<std::mutex> guard(lock_);
    sink_ = nullptr;
}

// Messages are not passed on to the previous handler, so they stay out of the test output while a
// capture lives. sink_ is shared by all instances: a second live capture takes it over.
void log_capture::handler(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard<std::mutex> guard(lock_);
    if (sink_) sink_->append(message);
}

QStringList log_capture::lines() const {
    std::lock_guard<std::mutex> guard(lock_);
    // Returns a copy taken under the lock, since handler may append from another thread at the
    // same time.
    return lines_;
}

int log_capture::count(const QString& part) const {
    int n = 0;
    // Counts lines, not occurrences: a line holding part twice adds one.
    for (const QString& line : lines())
        if (line.contains(part)) ++n;
    return n;
}

}  // namespace exiftool_test
