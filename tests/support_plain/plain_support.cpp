/*
 * Small helpers of the plain test programs: a temporary folder removed with its contents on
 * destruction, whole-file reading and writing, a shell command run for its output, an environment
 * variable set for a scope, and the folder for pictures to look at. They share no state.
 */
#include "plain_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace plain_support {

temp_dir::temp_dir() {
    // mkdtemp replaces the trailing Xs in place and creates the folder, so the string's own buffer
    // is passed.
    std::string pattern = (std::filesystem::temp_directory_path() / "huvola-plain-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

temp_dir::~temp_dir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string run_command(const std::string& command, int& status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    // pclose answers the command's wait status; -1 above marks a popen that failed.
    status = pclose(p);
    return out;
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

scoped_env::scoped_env(const char* name, const char* value) : name_(name) {
    // The old value is copied into old_ before setenv or unsetenv can change the environment.
    if (const char* old = std::getenv(name)) {
        had_ = true;
        old_ = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

scoped_env::~scoped_env() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

std::string output_folder() {
    if (const char* dir = std::getenv("HUVOLA_TEST_BINARY_DIR"); dir && *dir) return dir;
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    // Without the variable and with /proc/self/exe unreadable, "." (the working folder) is used.
    return ec ? std::string(".") : program.parent_path().string();
}

}  // namespace plain_support
