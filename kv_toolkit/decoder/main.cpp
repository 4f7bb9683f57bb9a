// huvola_decoder <format> <flags> <parent pid> <memory limit MiB>
//
// Decodes the bytes of the memory file on descriptor 3 with FreeImage or the
// RAW loader and writes the bitmap into the memory file on descriptor 4.
// Descriptor 5 is the program's way to notice that we ended; we never write
// to it. Exit codes: 0 decoded, 2 the decoder rejected the file (it said why
// on standard error), 1 wrong use, 3 the program is gone, 4 the answer could
// not be written.
#include "kv/diagnostics.h"
#include "kv/image_decode.h"
#include "kv/image_decode_answer.h"
#include "kv/image_decode_memory.h"
#include "kv/image_freeimage.h"

#include <FreeImage.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string_view>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>

namespace {

template <typename T>
bool parse(const char* text, T& value) {
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size();
}

#if defined(KV_ADDRESS_SANITIZER)
constexpr bool sanitised_build = true;
#else
constexpr bool sanitised_build = false;
#endif

}  // namespace

#if defined(KV_ADDRESS_SANITIZER)
static_assert(kv::image_decode::helper_memory_limit_mb == 8192, "the allocator's limit below follows it");
// Without the address-space limit, a decompression bomb would have the
// sanitizer build's helper touch gigabytes before failing. Its allocator
// refuses instead what the limit would refuse; options given from outside
// still win.
extern "C" __attribute__((used)) const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=8192";
}
#endif

int main(int argc, char** argv) {
    int format = 0;
    int flags = 0;
    long long parent = 0;
    uint64_t limit_mb = 0;
    if (argc != 5 || !parse(argv[1], format) || !parse(argv[2], flags) || !parse(argv[3], parent) ||
        !parse(argv[4], limit_mb)) {
        std::cerr << "usage: huvola_decoder <format> <flags> <parent pid> <memory limit MiB>" << std::endl;
        return 1;
    }
    // Nobody waits for a decode whose program has died.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != pid_t(parent)) return 3;

    // A decompression bomb fails here instead of swapping the desktop.
    // AddressSanitizer reserves terabytes of address space for itself, so the
    // sanitizer build goes without the limit.
    if (!sanitised_build && limit_mb > 0) {
        const rlim_t bytes = rlim_t(limit_mb) << 20;
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_AS, &limit);
    }

    // Read whole rather than mapped: a few huge pages instead of a page fault
    // per 4 KiB of a large file.
    uint64_t size = 0;
    const std::shared_ptr<unsigned char> bytes = kv::image_decode::read_memory_file(3, size);
    if (!bytes) return 2;

    kv::image_freeimage::init();  // the libraries' error reports go to standard error
    FIBITMAP* bitmap = kv::image_decode::decode_in_process(bytes.get(), std::size_t(size), format, flags);
    if (!bitmap) return 2;
    const bool written = kv::image_decode::write_answer(4, bitmap);
    FreeImage_Unload(bitmap);
    return written ? 0 : 4;
}
