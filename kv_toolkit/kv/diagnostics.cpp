/*
 * Implements the checks, the error object and the stopwatch declared in the header. A failed check
 * throws its text as a plain std::string, so describe_exception catches that type next to
 * std::exception to turn either into one line. The stopwatch reads time only through now(), which
 * a test can redirect through an atomic pointer; steps store their times, and the destructor
 * prints the total, then each step's share.
 */
#include "kv/diagnostics.h"

#include <atomic>
#include <iostream>

namespace kv {

void check_assertion(bool condition, const char* file, int line, const char* function, const char* expression) {
    if (condition) return;
    std::string text = "assert \"";
    text += expression;
    text += "\" failed at ";
    text += file;
    text += ":";
    text += std::to_string(line);
    text += " in ";
    text += function;
    text += "\n";
    // A std::string, not a std::exception, so handlers must catch const std::string& to see it.
    throw text;
}

exception::exception(const std::string& message) : message_(message) {
    // Copies made while the throw propagates use the implicit copy constructor and print nothing
    // more.
    std::cerr << message_ << std::endl;
}

exception::~exception() = default;

const char* exception::what() const noexcept {
    return message_.c_str();
}

namespace {
std::atomic<scoped_timer::clock_source> g_clock_source{nullptr};

// Whole microseconds, then seconds: the report's resolution.
double seconds_between(scoped_timer::clock::time_point from, scoped_timer::clock::time_point to) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
    // Integer division truncates to whole microseconds: 1,234,567 ns becomes 1234 µs, reported as
    // 0.001234 s.
    return static_cast<double>(ns / 1000) / 1000000.0;
}

double gigabytes_per_second(double bytes, double seconds) {
    // Divides by 1024 three times: 1,073,741,824 bytes in 0.5 s gives 2.
    return bytes / seconds * (1.0 / 1024) * (1.0 / 1024) * (1.0 / 1024);
}
}  // namespace

void scoped_timer::set_clock_for_testing(clock_source source) {
    g_clock_source.store(source);
}

scoped_timer::clock::time_point scoped_timer::now() {
    const clock_source source = g_clock_source.load();
    return source ? source() : clock::now();
}

scoped_timer::scoped_timer(const std::string& name, bool enabled, uint64_t byte_count)
    : name_(name), enabled_(enabled), byte_count_(byte_count), start_(now()) {}

scoped_timer::~scoped_timer() {
    if (!enabled_) return;
    // A destructor must not throw, so any stream failure is swallowed here.
    try {
        print_report();
    } catch (...) {
        // A report that cannot be printed is not worth terminating for.
    }
}

void scoped_timer::add_step(const std::string& name, int value) {
    // Steps are prefixed by their index: a third step named "copy" becomes "2 copy", and an empty
    // name gives just "2".
    std::string full = std::to_string(steps_.size());
    if (!name.empty()) {
        full += " ";
        full += name;
    }
    steps_.push_back(step{std::move(full), now(), value});
}

void scoped_timer::print_report() const {
    const double total = seconds_between(start_, now());
    if (!name_.empty()) {
        std::cout << total << " \t<- " << name_;
        // A total under one microsecond truncates to 0, and this guard keeps the rate from
        // dividing by it.
        if (byte_count_ != 0 && total > 0)
            std::cout << " \t" << gigabytes_per_second(static_cast<double>(byte_count_), total) << " GB/s";
        std::cout << std::endl;
    } else {
        std::cout << "timer time: " << total << std::endl;
    }
    if (steps_.empty()) return;
    clock::time_point previous = start_;
    for (const step& s : steps_) {
        const double d = seconds_between(previous, s.time);
        std::cout << "  " << d << " \t<- " << s.name;
        if (s.value != 0 && d > 0) std::cout << " \t" << gigabytes_per_second(s.value, d) << " GB/s";
        std::cout << std::endl;
        previous = s.time;
    }
    // The last line covers the time from the final step, or from the start when there are no
    // steps, until the report.
    std::cout << "  " << seconds_between(previous, now()) << " to end" << std::endl;
}

std::string describe_exception(std::exception_ptr error, const std::string& context) {
    std::string text = context;
    try {
        // A null error rethrows nothing, so the text stays just the context.
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text += ": ";
        text += e.what();
    } catch (const std::string& s) {
        text += ": ";
        text += s;
    } catch (...) {
    }
    // A failed check's text already ends in a line feed, so no second one is added.
    if (text.empty() || text.back() != '\n') text += '\n';
    return text;
}

}  // namespace kv
