#pragma once
// The toolkit's lowest layer: internal checks, the error object for
// unsupported input, and the named stopwatch whose reports fill the log.
//
// How the toolkit reports, everywhere:
// - A failed internal check (KV_ASSERT) throws a std::string: "assert
//   \"<expression>\" failed at <file>:<line> in <function>\n". It means a
//   fault of ours, never of the input.
// - Unsupported input to an image routine, and every file reader, throws
//   kv::exception; its message is on standard error already.
// - Writers, loaders and ExifTool calls return false (or an empty result)
//   and say why on standard error or in Qt's warning log; a save that worked
//   while its metadata did not is reported apart (tag_write_result).
// - Information (profiles found, timings) goes to standard output, errors to
//   standard error, ExifTool and preset file matters to Qt's warning log.
// - Worker passes carry an exception thrown in a stripe to their caller;
//   nothing escapes a worker thread.
// - Not thread-safe: the static settings of image_freeimage
//   (ignore_non_d50_profile, non_d50_profile_fallback) and the test
//   overrides (ExifTool script, decoder helper path); set them before work
//   starts. Everything else that is process-wide is locked or atomic.

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// Defined in a build with AddressSanitizer. GCC says so by
// __SANITIZE_ADDRESS__, clang before 16 only by __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define KV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_ADDRESS_SANITIZER 1
#endif
#endif

namespace kv {

// Throws a std::string naming the failed expression, the place and the
// function when condition is false. Callers use KV_ASSERT.
void check_assertion(bool condition, const char* file, int line, const char* function, const char* expression);

// One line (ending in a line feed) for a caught exception of any kind:
// `context`, then ": " and the message of a std::exception or a failed check's
// text. Top-level handlers and workers print it.
std::string describe_exception(std::exception_ptr error, const std::string& context);

// Unsupported input. The message reaches standard error the moment the
// object is made, so it is logged even when the throw is handled later.
class exception : public std::exception {
public:
    explicit exception(const std::string& message);
    ~exception() override;
    const char* what() const noexcept override;

private:
    std::string message_;
};

// A named stopwatch. Steps mark the end of sub-stretches; when enabled, the
// report goes to standard output as the timer leaves its scope.
class scoped_timer {
public:
    using clock = std::chrono::steady_clock;

    scoped_timer(const std::string& name, bool enabled = true, uint64_t byte_count = 0);
    ~scoped_timer();
    scoped_timer(const scoped_timer&) = delete;
    scoped_timer& operator=(const scoped_timer&) = delete;

    void add_step(const std::string& name, int value = 0);

    // Tests replace the clock to get reproducible reports; nullptr restores
    // the steady clock.
    using clock_source = clock::time_point (*)();
    static void set_clock_for_testing(clock_source source);

private:
    struct step {
        std::string name;
        clock::time_point time;
        int32_t value;
    };

    static clock::time_point now();
    void print_report() const;

    std::string name_;
    std::vector<step> steps_;
    bool enabled_;
    uint64_t byte_count_;
    clock::time_point start_;
};

}  // namespace kv

#define KV_ASSERT(expr) ::kv::check_assertion(static_cast<bool>(expr), __FILE__, __LINE__, __PRETTY_FUNCTION__, #expr)
