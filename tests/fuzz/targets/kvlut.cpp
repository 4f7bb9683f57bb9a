#include "fuzz_target.h"

#include "kv/lut_rgba_variable.h"

#include <QString>

#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

// The kvlut reader takes a path: the bytes go into a memory file named by
// /proc/self/fd, so no file is left behind. Whatever the bytes hold, the
// record afterwards is either untouched (the reader refused the file) or a
// whole LUT; anything in between is a finding, not only a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::memfd_create("fuzz-kvlut", MFD_CLOEXEC);
    if (fd < 0) return 0;
    if (size == 0 || ::write(fd, data, size) == ssize_t(size)) {
        kv::lut_rgba_variable lut;
        lut.edge = 2;
        lut.values.assign(8, {0.25f, 0.5f, 0.75f, 1.0f});
        lut.title = "before";
        lut.load_kvlut(QString("/proc/self/fd/%1").arg(fd));
        const bool untouched = lut.title == "before" && lut.edge == 2 && lut.values.size() == 8;
        const bool nodes = lut.values.size() == std::size_t(lut.edge) * lut.edge * lut.edge && lut.full_count == 0;
        const bool table = lut.edge == 256 && lut.full_values && lut.full_count == 16777216u;
        const bool whole = lut.edge >= 2 && lut.edge <= 256 && (nodes || table);
        if (!untouched && !whole) std::abort();
        // Every node and the full table, if the file had one, are read.
        float sum = 0;
        for (const auto& node : lut.values) sum += node.b + node.a;
        for (std::size_t i = 0; lut.full_values && i < lut.full_count; i += 4099)
            sum += float(lut.full_values[i] & 0xFF);
        volatile float keep = sum;
        (void)keep;
    }
    ::close(fd);
    return 0;
}
