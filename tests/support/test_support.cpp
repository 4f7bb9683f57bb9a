/*
 * Shared test helpers: a temporary folder per test, a scoped application name, stream capture
 * through a mutex-guarded buffer, catching of thrown strings, and whole-file reads and writes.
 * capture swaps a stream's buffer for a fresh locked_string_buffer and puts the old one back, also
 * when fn throws. standard_streams_sink does the same for std::cout and std::cerr for as long as
 * it lives.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QTimer>

#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace test_support {

temp_dir::temp_dir() : dir_(QDir::tempPath() + "/huvola-test-XXXXXX") {
    // QTemporaryDir reports failure only through isValid, so the constructor throws rather than
    // hand out a path that does not exist.
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
}

scoped_application_name::scoped_application_name(const QString& name) : old_(QCoreApplication::applicationName()) {
    QCoreApplication::setApplicationName(name);
}

scoped_application_name::~scoped_application_name() {
    QCoreApplication::setApplicationName(old_);
}

void clear_quit_request() {
    // The zero-delay exit is queued before exec starts, so exec enters the application's own loop
    // and leaves it on its first pass.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

std::string temp_dir::std_file(const std::string& name) const {
    return file(QString::fromStdString(name)).toStdString();
}

std::string locked_string_buffer::text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

locked_string_buffer::int_type locked_string_buffer::overflow(int_type c) {
    // An eof argument carries no character; not_eof reports success without storing anything.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    std::lock_guard<std::mutex> lock(mutex_);
    text_.push_back(traits_type::to_char_type(c));
    return c;
}

std::streamsize locked_string_buffer::xsputn(const char* s, std::streamsize n) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each run is appended under one lock, so text from two threads can interleave only between
    // runs, never inside one.
    text_.append(s, static_cast<std::size_t>(n));
    return n;
}

namespace {
std::string capture(std::ostream& stream, const std::function<void()>& fn) {
    locked_string_buffer sink;
    // rdbuf returns the previous buffer. It must be put back before sink is destroyed, or the
    // stream would point at a dead buffer.
    auto* old = stream.rdbuf(&sink);
    try {
        fn();
    } catch (...) {
        stream.rdbuf(old);
        throw;
    }
    stream.rdbuf(old);
    return sink.text();
}
}  // namespace

standard_streams_sink::standard_streams_sink()
    : old_out_(std::cout.rdbuf(sink.rdbuf())), old_err_(std::cerr.rdbuf(sink.rdbuf())) {}

standard_streams_sink::~standard_streams_sink() {
    std::cout.rdbuf(old_out_);
    std::cerr.rdbuf(old_err_);
}

std::string capture_stdout(const std::function<void()>& fn) {
    return capture(std::cout, fn);
}
std::string capture_stderr(const std::function<void()>& fn) {
    return capture(std::cerr, fn);
}

std::string thrown_string(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::string& s) {
        return s;
    }
    return "<nothing thrown>";
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The state is checked after the write, so a file that failed to open and a failed write both
    // throw.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace test_support
