#pragma once
// Helpers of the plug-in side's test programs (no Qt).

#include <string>

namespace plain_support {

// A folder of its own, removed with everything in it when the object goes.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);
// Runs a shell command and answers what it wrote to standard output;
// `status` is its wait status.
std::string run_command(const std::string& command, int& status);
void write_file(const std::string& path, const std::string& bytes);

// Where a test writes pictures for a person to look at: the folder ctest
// names (HUVOLA_TEST_BINARY_DIR), else the test program's own folder, never
// the temporary folder, which a run leaves as it found it.
std::string output_folder();

// Sets an environment variable for the object's life and restores it after.
class scoped_env {
public:
    scoped_env(const char* name, const char* value);  // null value: unset
    ~scoped_env();
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

}  // namespace plain_support
