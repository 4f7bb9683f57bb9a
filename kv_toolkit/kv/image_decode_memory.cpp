#include "kv/image_decode_memory.h"

#include "kv/pixel_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <limits>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::image_decode {

std::shared_ptr<unsigned char> huge_page_buffer(uint64_t size) {
    // Room for the rounding up to whole huge pages and the alignment.
    constexpr uint64_t slack = uint64_t(4) << 20;
    if (size == 0 || size > std::numeric_limits<std::size_t>::max() - slack) return nullptr;
    auto memory = std::make_shared<mapped_pixels>(std::size_t(size));
    if (!*memory) return nullptr;
    return std::shared_ptr<unsigned char>(memory, memory->data());
}

std::shared_ptr<unsigned char> read_memory_file(int fd, uint64_t& size) {
    size = 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size <= 0) return nullptr;
    const auto wanted = uint64_t(info.st_size);
    std::shared_ptr<unsigned char> buffer = huge_page_buffer(wanted);
    if (!buffer) return nullptr;
    uint64_t done = 0;
    while (done < wanted) {
        const ssize_t n =
            ::pread(fd, buffer.get() + done, std::min<uint64_t>(wanted - done, uint64_t(1) << 30), off_t(done));
        if (n < 0 && errno == EINTR) continue;
        // A file that shrank under us is no answer.
        if (n <= 0) return nullptr;
        done += uint64_t(n);
    }
    size = wanted;
    return buffer;
}

bool write_all(int fd, const unsigned char* data, uint64_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::min<uint64_t>(size, uint64_t(1) << 30));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= uint64_t(n);
    }
    return true;
}

int sealed_memory_file(const char* name, const unsigned char* data, uint64_t size) {
    int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return -1;
    // A program started with its standard descriptors closed gets one of
    // them here. The child that is to read the file by its number gets pipes
    // on 0, 1 and 2, which would cover it.
    if (fd <= STDERR_FILENO) {
        const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        ::close(fd);
        if (moved < 0) {
            errno = error;
            return -1;
        }
        fd = moved;
    }
    if (!write_all(fd, data, size) ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace kv::image_decode
