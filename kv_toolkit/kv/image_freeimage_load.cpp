// Decoding image files into kv::image_freeimage.
#include "kv/image_freeimage.h"

#include "kv/diagnostics.h"
#include "kv/global_storage.h"
#include "kv/icc_apply.h"
#include "kv/icc_profile.h"
#include "kv/image_decode.h"
#include "kv/icc_monitor_profile_helper.h"
#include "kv/image_threaded_process.h"
#include "kv/png_codec.h"
#include "kv/qstring_ostream.h"
#include "kv/raw_loader.h"

#include <QFile>

#include <FreeImage.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

namespace kv {

namespace {

// Camera RAW files are decoded with full FBDD noise reduction and a wavelet
// threshold of 150.
constexpr int raw_load_flags = RAW_FBDD_FULL | RAW_DENOISE_150;

int load_flags(int format) {
    if (format == FIF_JPEG) return JPEG_ACCURATE;
    if (format == FIF_RAW) return raw_load_flags;
    return 0;
}

bool accepted_depth(unsigned bits_per_pixel) {
    switch (bits_per_pixel / 8) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 6:
        case 8:
        case 12:
        case 16:
            return true;
        default:
            return false;
    }
}

// Pixel types the working forms cannot represent.
bool refused_type(FREE_IMAGE_TYPE type) {
    return type == FIT_UNKNOWN || type == FIT_INT16 || type == FIT_INT32 || type == FIT_COMPLEX;
}

// A float sample as 16 bits: values outside 0..1 are clamped and NaN counts
// as 0, then it is scaled to 65535 and truncated.
template <typename Float>
uint16_t to_16_bits(Float value) {
    if (!(value > Float(0))) return 0;
    if (value >= Float(1)) return 65535;
    return static_cast<uint16_t>(value * Float(65535));
}

// Float images (grey or RGB, with or without alpha) as 16-bit R, G, B, A;
// without alpha in the source alpha is 65535.
FIBITMAP* float_to_rgba16(FIBITMAP* source) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(source);
    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    FIBITMAP* result = FreeImage_AllocateT(FIT_RGBA16, int(width), int(height), 64);
    if (!result) return nullptr;
    for (unsigned y = 0; y < height; ++y) {
        const BYTE* from = FreeImage_GetScanLine(source, int(y));
        auto* to = reinterpret_cast<FIRGBA16*>(FreeImage_GetScanLine(result, int(y)));
        for (unsigned x = 0; x < width; ++x) {
            FIRGBA16& pixel = to[x];
            pixel.alpha = 65535;
            switch (type) {
                case FIT_RGBF: {
                    const FIRGBF& p = reinterpret_cast<const FIRGBF*>(from)[x];
                    pixel.red = to_16_bits(p.red);
                    pixel.green = to_16_bits(p.green);
                    pixel.blue = to_16_bits(p.blue);
                    break;
                }
                case FIT_RGBAF: {
                    const FIRGBAF& p = reinterpret_cast<const FIRGBAF*>(from)[x];
                    pixel.red = to_16_bits(p.red);
                    pixel.green = to_16_bits(p.green);
                    pixel.blue = to_16_bits(p.blue);
                    pixel.alpha = to_16_bits(p.alpha);
                    break;
                }
                case FIT_FLOAT:
                    pixel.red = pixel.green = pixel.blue = to_16_bits(reinterpret_cast<const float*>(from)[x]);
                    break;
                default:  // FIT_DOUBLE
                    pixel.red = pixel.green = pixel.blue = to_16_bits(reinterpret_cast<const double*>(from)[x]);
                    break;
            }
        }
    }
    return result;
}

// The bitmap in one of the two working forms, 32-bit B, G, R, A or 16-bit
// R, G, B, A; null when it already is in one or the conversion failed.
FIBITMAP* to_working_form(FIBITMAP* bitmap) {
    switch (FreeImage_GetImageType(bitmap)) {
        case FIT_BITMAP:
            return FreeImage_GetBPP(bitmap) == 32 ? nullptr : FreeImage_ConvertTo32Bits(bitmap);
        case FIT_UINT32: {
            FIBITMAP* grey = FreeImage_ConvertToStandardType(bitmap, TRUE);
            if (!grey) return nullptr;
            FIBITMAP* result = FreeImage_ConvertTo32Bits(grey);
            FreeImage_Unload(grey);
            return result;
        }
        // 16-bit grey keeps its values, in all three colour channels.
        case FIT_UINT16:
        case FIT_RGB16:
            return FreeImage_ConvertToRGBA16(bitmap);
        case FIT_FLOAT:
        case FIT_DOUBLE:
        case FIT_RGBF:
        case FIT_RGBAF:
            return float_to_rgba16(bitmap);
        default:
            return nullptr;
    }
}

// 24-bit B, G, R rows as 32-bit B, G, R, 255 and 16-bit R, G, B as R, G,
// B, 65535: what FreeImage_ConvertTo32Bits and FreeImage_ConvertToRGBA16 make
// of them.
void widen_row(const unsigned char* from, unsigned char* to, unsigned width, bool words) {
    if (words) {
        const auto* in = reinterpret_cast<const uint16_t*>(from);
        auto* out = reinterpret_cast<uint16_t*>(to);
        for (unsigned x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 65535;
        }
    } else {
        for (unsigned x = 0; x < width; ++x, from += 3, to += 4) {
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
            to[3] = 255;
        }
    }
}

// A decoded 24-bit or 48-bit RGB bitmap turned top row first and brought to
// its working form in one pass on the workers, into a bitmap that is not
// cleared first; null for every other kind (or without memory), which takes
// FreeImage's flip and conversions instead. Resolution and metadata come
// along as FreeImage's conversions bring them; the profile is attached later.
FIBITMAP* upright_working_form(FIBITMAP* decoded, mapped_pixels& memory) {
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(decoded);
    const unsigned bits = FreeImage_GetBPP(decoded);
    const bool words = type == FIT_RGB16;
    if (!(type == FIT_BITMAP && bits == 24) && !(words && bits == 48)) return nullptr;
    const unsigned width = FreeImage_GetWidth(decoded);
    const unsigned height = FreeImage_GetHeight(decoded);
    FIBITMAP* result = words
                           ? image_freeimage::allocate_zeroed(FIT_RGBA16, int(width), int(height), 64, 0, 0, 0, memory)
                           : image_freeimage::allocate_zeroed(FIT_BITMAP, int(width), int(height), 32, FI_RGBA_RED_MASK,
                                                              FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK, memory);
    if (!result) return nullptr;
    unsigned char* first = FreeImage_GetScanLine(result, 0);
    const int64_t pitch = FreeImage_GetPitch(result);
    detail::run_range_pass(worker_count(), first, int(height), pitch,
                           [decoded, first, pitch, width, height, words](unsigned char* begin, unsigned char* end) {
                               for (unsigned char* to = begin; to < end; to += pitch) {
                                   const auto y = unsigned((to - first) / pitch);
                                   widen_row(FreeImage_GetScanLine(decoded, int(height - 1 - y)), to, width, words);
                               }
                           });
    FreeImage_SetDotsPerMeterX(result, FreeImage_GetDotsPerMeterX(decoded));
    FreeImage_SetDotsPerMeterY(result, FreeImage_GetDotsPerMeterY(decoded));
    FreeImage_CloneMetadata(result, decoded);
    return result;
}

std::vector<unsigned char> serialise(cmsHPROFILE profile) {
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile, nullptr, &size) || size == 0) return {};
    std::vector<unsigned char> bytes(size);
    if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
    return bytes;
}

void attach_profile_bytes(FIBITMAP* bitmap, std::vector<unsigned char>& bytes) {
    if (bitmap && !bytes.empty()) FreeImage_CreateICCProfile(bitmap, bytes.data(), long(bytes.size()));
}

// FreeImage writes the iCCP chunk of PNG files but does not read it back.
void attach_png_profile(FIBITMAP* bitmap, const QByteArray& bytes) {
    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    if (record && record->data && record->size > 0) return;
    std::vector<unsigned char> profile = png_codec::embedded_icc_profile(bytes.constData(), std::size_t(bytes.size()));
    attach_profile_bytes(bitmap, profile);
}

}  // namespace

image_freeimage::image_freeimage(const QString& path, bool, const exif_tag_map& tags) {
    init();
    load(path, tags);
}

image_freeimage::image_freeimage(const std::string& path) : image_freeimage(QString::fromStdString(path), false, {}) {}

image_freeimage::image_freeimage(const char* path) : image_freeimage(QFile::decodeName(path), false, {}) {}

void image_freeimage::clear() {
    reset_bitmap(nullptr);
    close_profile();
    destroy_transforms();
}

void image_freeimage::load(const QString& path, const exif_tag_map& tags) {
    init();
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    if (bytes.isEmpty()) {
        clear();
        return;
    }
    FIMEMORY* stream =
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    int format = stream ? int(FreeImage_GetFileTypeFromMemory(stream, 0)) : int(FIF_UNKNOWN);
    if (stream) FreeImage_CloseMemory(stream);
    if (format == FIF_UNKNOWN) format = int(FreeImage_GetFIFFromFilename(path.toUtf8().constData()));
    decode(bytes, format, path, tags);
}

void image_freeimage::loadFromData(const QByteArray& bytes, const exif_tag_map& tags) {
    init();
    if (bytes.isEmpty()) {
        clear();
        return;
    }
    FIMEMORY* stream =
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    const int format = stream ? int(FreeImage_GetFileTypeFromMemory(stream, 0)) : int(FIF_UNKNOWN);
    if (stream) FreeImage_CloseMemory(stream);
    if (format == FIF_UNKNOWN) {
        clear();
        return;
    }
    decode(bytes, format, QString(), tags);
}

void image_freeimage::decode(const QByteArray& bytes, int format, const QString& path, const exif_tag_map& tags) {
    clear();
    const bool from_memory = path.isEmpty();
    // The decoders run in the helper program: a file that crashes or hangs
    // them costs this load, not the program.
    const image_decode::decoded decoded =
        image_decode::decode_borrowed(bytes.constData(), std::size_t(bytes.size()), format, load_flags(format));
    if (!decoded.bitmap) return;
    reset_bitmap(decoded.bitmap);
    // Its pixels may still lie in the buffer of the helper's answer: flipped
    // and converted there, and copied only when the bitmap is kept as it is
    // (before the buffer goes: it was declared first, so it is let go last).
    struct own_pixels_at_end {
        image_freeimage& image;
        FIBITMAP* borrowed;
        ~own_pixels_at_end() {
            if (borrowed && image.bitmap == borrowed) image.reset_bitmap(image_decode::owned_copy(borrowed));
        }
    } own_pixels{*this, decoded.pixels ? decoded.bitmap : nullptr};
    if (format == FIF_PNG) attach_png_profile(bitmap, bytes);

    // Scan line 0 becomes the top row.
    mapped_pixels upright_memory;
    FIBITMAP* upright = upright_working_form(bitmap, upright_memory);
    if (!upright && !FreeImage_FlipVertical(bitmap)) {
        reset_bitmap(nullptr);
        return;
    }

    const unsigned bits = FreeImage_GetBPP(bitmap);
    if (!accepted_depth(bits)) {
        std::cerr << "Can't load " << (from_memory ? QString("image") : path) << ". Unsupported bits per pixel "
                  << bits / 8 * 8 << std::endl;
        return;
    }
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (refused_type(type)) {
        std::cerr << "Can't load " << (from_memory ? QString("image") : path) << ". Unsupported pixel type "
                  << int(type) << std::endl;
        reset_bitmap(nullptr);
        return;
    }

    // The profile: the embedded one, else one chosen by the EXIF tags.
    std::vector<unsigned char> profile_bytes;
    const FIICCPROFILE* embedded = FreeImage_GetICCProfile(bitmap);
    if (embedded && embedded->data && embedded->size > 0) {
        const auto* data = static_cast<const unsigned char*>(embedded->data);
        profile_bytes.assign(data, data + embedded->size);
        icc_profile.reset(cmsOpenProfileFromMem(profile_bytes.data(), cmsUInt32Number(profile_bytes.size())));
        std::cout << (from_memory ? QString("Image") : path) << " has embedded ICC profile. Description: "
                  << monitor_profile_helper::get_profile_description(icc_profile.get()) << std::endl;
    } else {
        std::cout << (from_memory ? QString("Image") : path) << " has no embedded ICC profile. Trying EXIF... ";
        icc_profile = profile_from_exif(tags);
        KV_ASSERT(icc_profile);
        profile_bytes = serialise(icc_profile.get());
    }

    if (upright)
        reset_bitmap(upright, std::move(upright_memory));
    else if (FIBITMAP* working = to_working_form(bitmap))
        reset_bitmap(working);
    attach_profile_bytes(bitmap, profile_bytes);

    // Transforms are built for 32- and 64-bit pixels only; a bitmap that
    // could not be brought to either keeps no transform that would misread
    // its rows.
    const int bytes_per_pixel = this->bytes_per_pixel();
    if (bytes_per_pixel != 4 && bytes_per_pixel != 8) return;
    if (!ignore_non_d50_profile && icc_profile && !profile_is_d50()) convert_to_fallback_profile();
    const cms_profile_ptr srgb(cmsCreate_sRGBProfile());
    create_transform(icc_profile.get(), srgb.get(), 0);
}

cms_profile_ptr image_freeimage::profile_from_exif(const exif_tag_map& tags) {
    const auto colour_space = tags.find("ColorSpace");
    if (colour_space == tags.end()) {
        std::cout << "EXIF profile detection failed or not available. Assuming sRGB" << std::endl;
        return cms_profile_ptr(cmsCreate_sRGBProfile());
    }
    if (colour_space->second == "Uncalibrated") {
        const auto interop = tags.find("InteropIndex");
        if (interop != tags.end() && interop->second.left(3) == "R03") {
            std::cout << "AdobeRGB profile detected" << std::endl;
            cms_profile_ptr adobe(load_adobe_rgb_profile());
            if (!adobe) KV_ASSERT(false);
            return adobe;
        }
    } else if (colour_space->second == "sRGB") {
        std::cout << "sRGB profile detected" << std::endl;
        return cms_profile_ptr(cmsCreate_sRGBProfile());
    }
    std::cout << "Can't figure out color profile via EXIF! Assuming sRGB" << std::endl;
    return cms_profile_ptr(cmsCreate_sRGBProfile());
}

void image_freeimage::convert_to_fallback_profile() {
    std::cout << "Profile does NOT have a D50 illuminant. ";
    cms_profile_ptr fallback;
    switch (non_d50_profile_fallback) {
        case 1:
            fallback.reset(load_adobe_rgb_profile());
            std::cout << "Converting to AdobeRGB." << std::endl;
            break;
        case 0:
            fallback.reset(cmsCreate_sRGBProfile());
            std::cout << "Converting to sRGB." << std::endl;
            break;
        default:
            std::cerr << "Unknown fallback profile selected. Fallback to sRGB!!!" << std::endl;
            fallback.reset(cmsCreate_sRGBProfile());
            break;
    }
    if (!fallback) return;

    create_transform(icc_profile.get(), fallback.get(), 0);
    // Without a transform the pixels stay in their own profile, which the
    // image keeps.
    if (!icc_profile_transform) return;
    transform_rows(icc_profile_transform.get(), FreeImage_GetScanLine(bitmap, 0), int(FreeImage_GetWidth(bitmap)),
                   int(FreeImage_GetHeight(bitmap)), FreeImage_GetPitch(bitmap));
    destroy_transforms();
    close_profile();
    icc_profile = std::move(fallback);
    std::vector<unsigned char> bytes = serialise(icc_profile.get());
    FreeImage_DestroyICCProfile(bitmap);
    attach_profile_bytes(bitmap, bytes);
}

}  // namespace kv
