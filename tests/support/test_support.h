#pragma once
// Small helpers shared by the test programs.

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <string>

namespace test_support {

// A folder of its own for one test; removed when the object goes.
class temp_dir {
public:
    temp_dir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    std::string std_path() const { return path().toStdString(); }
    std::string std_file(const std::string& name) const;

private:
    QTemporaryDir dir_;
};

// Runs fn and returns what it wrote to std::cout (or std::cerr).
std::string capture_stdout(const std::function<void()>& fn);
std::string capture_stderr(const std::function<void()>& fn);

// The std::string that fn throws (the toolkit's failed-check text), or
// "<nothing thrown>".
std::string thrown_string(const std::function<void()>& fn);

// A stream buffer that keeps what is written to it and takes writes from
// several threads at once: passes run their timers on worker threads and each
// prints its report when it ends, and a plain string buffer written from two
// threads corrupts memory. It keeps no put area, so every character or run
// goes through the lock.
class locked_string_buffer : public std::streambuf {
public:
    std::string text();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    std::mutex mutex_;
    std::string text_;
};

// A terminal stand-in: what the standard streams received.
class terminal_text {
public:
    std::string str() { return buffer_.text(); }
    std::streambuf* rdbuf() { return &buffer_; }

private:
    locked_string_buffer buffer_;
};

// While alive, std::cout and std::cerr write into sink (a terminal stand-in
// for code that installs buffers of its own on top of them).
class standard_streams_sink {
public:
    standard_streams_sink();
    ~standard_streams_sink();
    standard_streams_sink(const standard_streams_sink&) = delete;
    standard_streams_sink& operator=(const standard_streams_sink&) = delete;
    terminal_text sink;

private:
    std::streambuf* old_out_;
    std::streambuf* old_err_;
};

// While alive, the application has another name, and so a settings file of
// its own; the name before comes back with the object's end.
class scoped_application_name {
public:
    explicit scoped_application_name(const QString& name);
    ~scoped_application_name();
    scoped_application_name(const scoped_application_name&) = delete;
    scoped_application_name& operator=(const scoped_application_name&) = delete;

private:
    QString old_;
};

// After code under test asked the application to quit, every later event
// loop (a modal box's, a dialog's) would return at once; the request stays
// until the application's own loop has run, which this does once.
void clear_quit_request();

// Writes bytes to a file, replacing it.
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

}  // namespace test_support
