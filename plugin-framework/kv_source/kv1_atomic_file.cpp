#include "kv_source/kv1_atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace kv1 {

namespace {

// A hidden name in the target's folder that no other writer of this
// process or another one picks at the same time; O_EXCL settles the rare
// clash. Short and independent of the target's name, so that a target name
// of the longest length still leaves room for it.
std::string temporary_name(const std::string& path, int attempt) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char name[96];
    std::snprintf(name, sizeof(name), ".kv1-%ld-%u-%llx-%d.tmp", static_cast<long>(::getpid()), counter++,
                  ticks & 0xffffffffffull, attempt);
    const size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        done += size_t(n);
    }
    return true;
}

// Best effort: the rename reaches the disk with the folder's next flush otherwise.
void sync_folder_of(const std::string& path) {
    const std::string folder = folder_of(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The file that the write replaces: a symbolic link is followed to the file
// it names, so the link stays a link to the new content.
std::string resolve_target(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        std::string target(resolved);
        std::free(resolved);
        return target;
    }
    // A dangling link: the file it names is created.
    std::string target(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || size_t(n) >= target.size()) return path;
    target.resize(size_t(n));
    return target[0] == '/' ? target : folder_of(path) + "/" + target;
}

}  // namespace

bool write_file_atomically(const std::string& path, const std::string& bytes) {
    if (path.empty() || path.back() == '/' || path.find('\0') != std::string::npos) return false;
    const std::string destination = resolve_target(path);
    struct stat existing {};
    const bool replaces = ::stat(destination.c_str(), &existing) == 0;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = temporary_name(destination, attempt);
        // 0666 before the umask: the same permissions a plain create gives.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // The new file takes the permissions of the one it replaces, and its
    // content goes in through a second open under them: where the user may
    // not write a file of those permissions (a read-only file) the system
    // refuses it, as it does for the desktop program's writer.
    if (replaces) (void)::fchmod(fd, existing.st_mode & 07777);
    ::close(fd);
    fd = ::open(temporary.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0 && write_all(fd, bytes) && ::fsync(fd) == 0;
    // A close error can be the first report of a failed write-back.
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok && ::rename(temporary.c_str(), destination.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    sync_folder_of(destination);
    return true;
}

}  // namespace kv1
