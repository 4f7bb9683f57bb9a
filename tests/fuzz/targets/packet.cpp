/*
 * Builds a packet from any bytes and serializes it twice, with the flag off and then on.
 */
#include "fuzz_target.h"

#include "kv/packet.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kv::packet packet(std::string(reinterpret_cast<const char*>(data), size));
    (void)packet.serialize(false);
    (void)packet.serialize(true);
    return 0;
}
