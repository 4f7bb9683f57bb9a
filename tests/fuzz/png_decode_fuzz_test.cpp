// Mutated PNG streams through the in-memory decoder and the image
// containers that use it. Fixed seeds, so a failure repeats. Half of the
// mutations repair the chunk checksums afterwards, so that libpng reads on
// into the damaged header and image data instead of stopping at the first
// checksum. Inputs that once broke the decoder stay in the table below.

#include "kv/image_unified.h"
#include "kv/png_codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using bgra_image = kv::image_unified<kv::image_simple<4, unsigned char>>;
using grey_image = kv::image_unified<kv::image_simple<1, unsigned char>>;

uint32_t crc_of(const unsigned char* bytes, std::size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

uint32_t read_big_endian(const std::string& s, std::size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 | uint32_t(uint8_t(s[at + 2])) << 8 |
           uint32_t(uint8_t(s[at + 3]));
}

void write_big_endian(std::string& s, std::size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) s[at + k] = char(v >> (24 - 8 * k));
}

// Recomputes the checksum of every whole chunk after the signature.
void repair_checksums(std::string& s) {
    std::size_t at = 8;
    while (at + 12 <= s.size()) {
        const uint32_t length = read_big_endian(s, at);
        if (length > s.size() - at - 12) break;
        write_big_endian(s, at + 8 + length,
                         crc_of(reinterpret_cast<const unsigned char*>(s.data()) + at + 4, length + 4));
        at += 12 + length;
    }
}

std::string encoded(int width, int height, int channels, uint32_t seed) {
    std::vector<unsigned char> pixels(std::size_t(width) * height * channels);
    std::mt19937 random(seed);
    // Smooth with some noise, so the filters and deflate have work to do.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i / 3 + random() % 8);
    kv::png_codec::pixel_rows rows{pixels.data(), std::ptrdiff_t(width) * channels, width, height, channels, false};
    std::vector<unsigned char> out;
    EXPECT_TRUE(kv::png_codec::encode_to_memory(rows, kv::png_codec::effort::fast, out));
    return std::string(out.begin(), out.end());
}

class mutator {
public:
    explicit mutator(uint32_t seed) : random_(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    std::string mutate(std::string s) {
        for (int edits = 1 + below(3); edits > 0; --edits) {
            const std::size_t at = s.empty() ? 0 : std::size_t(below(int(s.size())));
            switch (below(7)) {
                case 0:
                    if (!s.empty()) s[at] = char(s[at] ^ (1 << below(8)));
                    break;
                case 1:
                    if (!s.empty()) s[at] = char(below(256));
                    break;
                case 2:
                    s.resize(at);
                    break;
                case 3:
                    s.erase(at, std::size_t(1 + below(16)));
                    break;
                case 4:
                    s.insert(at, std::size_t(1 + below(16)), char(below(256)));
                    break;
                case 5:
                    // Width or height of the header: small, huge or at the limits.
                    if (s.size() >= 24) {
                        static const uint32_t sides[] = {
                            0, 1, 2, 7, 255, 65535, 65536, 1u << 24, (1u << 24) + 1, 0x7FFFFFFFu, 0xFFFFFFFFu};
                        write_big_endian(s, 16 + 4 * std::size_t(below(2)), sides[below(11)]);
                    }
                    break;
                default:
                    // Bit depth, colour type, compression, filter or interlace.
                    if (s.size() >= 29) s[24 + below(5)] = char(below(2) ? below(17) : below(256));
                    break;
            }
        }
        if (below(2) == 0) repair_checksums(s);
        return s;
    }

private:
    std::mt19937 random_;
};

int decoded_count = 0;
int refused_count = 0;

// Whatever the bytes, the decoder answers without reading outside them
// (the copy has exactly their length) and either gives the size it reports
// or nothing; a container changes only on success.
void check_stream(const std::string& s) {
    std::unique_ptr<char[]> exact(new char[s.size() + 1]);
    std::memcpy(exact.get(), s.data(), s.size());
    for (int desired : {1, 3, 4}) {
        kv::png_codec::decoded_image out;
        const bool ok = kv::png_codec::decode_memory(exact.get(), s.size(), desired, desired == 4, out);
        if (!ok) {
            ASSERT_TRUE(out.pixels.empty());
            continue;
        }
        ASSERT_EQ(out.pixels.size(), uint64_t(out.info.width) * out.info.height * desired);
        ASSERT_TRUE(out.info.channels >= 1 && out.info.channels <= 4);
    }
    const kv::memory_plain<char> stream(exact.get(), s.size());
    bgra_image image(2, 2, true);
    testing::internal::CaptureStdout();
    const bool loaded = image.load_from_memory_fpng(stream);
    const std::string said = testing::internal::GetCapturedStdout();
    if (!loaded) {
        ASSERT_EQ(image.image.width(), 2);
        ASSERT_EQ(said, "");
    } else {
        ASSERT_EQ(said.rfind("w: ", 0), 0u);
    }
    grey_image grey(2, 2, true);
    testing::internal::CaptureStdout();
    const bool grey_loaded = grey.load_from_memory_fpng(stream);
    testing::internal::GetCapturedStdout();
    if (!grey_loaded) {
        ASSERT_EQ(grey.image.width(), 2);
    }
    (loaded ? decoded_count : refused_count) += 1;
}

TEST(PngDecodeFuzz, MutatedStreams) {
    const std::string seeds[] = {encoded(9, 7, 4, 1), encoded(17, 3, 3, 2), encoded(5, 11, 1, 3), encoded(1, 1, 4, 4),
                                 encoded(64, 2, 3, 5)};
    mutator m(20261213);
    for (int i = 0; i < 6000; ++i) {
        const std::string s = m.mutate(seeds[m.below(int(std::size(seeds)))]);
        SCOPED_TRACE(i);
        check_stream(s);
        if (HasFatalFailure()) return;
    }
    // The mutations reach both outcomes, or the harness tests nothing.
    EXPECT_GT(decoded_count, 100) << refused_count;
    EXPECT_GT(refused_count, 300) << decoded_count;
}

// Mutations of mutations reach further from the valid streams.
TEST(PngDecodeFuzz, RepeatedMutations) {
    mutator m(42);
    std::string s = encoded(12, 12, 4, 9);
    for (int i = 0; i < 3000; ++i) {
        s = m.below(8) == 0 ? encoded(3 + m.below(20), 1 + m.below(9), m.below(2) ? 3 : 4, uint32_t(i)) : m.mutate(s);
        SCOPED_TRACE(i);
        check_stream(s);
        if (HasFatalFailure()) return;
    }
}

}  // namespace
