/*
 * Runs any bytes as text through the number parser and the LUT_3D_SIZE prefix test.
 */
#include "fuzz_target.h"

#include "kv/text_scan.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)kv::parse_number(text, 0.0);
    (void)kv::starts_with(text, "LUT_3D_SIZE");
    return 0;
}
