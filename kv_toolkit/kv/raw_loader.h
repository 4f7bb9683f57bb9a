#pragma once
// The program's camera RAW loader: decodes digital camera RAW files with
// LibRaw into FreeImage bitmaps, with the noise reduction the caller chooses.
//
// FreeImage brings a RAW reader of its own under its RAW format (34); this
// loader does not replace it there. The image loader calls it directly for
// files of that format, through FreeImage I/O (load_from_memory for a file
// read into memory). InitRAW fills a FreeImage plug-in record for callers that
// want the loader as a plug-in.
//
// Load flags: FreeImage's RAW_PREVIEW (0x1), RAW_DISPLAY (0x2), RAW_HALFSIZE
// (0x4), RAW_UNPROCESSED (0x8) and FIF_LOAD_NOPIXELS (0x8000), and the noise
// reduction below. Of the FBDD flags the first set one in the order off,
// light, full decides, of the thresholds the first set one in the order 100,
// 150, 180; with none of a group set, LibRaw's default stays.
//
// Failures end in a null bitmap and one message through FreeImage's message
// handler; nothing is thrown.

#include <cstddef>

struct FIBITMAP;
struct FreeImageIO;
struct Plugin;
typedef void* fi_handle;
class LibRaw;

namespace kv {

constexpr int RAW_FBDD_OFF = 0x10;
constexpr int RAW_FBDD_LIGHT = 0x20;
constexpr int RAW_FBDD_FULL = 0x40;
constexpr int RAW_DENOISE_100 = 0x80;
constexpr int RAW_DENOISE_150 = 0x100;
constexpr int RAW_DENOISE_180 = 0x200;

// Fills FreeImage's plug-in record with the loader ("RAW", load, validate,
// header-only loading, ICC profiles, no saving). The format identifier is
// the one the loader's messages carry from then on (FreeImage's RAW format,
// 34, until then).
void InitRAW(Plugin* plugin, int format_id);

namespace raw_loader {

// Decodes the RAW file that starts at the handle's position. Returns a
// bitmap the caller frees with FreeImage_Unload, or null:
// - FIF_LOAD_NOPIXELS: a FIT_RGB16 bitmap of LibRaw's visible size without
//   pixels;
// - RAW_UNPROCESSED: the sensor values as a FIT_UINT16 bitmap of the raw size,
//   with the frame and Bayer pattern as "Raw.*" comments;
// - RAW_PREVIEW: the embedded preview, else as RAW_DISPLAY;
// - RAW_DISPLAY: 24-bit RGB with the ITU-R BT.709 curve;
// - otherwise: linear FIT_RGB16 (R, G, B words).
// Decoded pixels keep the sensor's orientation (the file's Orientation tag is
// not applied). Scan lines are bottom-up, as FreeImage keeps them. The file's
// embedded ICC profile is attached and, but for RAW_PREVIEW, the metadata of
// its embedded preview (the camera's EXIF) is copied onto the result.
FIBITMAP* load(FreeImageIO* io, fi_handle handle, int flags);

// The same over bytes in memory.
FIBITMAP* load_from_memory(const void* bytes, std::size_t size, int flags);

// True when the stream holds a RAW file: a known signature in its first 32
// bytes, else LibRaw opens it. The stream position is left where the test
// left it (FreeImage's plug-in host restores it).
bool validate(FreeImageIO* io, fi_handle handle);

// FreeImage I/O over a FreeImage memory stream (the handle is a FIMEMORY*);
// read-only.
FreeImageIO* memory_io();

// The LibRaw settings the load flags choose for every decode: the first shot,
// the camera's white balance and colour matrix, half size, FBDD noise
// reduction, the wavelet threshold, the memory limit, and no turn.
void apply_load_flags(LibRaw& processor, int flags);

// The most memory in MB that LibRaw may take for a file's raw data.
constexpr unsigned raw_memory_limit_mb = 1024;

}  // namespace raw_loader

}  // namespace kv
