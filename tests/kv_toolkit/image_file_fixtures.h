#pragma once
// Image files for the loading and saving tests, written by FreeImage: bitmaps
// of every pixel type filled from a function, their files, and profiles with
// a chosen header illuminant.

#include <QString>

#include <FreeImage.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace image_file_test {

struct bitmap_deleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};
using bitmap_ptr = std::unique_ptr<FIBITMAP, bitmap_deleter>;

// A bitmap whose sample c of pixel (x, y), y counted from the top, is
// sample(x, y, c); samples in the bitmap's own channel order and type
// (bytes, 16-bit words, floats...). bits_per_pixel only for FIT_BITMAP.
bitmap_ptr make_bitmap(FREE_IMAGE_TYPE type, int width, int height, int bits_per_pixel,
                       const std::function<double(int x, int y, int c)>& sample);

// The first byte of pixel (x, y), y counted from the top, of a bitmap that
// FreeImage keeps bottom-up.
const unsigned char* pixel_at(FIBITMAP* bitmap, int x, int y);

// Writes the bitmap; throws when FreeImage cannot.
void save_bitmap(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const QString& path, int flags = 0);
// Reads a file as FreeImage sees it (format by signature), without changes.
bitmap_ptr read_bitmap(const QString& path);

// The profile's bytes with the header's illuminant (s15.16 numbers) replaced.
std::vector<unsigned char> with_illuminant(std::vector<unsigned char> bytes, int32_t x, int32_t y, int32_t z);
// The built-in Adobe RGB (1998) profile's bytes.
std::vector<unsigned char> adobe_rgb_profile_bytes();
// The description of the profile in the bytes.
QString profile_description(const std::vector<unsigned char>& bytes);

// The file names in the folder, hidden ones too.
std::vector<std::string> folder_entries(const QString& folder);

}  // namespace image_file_test
