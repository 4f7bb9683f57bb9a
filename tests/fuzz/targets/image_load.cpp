#include "fuzz_target.h"

#include "kv/image_freeimage.h"

#include <QByteArray>

#include <cstdlib>
#include <string>

// Image file bytes through the whole load: the decode in the helper program,
// then everything the program does with its answer (working form, profile,
// transforms).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kv::image_freeimage::init();
        // For the helper only (this process has read its options). A
        // sanitizer build goes without the helper's address-space limit:
        // allocations return null as they would under it, and above 512 MiB
        // at once, so that a large but valid picture does not end the search
        // on this process's memory limit. A one-shot process need not scan
        // for leaks at every exit. Options given from outside still win.
        const char* given = std::getenv("ASAN_OPTIONS");
        const std::string options =
            std::string("allocator_may_return_null=1:max_allocation_size_mb=512:detect_leaks=0") +
            (given && *given ? ":" + std::string(given) : "");
        ::setenv("ASAN_OPTIONS", options.c_str(), 1);
        return true;
    }();
    (void)ready;
    kv::image_freeimage image;
    image.loadFromData(QByteArray(reinterpret_cast<const char*>(data), int(size)), {});
    return 0;
}
