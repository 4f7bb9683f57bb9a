#pragma once
// The image passes and loaders report on standard output; while one of these
// lives, the bench output stays clean.

#include <iostream>
#include <sstream>
#include <string>

class quiet_stdout {
public:
    quiet_stdout() : old_(std::cout.rdbuf(sink_.rdbuf())) {}
    ~quiet_stdout() { std::cout.rdbuf(old_); }
    quiet_stdout(const quiet_stdout&) = delete;
    quiet_stdout& operator=(const quiet_stdout&) = delete;

    // What was written so far.
    std::string text() const { return sink_.str(); }

private:
    std::ostringstream sink_;
    std::streambuf* old_;
};
