#pragma once
// Small helpers shared by the test programs.

#include <QString>
#include <QTemporaryDir>

#include <functional>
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

// Writes bytes to a file, replacing it.
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);

}  // namespace test_support
