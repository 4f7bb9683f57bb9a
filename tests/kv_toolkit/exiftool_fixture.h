#pragma once
// Shared by the ExifTool bridge tests: a fixture that stops the worker after
// each test, stand-in ExifTool scripts, small JPEG files and a capture of
// Qt's message log.

#include "test_support.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <mutex>

namespace exiftool_test {

// Starts each test without a worker, stops the worker (and ExifTool) after
// it and restores the script lookup, the answer deadline and the working
// folder.
class fixture : public ::testing::Test {
protected:
    fixture();
    ~fixture() override;

    test_support::temp_dir dir;

private:
    QString old_current_;
};

// Writes a stand-in for the ExifTool script in Perl and makes the worker run
// it. It speaks the stay-open protocol: it collects argument lines until
// "-execute<n>" and then runs `respond` with $n (the number) and @lines (the
// lines of the command, without line ends); it leaves on "-stay_open" "0".
// Every byte it reads is appended to log_path() of the returned object.
struct fake_exiftool {
    QString script;
    QString log;
    // What the worker sent so far.
    QByteArray received() const;
    // The same with every "-execute<n>" line as "-execute#", for tests
    // that do not care which numbers earlier tests of the run took.
    QByteArray received_commands() const;
};
fake_exiftool install_fake_exiftool(const test_support::temp_dir& dir, const QString& respond);

// A small baseline JPEG made by Qt.
QByteArray make_jpeg(int width = 16, int height = 8);
// The JPEG with an XMP packet (APP1 segment) right after its start marker.
QByteArray with_xmp(const QByteArray& jpeg, const QByteArray& xmp);

// Collects the lines of Qt's message log while it lives (from any thread).
class log_capture {
public:
    log_capture();
    ~log_capture();
    QStringList lines() const;
    int count(const QString& part) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static std::mutex lock_;
    static QStringList* sink_;
    QStringList lines_;
    QtMessageHandler previous_;
};

}  // namespace exiftool_test
