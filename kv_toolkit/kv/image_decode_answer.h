#pragma once
// The decoding helper's answer: the form in which `huvola_decoder` hands a
// decoded bitmap back to the program through a memory file. The helper
// writes it, the program reads it, and the fuzz target and the tests' stand-in
// for the helper build and bend it; all of them take the layout from here.
//
// Layout (native byte order; helper and program are one build):
//   answer_header
//   palette         palette_count RGBQUADs
//   transparency    transparency_count bytes (at most 256, one per palette entry)
//   ICC profile     icc_size bytes
//   tags            tag_count records of tags_size bytes in all: a tag_header,
//                   then its key, description and value bytes
//   padding         up to pixels_offset, a multiple of 64
//   pixels          pixels_size bytes: height rows, pitch bytes apart
//
// The reader trusts nothing of it: every size and offset is checked against
// the answer's length in 64 bits, and every kind against what FreeImage can
// hold, before a byte is used.

#include <cstdint>

struct FIBITMAP;

namespace kv::image_decode {

constexpr char answer_magic[8] = {'H', 'V', 'D', 'E', 'C', '1', 0, 0};

struct answer_header {
    char magic[8];
    uint32_t type;
    uint32_t width;
    uint32_t height;
    uint32_t bits_per_pixel;
    uint32_t pitch;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
    uint32_t has_pixels;
    uint32_t palette_count;
    uint32_t transparency_count;
    uint32_t dots_per_meter_x;
    uint32_t dots_per_meter_y;
    uint32_t tag_count;
    uint64_t icc_size;
    uint64_t tags_size;
    uint64_t pixels_offset;
    uint64_t pixels_size;
};

// One metadata tag, followed by its key, description and value bytes.
struct tag_header {
    int32_t model;
    uint32_t id;
    uint32_t type;
    uint32_t count;
    uint32_t length;
    uint32_t key_size;
    uint32_t description_size;
    uint32_t reserved;
};

// Writes the whole bitmap into the file descriptor (a memory file, from
// offset 0); false when it could not.
bool write_answer(int fd, FIBITMAP* bitmap);

// Checks every field of the answer against its size and returns a new
// bitmap, or null.
FIBITMAP* read_answer(const unsigned char* data, uint64_t size);
// The same, but the bitmap's pixels stay in `data`, which must outlive them.
FIBITMAP* read_answer_over(unsigned char* data, uint64_t size);

}  // namespace kv::image_decode
