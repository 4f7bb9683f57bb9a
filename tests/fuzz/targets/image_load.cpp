#include "fuzz_target.h"

#include "kv/image_freeimage.h"

#include <QByteArray>

// Image file bytes through the whole load: the decode in the helper program,
// then everything the program does with its answer (working form, profile,
// transforms).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kv::image_freeimage::init();
        return true;
    }();
    (void)ready;
    kv::image_freeimage image;
    image.loadFromData(QByteArray(reinterpret_cast<const char*>(data), int(size)), {});
    return 0;
}
