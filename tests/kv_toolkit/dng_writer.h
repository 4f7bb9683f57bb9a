#pragma once
// Small camera RAW files for the tests: no camera file ships with the system,
// so the tests write DNGs (little-endian TIFF, 16-bit CFA samples) that LibRaw
// opens and FreeImage identifies as its RAW format.
//
// The colour matrix makes the camera's space linear sRGB, so a patch painted
// with raw fractions (r, g, b) of the white level comes out of LibRaw's linear
// 16-bit processing as about (r, g, b) x 65535, each divided by its as-shot
// neutral and then by the smallest of those divisions.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dng_test {

// Fractions of the white level.
struct rgb {
    double r = 0, g = 0, b = 0;
};

struct preview {
    enum kind_t { none, jpeg, rgb8, grey8 };
    kind_t kind = none;
    int width = 0;
    int height = 0;
    // The JPEG file, or the samples (R, G, B or grey bytes), top row first.
    std::string bytes;
};

struct dng_file {
    int width = 64;
    int height = 48;
    // The 2 x 2 colour filter repeat, row by row: 0 red, 1 green, 2 blue.
    std::array<uint8_t, 4> cfa_pattern{{0, 1, 1, 2}};
    uint16_t white_level = 16383;
    // The TIFF orientation tag (1 normal, 6 "Rotate 90 CW", ...); 0 leaves it out.
    uint16_t orientation = 1;
    std::array<double, 3> as_shot_neutral{{1, 1, 1}};
    // Three samples per pixel (R, G, B) without colour filter, as in a
    // "linear raw" DNG, in place of the CFA.
    bool linear_raw = false;
    // width x height samples (x 3 for linear raw), top row first; empty
    // writes zeros.
    std::vector<uint16_t> samples;
    // Written as the InterColorProfile tag when not empty.
    std::string icc_profile;
    // Written as a second IFD after the raw one.
    dng_test::preview preview;

    // Each photosite takes the channel of its filter colour from colour(x, y)
    // (linear raw: all three).
    void paint(const std::function<rgb(int x, int y)>& colour);
    // The file, cut after at_most bytes (a file cut short).
    std::string bytes(std::size_t at_most = SIZE_MAX) const;
    // Where the samples start in bytes(); the IFDs lie before them.
    std::size_t data_offset() const;

private:
    std::size_t sample_count() const;
    std::string header(std::size_t data_offset) const;
};

// A baseline JPEG of one colour (8-bit R, G, B) with an Exif block that holds
// the Artist tag.
std::string jpeg_with_artist(int width, int height, std::array<uint8_t, 3> colour, const std::string& artist);

// The bytes as a FreeImage memory stream, whose handle (a FIMEMORY*) reads
// through kv::raw_loader::memory_io(). The bytes must outlive it.
class memory_file {
public:
    explicit memory_file(const std::string& bytes);
    ~memory_file();
    memory_file(const memory_file&) = delete;
    memory_file& operator=(const memory_file&) = delete;
    void* handle() const { return handle_; }

private:
    void* handle_;
};

}  // namespace dng_test
