#include "fuzz_target.h"

#include "kv/diagnostics.h"
#include "kv/lut_rgba_variable.h"

#include <QString>

#include <string>

#include <sys/mman.h>
#include <unistd.h>

// The reader takes a path: the bytes go into a memory file named by
// /proc/self/fd, so no file is left behind.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("fuzz-3dl", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size == 0 || ::write(fd, data, size) == ssize_t(size)) {
        kv::lut_rgba_variable lut;
        try {
            lut.load_3dl(QString("/proc/self/fd/%1").arg(fd));
            if (lut.edge >= 2)
                for (int n = 0; n < 17; n += 8) (void)lut.sample_grid_17(n, 16 - n, n / 2);
        } catch (const kv::exception&) {
        }
    }
    ::close(fd);
    return 0;
}
