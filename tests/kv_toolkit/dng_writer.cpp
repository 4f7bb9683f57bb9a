/*
 * Builds small DNG files and an Exif-tagged JPEG as byte strings for tests. An ifd gathers tag
 * entries in a map sorted by tag and serialises them, placing values longer than four bytes after
 * its entry table. dng_file::header fills a raw IFD and, when there is a preview, a second IFD
 * chained to it, both pointing at a data offset that data_offset finds by measuring header(0).
 * bytes then appends the samples and the preview data after that header and can cut the result
 * short. memory_file wraps such bytes as a FreeImage memory stream.
 */
#include "dng_writer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace dng_test {

namespace {

enum tiff_type : uint16_t {
    t_byte = 1,
    t_ascii = 2,
    t_short = 3,
    t_long = 4,
    t_rational = 5,
    t_undefined = 7,
    t_srational = 10
};

// Little-endian, low byte first; only the low 16 bits of v are written.
void put16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char((v >> 8) & 0xff));
}
// Low half first, giving the four bytes in little-endian order.
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}
// Overwrites four bytes already present in out, little-endian; at + 4 must not exceed out.size().
void patch32(std::string& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + std::size_t(i)] = char((v >> (8 * i)) & 0xff);
}

// The entries of one little-endian IFD, kept sorted by tag as TIFF demands.
class ifd {
public:
    void shorts(uint16_t tag, std::initializer_list<uint32_t> values) {
        std::string d;
        for (uint32_t v : values) put16(d, v);
        add(tag, t_short, uint32_t(values.size()), d);
    }
    void longs(uint16_t tag, std::initializer_list<uint32_t> values) {
        std::string d;
        for (uint32_t v : values) put32(d, v);
        add(tag, t_long, uint32_t(values.size()), d);
    }
    // The count is the byte length, which fits the byte, ASCII and undefined types, whose elements
    // are one byte each.
    void bytes(uint16_t tag, tiff_type type, const std::string& d) { add(tag, type, uint32_t(d.size()), d); }
    // The terminating NUL is part of the value and of its count.
    void ascii(uint16_t tag, const std::string& text) { bytes(tag, t_ascii, text + '\0'); }
    // Rationals with a denominator of 10000.
    void rationals(uint16_t tag, bool is_signed, const std::vector<double>& values) {
        std::string d;
        for (double v : values) {
            // For example, 3.2404813 is stored as 32405/10000. Passing through int32_t keeps the
            // two's-complement bits of negative values for the signed type.
            put32(d, uint32_t(int32_t(std::lround(v * 10000))));
            put32(d, 10000);
        }
        add(tag, is_signed ? t_srational : t_rational, uint32_t(values.size()), d);
    }

    // Appends the IFD (at an even offset) with its outside values after it
    // and returns where the next-IFD link sits.
    std::size_t write(std::string& out) const {
        // TIFF wants IFDs at even offsets, so a pad byte goes in first when needed.
        if (out.size() % 2) out.push_back('\0');
        const std::size_t start = out.size();
        // Outside values start after the 2-byte entry count, 12 bytes per entry and the 4-byte
        // next-IFD link: three entries at offset 8 give 8 + 2 + 36 + 4 = 50.
        std::size_t outside = start + 2 + entries_.size() * 12 + 4;
        std::string tail;
        put16(out, uint32_t(entries_.size()));
        for (const auto& [tag, e] : entries_) {
            put16(out, tag);
            put16(out, e.type);
            put32(out, e.count);
            // Values of up to four bytes sit in the entry itself, left-justified and padded with
            // zeros.
            if (e.data.size() <= 4) {
                std::string inline_value = e.data;
                inline_value.resize(4, '\0');
                out += inline_value;
            } else {
                put32(out, uint32_t(outside + tail.size()));
                tail += e.data;
                // Each outside value is padded to an even length so the next one starts at an even
                // offset.
                if (tail.size() % 2) tail.push_back('\0');
            }
        }
        const std::size_t link = out.size();
        // A zero link ends the chain; header patches it through the returned position when a
        // preview IFD follows.
        put32(out, 0);
        out += tail;
        return link;
    }

private:
    struct entry {
        uint16_t type;
        uint32_t count;
        std::string data;
    };
    void add(uint16_t tag, uint16_t type, uint32_t count, const std::string& d) {
        // A repeated tag replaces the earlier entry, and the map hands the entries to write in
        // ascending tag order.
        entries_[tag] = entry{type, count, d};
    }
    std::map<uint16_t, entry> entries_;
};

// XYZ (D65) to linear sRGB, the inverse of the sRGB primaries that LibRaw
// converts through: the camera's own space is then linear sRGB.
const std::vector<double> xyz_to_linear_srgb = {3.2404813, -1.5371516, -0.4985363, -0.9692549, 1.8759900,
                                                0.0415559, 0.0556466,  -0.2040413, 1.0573111};

}  // namespace

std::size_t dng_file::sample_count() const {
    // The product is formed in size_t, not in int, from the two int dimensions.
    return std::size_t(width) * std::size_t(height) * (linear_raw ? 3 : 1);
}

void dng_file::paint(const std::function<rgb(int x, int y)>& colour) {
    samples.clear();
    samples.reserve(sample_count());
    auto put = [&](double fraction) {
        // Fractions are clamped to 0..1 and scaled to the white level: 0.5 with 16383 gives
        // lround(8191.5) = 8192.
        samples.push_back(uint16_t(std::lround(std::clamp(fraction, 0.0, 1.0) * white_level)));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const rgb c = colour(x, y);
            if (linear_raw) {
                put(c.r);
                put(c.g);
                put(c.b);
                continue;
            }
            // The 2 x 2 repeat is indexed by row and column parity: pixel (3, 2) takes
            // cfa_pattern[1], green in the default pattern. Any filter value other than 0 or 1
            // takes blue.
            const int filter = cfa_pattern[std::size_t((y % 2) * 2 + x % 2)];
            put(filter == 0 ? c.r : filter == 1 ? c.g : c.b);
        }
    }
}

// The IFDs come first and the pixel data after them, as in camera files, so
// that a file cut short still opens and runs out of data.
std::string dng_file::header(std::size_t data_offset) const {
    // Two bytes per 16-bit sample; the preview data follows right after the raw samples.
    const std::size_t raw_size = sample_count() * 2;
    const std::size_t preview_offset = data_offset + raw_size;
    // "II" marks little-endian byte order, the '*' and NUL form the TIFF magic 42, and the first
    // IFD starts at offset 8, right after these eight bytes.
    std::string out = "II*";
    out.push_back('\0');
    put32(out, 8);

    ifd raw;
    raw.longs(254, {0});  // the main image
    raw.longs(256, {uint32_t(width)});
    raw.longs(257, {uint32_t(height)});
    if (linear_raw)
        raw.shorts(258, {16, 16, 16});
    else
        raw.shorts(258, {16});
    raw.shorts(259, {1});
    raw.shorts(262, {linear_raw ? 34892u : 32803u});  // linear raw or colour filter array
    raw.ascii(271, "Huvola Test");
    raw.ascii(272, "Synthetic DNG");
    // A single strip holds the whole image: it starts at data_offset, its rows per strip (278) are
    // the full height, and its byte count (279) is raw_size.
    raw.longs(273, {uint32_t(data_offset)});
    if (orientation) raw.shorts(274, {orientation});
    raw.shorts(277, {linear_raw ? 3u : 1u});
    raw.longs(278, {uint32_t(height)});
    raw.longs(279, {uint32_t(raw_size)});
    raw.shorts(284, {1});
    if (!linear_raw) {
        raw.shorts(33421, {2, 2});
        raw.bytes(33422, t_byte, std::string(cfa_pattern.begin(), cfa_pattern.end()));
    }
    if (!icc_profile.empty()) raw.bytes(34675, t_undefined, icc_profile);
    raw.bytes(50706, t_byte, std::string("\x01\x04\x00\x00", 4));
    raw.bytes(50707, t_byte, std::string("\x01\x01\x00\x00", 4));
    raw.ascii(50708, "Huvola Test Synthetic DNG");
    if (!linear_raw) {
        raw.bytes(50710, t_byte, std::string("\x00\x01\x02", 3));
        raw.shorts(50711, {1});
    }
    raw.longs(50717, {white_level});
    raw.rationals(50721, true, xyz_to_linear_srgb);
    raw.rationals(50728, false, {as_shot_neutral[0], as_shot_neutral[1], as_shot_neutral[2]});
    raw.shorts(50778, {21});  // D65
    // link is where the raw IFD's next-IFD offset sits, kept for chaining the preview IFD.
    const std::size_t link = raw.write(out);

    if (preview.kind != preview::none) {
        ifd thumb;
        thumb.longs(254, {1});  // a reduced-resolution copy
        thumb.longs(256, {uint32_t(preview.width)});
        thumb.longs(257, {uint32_t(preview.height)});
        const bool grey = preview.kind == preview::grey8;
        if (grey)
            thumb.shorts(258, {8});
        else
            thumb.shorts(258, {8, 8, 8});
        // Compression 7 marks JPEG data and 1 marks none; the photometric value is 6 for JPEG, 1
        // for grey and 2 for RGB.
        thumb.shorts(259, {preview.kind == preview::jpeg ? 7u : 1u});
        thumb.shorts(262, {preview.kind == preview::jpeg ? 6u : grey ? 1u : 2u});
        thumb.longs(273, {uint32_t(preview_offset)});
        thumb.shorts(277, {grey ? 1u : 3u});
        thumb.longs(278, {uint32_t(preview.height)});
        thumb.longs(279, {uint32_t(preview.bytes.size())});
        thumb.shorts(284, {1});
        if (out.size() % 2) out.push_back('\0');
        // The padding comes before the patch, so the offset written into the link is the even one
        // at which thumb.write starts.
        patch32(out, link, uint32_t(out.size()));
        thumb.write(out);
    }
    // A final pad keeps the data offset, and so the samples, at an even position.
    if (out.size() % 2) out.push_back('\0');
    return out;
}

// Offsets do not change the header's length: measure it, then write it.
std::size_t dng_file::data_offset() const {
    // Every offset is written as a fixed four-byte LONG whatever its value, so header(0) is
    // exactly as long as the real header; bytes therefore builds the header twice.
    return header(0).size();
}

std::string dng_file::bytes(std::size_t at_most) const {
    std::string out = header(data_offset());
    const std::size_t count = sample_count();
    // Writing stops once out reaches at_most, so a short cut never builds all the sample data;
    // samples missing from the vector are written as 0.
    for (std::size_t i = 0; i < count && out.size() < at_most; ++i) put16(out, i < samples.size() ? samples[i] : 0);
    // The preview is appended whole and is trimmed only together with the rest.
    out += preview.bytes;
    if (out.size() > at_most) out.resize(at_most);
    return out;
}

std::string jpeg_with_artist(int width, int height, std::array<uint8_t, 3> colour, const std::string& artist) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(colour[0], colour[1], colour[2]));
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        // Encodes at quality 95 through Qt's JPEG writer; a failed encode throws.
        if (!image.save(&buffer, "JPEG", 95)) throw std::runtime_error("cannot encode a JPEG");
    }

    std::string tiff = "II*";
    tiff.push_back('\0');
    put32(tiff, 8);
    ifd exif;
    // 315 is the TIFF Artist tag; this TIFF holds just that one IFD with no chained IFD.
    exif.ascii(315, artist);
    exif.write(tiff);

    // The Exif payload is the "Exif" identifier and two NULs, followed by the TIFF data.
    std::string segment = std::string("Exif\0\0", 6) + tiff;
    std::string app1 = "\xff\xe1";
    // The segment length is big-endian and counts its own two bytes, hence size + 2; the high byte
    // is masked, so the payload must stay below 65534 bytes.
    app1.push_back(char(((segment.size() + 2) >> 8) & 0xff));
    app1.push_back(char((segment.size() + 2) & 0xff));
    app1 += segment;

    std::string jpeg(encoded.constData(), std::size_t(encoded.size()));
    // Right after the start-of-image marker, as cameras write it.
    jpeg.insert(2, app1);
    return jpeg;
}

// FreeImage_OpenMemory takes a non-const pointer, hence the const_cast; the stream reads the
// string's own buffer, which must stay alive and unchanged.
memory_file::memory_file(const std::string& bytes)
    : handle_(FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())), DWORD(bytes.size()))) {}

memory_file::~memory_file() {
    // Only the stream is closed; the bytes still belong to the caller.
    FreeImage_CloseMemory(static_cast<FIMEMORY*>(handle_));
}

}  // namespace dng_test
