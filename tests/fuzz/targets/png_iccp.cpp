/*
 * Feeds raw bytes, checksums unrepaired, straight to the embedded profile extractor.
 */
#include "fuzz_target.h"

#include "kv/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kv::png_codec::embedded_icc_profile(data, size);
    return 0;
}
