#include "kv/image_decode.h"

#include "kv/image_decode_answer.h"
#include "kv/image_decode_memory.h"
#include "kv/raw_loader.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <FreeImage.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kv::image_decode {

namespace {

std::atomic<bool> isolation{true};
std::atomic<int64_t> deadline_override_ms{0};
std::mutex helper_lock;
std::string helper_override;

constexpr int64_t default_deadline_ms = 60000;
constexpr int64_t raw_deadline_factor = 4;

struct fd_owner {
    int fd = -1;
    fd_owner() = default;
    explicit fd_owner(int f) : fd(f) {}
    fd_owner(const fd_owner&) = delete;
    fd_owner& operator=(const fd_owner&) = delete;
    ~fd_owner() {
        if (fd >= 0) ::close(fd);
    }
};

// Descriptors above the three standard ones and the three the helper gets, so
// that placing them at 3, 4 and 5 in the child never meets one of them.
int high_descriptor(int fd) {
    if (fd < 0) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

std::string describe_status(int status) {
    if (WIFSIGNALED(status)) return "was ended by signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status)) return "exited with code " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

int64_t deadline_for(int format) {
    const int64_t set = deadline_override_ms.load();
    if (set > 0) return set;
    return format == FIF_RAW ? default_deadline_ms * raw_deadline_factor : default_deadline_ms;
}

// The helper's environment: the program's own, with large allocations on
// huge pages (glibc's malloc tunable), so the decoder's picture-sized buffers
// take a few hundred page faults instead of tens of thousands.
std::vector<std::string> helper_environment() {
    std::vector<std::string> entries;
    std::string tunables = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("GLIBC_TUNABLES=", 0) == 0) {
            if (text.size() > 15) tunables += ":" + text.substr(15);
            continue;
        }
        entries.push_back(text);
    }
    entries.push_back(tunables);
    return entries;
}

// What the helper writes to its standard error during one decode, for the
// log. Decoders repeat themselves: a 16-bit TIFF makes libtiff say "unknown
// tag 0x...." once per EXIF tag. Lines that differ only in their numbers are
// one message: it is shown once, where it first came, with its count. What
// is kept is bounded, whatever the helper writes.
class helper_messages {
public:
    void add(const char* text, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            if (text[i] == '\n') {
                end_line();
            } else if (line_.size() < longest_line) {
                line_ += text[i];
            }
        }
    }

    // Every message once, in the order they first came, a count behind the
    // repeated ones; ends the last line.
    std::string summary() {
        if (!line_.empty()) end_line();
        std::string out;
        for (const message& m : messages_) {
            out += m.first;
            if (m.count > 1) out += " (" + std::to_string(m.count) + (m.all_alike ? " times)" : " such messages)");
            out += '\n';
        }
        if (dropped_ > 0) out += "(" + std::to_string(dropped_) + " more lines from the image decoder)\n";
        return out;
    }

private:
    static constexpr std::size_t longest_line = 1000;
    static constexpr std::size_t most_messages = 100;

    struct message {
        std::string form;   // the line with every number as '#'
        std::string first;  // the line as it first came
        uint64_t count = 0;
        bool all_alike = true;
    };

    // Decimal and hexadecimal numbers ("0xa405") become one '#'.
    static std::string form_of(const std::string& line) {
        const auto decimal = [](char c) { return c >= '0' && c <= '9'; };
        const auto hex_digit = [&](char c) { return decimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
        std::string form;
        for (std::size_t i = 0; i < line.size();) {
            if (!decimal(line[i])) {
                form += line[i++];
                continue;
            }
            const bool hex = line[i] == '0' && i + 2 < line.size() && (line[i + 1] == 'x' || line[i + 1] == 'X') &&
                             hex_digit(line[i + 2]);
            if (hex) i += 2;
            while (i < line.size() && (hex ? hex_digit(line[i]) : decimal(line[i]))) ++i;
            form += '#';
        }
        return form;
    }

    void end_line() {
        std::string form = form_of(line_);
        const auto same =
            std::find_if(messages_.begin(), messages_.end(), [&](const message& m) { return m.form == form; });
        if (same != messages_.end()) {
            ++same->count;
            if (same->first != line_) same->all_alike = false;
        } else if (messages_.size() < most_messages) {
            messages_.push_back(message{std::move(form), line_, 1, true});
        } else {
            ++dropped_;
        }
        line_.clear();
    }

    std::vector<message> messages_;
    std::string line_;
    uint64_t dropped_ = 0;
};

// Takes what the pipe holds now; false once it is closed (or broken).
bool take_messages(int fd, helper_messages& messages) {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            messages.add(chunk, std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && errno == EAGAIN;
    }
}

decoded decode_in_helper(const void* bytes, std::size_t size, int format, int flags) {
    const std::string program = helper_path();
    if (program.empty() || ::access(program.c_str(), X_OK) != 0) {
        std::cerr << "The image decoder helper was not found (" << program << ")." << std::endl;
        return {};
    }

    // The bytes, in a memory file sealed against every change.
    fd_owner in(
        high_descriptor(sealed_memory_file("huvola-decode-in", static_cast<const unsigned char*>(bytes), size)));
    fd_owner out(high_descriptor(::memfd_create("huvola-decode-out", MFD_CLOEXEC)));
    int done_pipe[2] = {-1, -1};
    int error_pipe[2] = {-1, -1};
    if (in.fd < 0 || out.fd < 0 || ::pipe2(done_pipe, O_CLOEXEC) != 0) {
        std::cerr << "Can't prepare the image decoder: " << std::strerror(errno) << std::endl;
        return {};
    }
    fd_owner done_read(high_descriptor(done_pipe[0]));
    fd_owner done_write(high_descriptor(done_pipe[1]));
    // The helper's standard error comes here, to reach the log summed up.
    if (::pipe2(error_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "Can't prepare the image decoder: " << std::strerror(errno) << std::endl;
        return {};
    }
    fd_owner error_read(high_descriptor(error_pipe[0]));
    fd_owner error_write(high_descriptor(error_pipe[1]));
    if (done_read.fd < 0 || done_write.fd < 0 || error_read.fd < 0 || error_write.fd < 0) {
        std::cerr << "Can't prepare the image decoder: " << std::strerror(errno) << std::endl;
        return {};
    }

    // Numbers only on the command line: nothing from the file or its name
    // reaches it.
    const std::string format_text = std::to_string(format);
    const std::string flags_text = std::to_string(flags);
    const std::string parent_text = std::to_string(::getpid());
    const std::string limit_text = std::to_string(helper_memory_limit_mb);
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),    const_cast<char*>(format_text.c_str()),
                               const_cast<char*>(flags_text.c_str()), const_cast<char*>(parent_text.c_str()),
                               const_cast<char*>(limit_text.c_str()), nullptr};
    std::vector<std::string> environment = helper_environment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, error_write.fd, 2);
    posix_spawn_file_actions_adddup2(&actions, in.fd, 3);
    posix_spawn_file_actions_adddup2(&actions, out.fd, 4);
    posix_spawn_file_actions_adddup2(&actions, done_write.fd, 5);
    posix_spawn_file_actions_addclosefrom_np(&actions, 6);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        std::cerr << "Can't start the image decoder: " << std::strerror(spawned) << std::endl;
        return {};
    }
    ::close(done_write.fd);
    done_write.fd = -1;
    ::close(error_write.fd);
    error_write.fd = -1;

    // The pipe's far end closes when the helper ends, however it ends. Its
    // messages are taken as they come, so that it never waits for room.
    helper_messages messages;
    bool messages_open = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_for(format));
    bool ended = false;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait_for[2] = {{done_read.fd, POLLIN, 0}, {messages_open ? error_read.fd : -1, POLLIN, 0}};
        const int ready = ::poll(wait_for, 2, int(std::min<int64_t>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if (wait_for[1].revents != 0) messages_open = take_messages(error_read.fd, messages);
        if (wait_for[0].revents != 0) {
            char ignored[64];
            const ssize_t n = ::read(done_read.fd, ignored, sizeof ignored);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
                ended = true;
                break;
            }
        }
    }
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // All the helper wrote is in the pipe now.
    if (messages_open) take_messages(error_read.fd, messages);
    const std::string said = messages.summary();
    if (!said.empty()) std::cerr << said << std::flush;
    if (!ended) {
        std::cerr << "The image decoder did not finish in time and was stopped." << std::endl;
        return {};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // Exit code 2 is a file the decoder rejected; it said why itself.
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 2))
            std::cerr << "The image decoder " << describe_status(status) << "." << std::endl;
        return {};
    }

    // Copied out of the memory file, not mapped: whatever may still hold the
    // file can neither change nor take away what we read.
    uint64_t answer_size = 0;
    std::shared_ptr<unsigned char> answer = read_memory_file(out.fd, answer_size);
    if (!answer) {
        std::cerr << "The image decoder gave no image." << std::endl;
        return {};
    }
    decoded result;
    result.bitmap = read_answer_over(answer.get(), answer_size);
    result.pixels = std::move(answer);
    if (!result.bitmap) {
        std::cerr << "The image decoder's answer was not valid." << std::endl;
        return {};
    }
    return result;
}

std::string default_helper_path() {
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + "/huvola_decoder";
        if (QFileInfo(beside).isExecutable()) return beside.toStdString();
    }
#ifdef HUVOLA_DECODER_PATH
    return HUVOLA_DECODER_PATH;
#else
    return std::string();
#endif
}

}  // namespace

FIBITMAP* decode_in_process(const void* bytes, std::size_t size, int format, int flags) {
    if (!bytes || size == 0 || format == FIF_UNKNOWN) return nullptr;
    if (format == FIF_RAW) return raw_loader::load_from_memory(bytes, size, flags);
    if (size > std::numeric_limits<DWORD>::max()) return nullptr;
    FIMEMORY* stream = FreeImage_OpenMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), DWORD(size));
    if (!stream) return nullptr;
    FIBITMAP* decoded = FreeImage_LoadFromMemory(FREE_IMAGE_FORMAT(format), stream, flags);
    FreeImage_CloseMemory(stream);
    return decoded;
}

decoded decode_borrowed(const void* bytes, std::size_t size, int format, int flags) {
    if (!bytes || size == 0 || format == FIF_UNKNOWN) return {};
    if (!isolation.load()) return {decode_in_process(bytes, size, format, flags), nullptr};
    return decode_in_helper(bytes, size, format, flags);
}

FIBITMAP* decode(const void* bytes, std::size_t size, int format, int flags) {
    decoded result = decode_borrowed(bytes, size, format, flags);
    if (!result.bitmap || !result.pixels) return result.bitmap;
    FIBITMAP* owned = owned_copy(result.bitmap);
    FreeImage_Unload(result.bitmap);
    return owned;
}

FIBITMAP* owned_copy(FIBITMAP* bitmap) {
    return bitmap ? FreeImage_Clone(bitmap) : nullptr;
}

void set_isolated(bool value) {
    isolation.store(value);
}

bool isolated() {
    return isolation.load();
}

void set_helper_path(const std::string& path) {
    std::lock_guard<std::mutex> guard(helper_lock);
    helper_override = path;
}

std::string helper_path() {
    {
        std::lock_guard<std::mutex> guard(helper_lock);
        if (!helper_override.empty()) return helper_override;
    }
    return default_helper_path();
}

void set_deadline_ms(int64_t milliseconds) {
    deadline_override_ms.store(std::max<int64_t>(0, milliseconds));
}

}  // namespace kv::image_decode
