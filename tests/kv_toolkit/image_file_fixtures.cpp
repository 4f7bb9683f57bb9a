/*
 * Builds FreeImage bitmaps and files for the image loading tests, and edits or reads ICC profile
 * bytes with Little CMS. make_bitmap allocates a bitmap, works out the channel count from the
 * pixel type, and writes each sample through pixel_at in the bitmap's own storage type. pixel_at
 * and the 1-bit branch both flip y, because FreeImage stores scan lines bottom-up. The profile
 * helpers work on plain byte vectors, so tests can change a header field, re-open the bytes and
 * read the description back. read_bitmap and folder_entries let tests look at what was written to
 * disk.
 */
#include "image_file_fixtures.h"

#include "icc_fixtures.h"
#include "kv/icc_profile.h"

#include <QDir>
#include <QFile>

#include <lcms2.h>

#include <stdexcept>

namespace image_file_test {

namespace {

// Casts the double to T, so integer types drop any fraction, and stores it as element c of an
// array of T starting at the pixel's first byte.
template <typename T>
void put(unsigned char* at, int c, double value) {
    reinterpret_cast<T*>(at)[c] = static_cast<T>(value);
}

// Writes the most significant byte first. For example, 65536 becomes the bytes 00 01 00 00. The
// bytes are indexed without a bounds check, so the vector must reach offset + 4.
void put_big_endian(std::vector<unsigned char>& bytes, std::size_t offset, int32_t value) {
    const auto v = uint32_t(value);
    for (int i = 0; i < 4; ++i) bytes[offset + std::size_t(i)] = static_cast<unsigned char>(v >> (24 - 8 * i));
}

}  // namespace

bitmap_ptr make_bitmap(FREE_IMAGE_TYPE type, int width, int height, int bits_per_pixel,
                       const std::function<double(int, int, int)>& sample) {
    // Plain bitmaps take their depth from bits_per_pixel, while the other types fix their own
    // depth and ignore it.
    bitmap_ptr bitmap(type == FIT_BITMAP ? FreeImage_Allocate(width, height, bits_per_pixel)
                                         : FreeImage_AllocateT(type, width, height));
    if (!bitmap) throw std::runtime_error("FreeImage cannot allocate the bitmap");
    int channels = 1;
    switch (type) {
        case FIT_BITMAP:
            // 24 bits gives 3 channels and 32 gives 4. Depths below 8, such as 1 bit, count as one
            // channel that is handled bit by bit further down.
            channels = bits_per_pixel >= 8 ? bits_per_pixel / 8 : 1;
            break;
        case FIT_RGB16:
        case FIT_RGBF:
            channels = 3;
            break;
        case FIT_RGBA16:
        case FIT_RGBAF:
            channels = 4;
            break;
        default:
            channels = 1;
            break;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // pixel_at hands out a const pointer, and the bitmap is freshly allocated and owned
            // here, so writing through the cast is what the fixture intends.
            auto* p = const_cast<unsigned char*>(pixel_at(bitmap.get(), x, y));
            for (int c = 0; c < channels; ++c) {
                const double v = sample(x, y, c);
                switch (type) {
                    case FIT_BITMAP:
                        if (bits_per_pixel == 1) {
                            // In a 1-bit row, pixel x is bit 7 - x % 8 of byte x / 8. For x = 10
                            // that is byte 1, mask 0x20. A zero sample leaves the bit as it is and
                            // does not clear it.
                            unsigned char& byte = FreeImage_GetScanLine(bitmap.get(), height - 1 - y)[x / 8];
                            if (v != 0) byte |= static_cast<unsigned char>(0x80 >> (x % 8));
                        } else {
                            put<uint8_t>(p, c, v);
                        }
                        break;
                    case FIT_UINT16:
                    case FIT_RGB16:
                    case FIT_RGBA16:
                        put<uint16_t>(p, c, v);
                        break;
                    case FIT_INT16:
                        put<int16_t>(p, c, v);
                        break;
                    case FIT_UINT32:
                        put<uint32_t>(p, c, v);
                        break;
                    case FIT_INT32:
                        put<int32_t>(p, c, v);
                        break;
                    case FIT_FLOAT:
                    case FIT_RGBF:
                    case FIT_RGBAF:
                        put<float>(p, c, v);
                        break;
                    case FIT_DOUBLE:
                        put<double>(p, c, v);
                        break;
                    default:
                        // Types with no case here, complex types for example, stop the test rather
                        // than leave the bitmap unfilled.
                        throw std::logic_error("no such fixture type");
                }
            }
        }
    return bitmap;
}

const unsigned char* pixel_at(FIBITMAP* bitmap, int x, int y) {
    const int height = int(FreeImage_GetHeight(bitmap));
    const unsigned bits = FreeImage_GetBPP(bitmap);
    // Row y from the top is scan line height - 1 - y. Bytes per pixel come from the depth, so a
    // 48-bit RGB16 pixel at x = 2 starts 12 bytes in. Below 8 bits the offset is 0 and the row
    // start is returned.
    return FreeImage_GetScanLine(bitmap, height - 1 - y) + std::size_t(x) * (bits >= 8 ? bits / 8 : 0);
}

void save_bitmap(FIBITMAP* bitmap, FREE_IMAGE_FORMAT format, const QString& path, int flags) {
    // QFile::encodeName gives the name in the file system's 8-bit encoding, which FreeImage's char
    // path API expects.
    if (!FreeImage_Save(format, bitmap, QFile::encodeName(path).constData(), flags))
        throw std::runtime_error("FreeImage cannot write " + path.toStdString());
}

bitmap_ptr read_bitmap(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileType(name.constData(), 0);
    // An unknown signature gives an empty pointer without trying to load. A failed load is
    // likewise seen as an empty pointer.
    return bitmap_ptr(format == FIF_UNKNOWN ? nullptr : FreeImage_Load(format, name.constData(), 0));
}

// Takes the bytes by value and returns the edited copy. The offsets are the X, Y and Z words of
// the ICC header's illuminant field, so the input must be at least 80 bytes long.
std::vector<unsigned char> with_illuminant(std::vector<unsigned char> bytes, int32_t x, int32_t y, int32_t z) {
    put_big_endian(bytes, 68, x);
    put_big_endian(bytes, 72, y);
    put_big_endian(bytes, 76, z);
    return bytes;
}

std::vector<unsigned char> adobe_rgb_profile_bytes() {
    const icc_fixtures::profile_ptr adobe(kv::load_adobe_rgb_profile(), &cmsCloseProfile);
    // Throws if the profile cannot be loaded, so a test cannot go on comparing against empty
    // bytes.
    if (!adobe) throw std::runtime_error("no Adobe RGB profile");
    return icc_fixtures::profile_bytes(adobe.get());
}

QString profile_description(const std::vector<unsigned char>& bytes) {
    const icc_fixtures::profile_ptr profile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())),
                                            &cmsCloseProfile);
    return kv::get_profile_info(profile.get(), cmsInfoDescription);
}

std::vector<std::string> folder_entries(const QString& folder) {
    std::vector<std::string> names;
    // Hidden entries are included and "." and ".." are left out. Folders are listed as well as
    // files, and names come sorted by name.
    for (const QString& name :
         QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

}  // namespace image_file_test
