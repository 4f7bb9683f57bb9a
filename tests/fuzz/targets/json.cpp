#include "fuzz_target.h"

#include "kv/json.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const kv::json::value read = kv::json::interpret(text);
    // What was read must write and read again.
    (void)kv::json::interpret(read.to_json(true, 2, nullptr));
    return 0;
}
