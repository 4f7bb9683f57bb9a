#include "fuzz_target.h"

#include "kv/image_decode_answer.h"
#include "kv/image_freeimage.h"

#include <FreeImage.h>

// The decoding helper's answer, as a broken or hostile helper could give it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kv::image_freeimage::init();
        return true;
    }();
    (void)ready;
    if (FIBITMAP* bitmap = kv::image_decode::read_answer(data, size)) FreeImage_Unload(bitmap);
    return 0;
}
