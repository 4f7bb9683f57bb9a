#include "fuzz_target.h"

#include "adapter_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The plug-in's sequence data as a host hands it back from a stored project:
// the adapter (with the stub component) must take or refuse any bytes
// without reading past them, and give back every handle, lock and suite.
//
// The first byte chooses how the rest is used: even, as the whole record;
// odd, as the state blob behind a valid header of a registered instance.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool as_blob = data[0] & 1;
    std::vector<unsigned char> bytes(data + 1, data + size);
    {
        adapter_test::host_fixture f;
        fxhost::instance& inst = f.host.add_instance();
        if (as_blob) {
            std::vector<unsigned char> record = f.host.handle_bytes(inst.sequence_data);
            record.resize(16);
            const int32_t state_size = int32_t(bytes.size());
            std::memcpy(record.data() + 4, &state_size, 4);
            record.insert(record.end(), bytes.begin(), bytes.end());
            bytes = record;
        }
        f.host.remove(inst);
        inst.sequence_data = f.host.new_handle_with(bytes);
        inst.deleted = false;
        if (f.host.send(PF_Cmd_SEQUENCE_RESETUP, &inst).err == PF_Err_NONE) {
            f.host.render(inst, AEGP_WorldType_8, 2, 2);
            f.host.save(inst);
            f.host.remove(inst);
        }
        const std::vector<std::string> problems = f.books();
        if (!problems.empty()) {
            for (const std::string& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
            std::abort();
        }
    }
    return 0;
}
