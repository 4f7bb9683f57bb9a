#include "fuzz_target.h"

#include "kv/icc_profile.h"
#include "kv/png_codec.h"

#include <lcms2.h>

#include <cstdlib>
#include <vector>

namespace {

uint32_t crc_of(const uint8_t* bytes, std::size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

uint32_t big_endian_at(const std::vector<uint8_t>& s, std::size_t at) {
    return uint32_t(s[at]) << 24 | uint32_t(s[at + 1]) << 16 | uint32_t(s[at + 2]) << 8 | uint32_t(s[at + 3]);
}

// Mutations almost never keep a chunk's checksum right, and libpng stops at
// the first wrong one: every whole chunk gets its checksum recomputed, so
// the search reaches the header, palette, profile and image data readers.
// A kept input is replayed through the same repair; the png_iccp target
// keeps the checksums as they came.
void repair_checksums(std::vector<uint8_t>& s) {
    std::size_t at = 8;
    while (at + 12 <= s.size()) {
        const uint32_t length = big_endian_at(s, at);
        if (length > s.size() - at - 12) break;
        const uint32_t crc = crc_of(s.data() + at + 4, length + 4);
        for (int k = 0; k < 4; ++k) s[at + 8 + length + k] = uint8_t(crc >> (24 - 8 * k));
        at += 12 + length;
    }
}

}  // namespace

// PNG bytes as a file brings them: the header, the pixels in each form the
// toolkit asks for, and the iCCP profile that the load attaches and opens.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> stream(data, data + size);
    repair_checksums(stream);

    kv::png_codec::stream_info info;
    const bool readable = kv::png_codec::read_stream_info(stream.data(), stream.size(), info);
    for (const int channels : {4, 3, 1}) {
        kv::png_codec::decoded_image image;
        const bool decoded = kv::png_codec::decode_memory(stream.data(), stream.size(), channels, channels == 4, image);
        if (decoded && (!readable || image.info.width != info.width || image.info.height != info.height ||
                        image.pixels.size() != std::size_t(info.width) * info.height * channels))
            std::abort();
        if (!decoded && !image.pixels.empty()) std::abort();
    }

    const std::vector<unsigned char> profile = kv::png_codec::embedded_icc_profile(stream.data(), stream.size());
    if (!profile.empty())
        if (cmsHPROFILE opened = cmsOpenProfileFromMem(profile.data(), cmsUInt32Number(profile.size()))) {
            (void)kv::get_profile_info(opened, cmsInfoDescription);
            cmsCloseProfile(opened);
        }
    return 0;
}
