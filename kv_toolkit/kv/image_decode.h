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
// What the helper writes to its standard error reaches the program's
// std::cerr (and so the log) when the decode ends, each message once with
// its count.
//
// What crosses: type, size, bits per pixel, pitch, colour masks, palette,
// transparency table, resolution, the ICC profile, the comment metadata and
// the pixels (the form: image_decode_answer.h; the memory files:
// image_decode_memory.h). Encoding our own pixels stays in the program.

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

}  // namespace kv::image_decode
