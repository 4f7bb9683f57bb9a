#pragma once
// The one place where outside image bytes meet the third-party decoders
// (FreeImage and the LibRaw-based RAW loader).
//
// Those decoders are old C code with known memory-safety faults; a crafted or
// merely unlucky file can crash them or make them loop forever. So by default
// the decode runs in a helper program (`huvola_decoder`), started per decode:
// the bytes go to it in a sealed memory file, the bitmap comes back in
// another one, and the program checks every number of the answer before it
// builds its own bitmap from it. A helper that crashes, exits early, answers
// nonsense or outlives its deadline is killed and reaped, and the decode has
// failed, exactly as for a file the decoder rejects. Nothing is thrown.
//
// What crosses: type, size, bits per pixel, pitch, colour masks, palette,
// transparency table, resolution, the ICC profile, the comment metadata and
// the pixels. Encoding our own pixels stays in the program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct FIBITMAP;

namespace kv::image_decode {

// Decodes `size` bytes of the given FreeImage format with its load flags
// (FIF_RAW goes to the RAW loader). Returns a bitmap the caller frees with
// FreeImage_Unload, or null. Runs in the helper unless isolation is off.
FIBITMAP* decode(const void* bytes, std::size_t size, int format, int flags);

// A decode's result. After a decode in the helper the bitmap's pixels may
// still lie in the buffer its answer was read into: `pixels` then holds that
// buffer, and every use of the bitmap's pixels must end before it is let go. Whoever takes the bitmap frees it with
// FreeImage_Unload (which leaves mapped pixels alone); owned_copy() gives a bitmap with pixels of its own. Saves a copy
// of the whole picture when the caller converts it anyway.
struct decoded {
    FIBITMAP* bitmap = nullptr;
    std::shared_ptr<void> pixels;
};
decoded decode_borrowed(const void* bytes, std::size_t size, int format, int flags);

// The same bitmap (pixels, palette, profile, metadata) with pixels of its
// own, or null; the source stays as it is.
FIBITMAP* owned_copy(FIBITMAP* bitmap);

// Memory of at least `size` bytes on huge pages where the system gives them
// (a picture's worth of fresh small pages costs a page fault each, which on a
// busy machine is much of a decode's time), or null.
std::shared_ptr<unsigned char> huge_page_buffer(uint64_t size);

// The whole content of a file (a memory file between the program and the
// helper) in such a buffer, its size in `size`; null when it is empty or
// cannot be read whole.
std::shared_ptr<unsigned char> read_memory_file(int fd, uint64_t& size);

// The decoder call itself, in this process. The helper runs exactly this.
FIBITMAP* decode_in_process(const void* bytes, std::size_t size, int format, int flags);

// Process-wide: true (the default) decodes in the helper, false in process
// (for tests and benchmarks that compare the two).
void set_isolated(bool isolated);
bool isolated();

// The helper program to start; empty restores the lookup (beside the running
// program, then where the build put it).
void set_helper_path(const std::string& path);
std::string helper_path();

// How long a helper may take before it is killed. 0 restores the defaults:
// 60 s, and four times that for camera RAW files.
void set_deadline_ms(int64_t milliseconds);

// The helper's address-space limit in MiB (its decoders fail on a
// decompression bomb instead of swapping the desktop).
constexpr uint64_t helper_memory_limit_mb = 8192;

// The answer's form, shared by the helper (writing) and the program
// (reading). write_answer writes the whole bitmap into the file descriptor
// (a memory file, from offset 0); read_answer checks every field against the
// size of the mapping in 64 bits and returns a new bitmap, or null.
// read_answer_over is the same, but the bitmap's pixels stay in `data`, which
// must outlive them.
bool write_answer(int fd, FIBITMAP* bitmap);
FIBITMAP* read_answer(const unsigned char* data, uint64_t size);
FIBITMAP* read_answer_over(unsigned char* data, uint64_t size);

}  // namespace kv::image_decode
