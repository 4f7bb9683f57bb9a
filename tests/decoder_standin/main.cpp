// Stands in for huvola_decoder in the tests of the program's side. The
// behaviour comes from HUVOLA_DECODER_STANDIN: "crash", "hang", "early"
// (exit 0 without an answer), "oversize" (an answer that claims more pixels
// than its memory file holds), "bpp" (a depth its type cannot have), "garbage"
// (random-looking bytes), "fail" (exit 2, as for a rejected file), "chatty"
// (a sound answer after messages on standard error that repeat, as libtiff's
// do for a 16-bit TIFF), or "echo" (decode for real, like the helper).
#include "kv/image_decode.h"
#include "kv/image_decode_answer.h"
#include "kv/image_freeimage.h"

#include <FreeImage.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A 4 x 2 32-bit bitmap's answer, then changed by the mode.
std::vector<unsigned char> small_answer() {
    FIBITMAP* bitmap = FreeImage_Allocate(4, 2, 32);
    char name[] = "/tmp/standin-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    kv::image_decode::write_answer(fd, bitmap);
    FreeImage_Unload(bitmap);
    struct stat info {};
    ::fstat(fd, &info);
    std::vector<unsigned char> bytes(std::size_t(info.st_size));
    ::pread(fd, bytes.data(), bytes.size(), 0);
    ::close(fd);
    return bytes;
}

void put(const std::vector<unsigned char>& bytes) {
    if (::ftruncate(4, off_t(bytes.size())) != 0) std::exit(5);
    if (::pwrite(4, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) std::exit(5);
}

constexpr std::size_t bpp_offset = offsetof(kv::image_decode::answer_header, bits_per_pixel);
constexpr std::size_t height_offset = offsetof(kv::image_decode::answer_header, height);

}  // namespace

int main(int argc, char** argv) {
    const char* mode_text = std::getenv("HUVOLA_DECODER_STANDIN");
    const std::string mode = mode_text ? mode_text : "";
    kv::image_freeimage::init();
    if (mode == "crash") {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        std::abort();
    }
    if (mode == "hang") {
        for (;;) ::pause();
    }
    if (mode == "early") return 0;
    if (mode == "fail") return 2;
    if (mode == "chatty") {
        // One message with a changing number, one repeated as it is, one
        // alone, and a last line without its line end.
        for (const unsigned tag : {0x829au, 0x829du, 0x8822u, 0x8827u, 0x9000u})
            std::fprintf(stderr, "TIFFFieldWithTag: Internal error, unknown tag 0x%x.\n", tag);
        for (int i = 0; i < 3; ++i) std::fputs("Warning: the same again\n", stderr);
        std::fputs("only once\n", stderr);
        std::fprintf(stderr, "TIFFFieldWithTag: Internal error, unknown tag 0x%x.\n", 0xa420u);
        std::fputs("no line end", stderr);
    }
    std::vector<unsigned char> answer = small_answer();
    if (mode == "oversize") {
        const uint32_t height = 1000000;
        std::memcpy(answer.data() + height_offset, &height, sizeof height);
    } else if (mode == "bpp") {
        const uint32_t bits = 33;
        std::memcpy(answer.data() + bpp_offset, &bits, sizeof bits);
    } else if (mode == "garbage") {
        for (std::size_t i = 0; i < answer.size(); ++i) answer[i] = static_cast<unsigned char>(i * 131 + 7);
    } else if (mode == "echo" && argc == 5) {
        struct stat info {};
        if (::fstat(3, &info) != 0) return 2;
        void* bytes = ::mmap(nullptr, std::size_t(info.st_size), PROT_READ, MAP_PRIVATE, 3, 0);
        if (bytes == MAP_FAILED) return 2;
        FIBITMAP* bitmap = kv::image_decode::decode_in_process(bytes, std::size_t(info.st_size), std::atoi(argv[1]),
                                                               std::atoi(argv[2]));
        if (!bitmap) return 2;
        const bool written = kv::image_decode::write_answer(4, bitmap);
        FreeImage_Unload(bitmap);
        return written ? 0 : 4;
    }
    put(answer);
    return 0;
}
