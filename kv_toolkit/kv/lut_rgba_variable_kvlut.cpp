// kvlut files: the toolkit's own LUT format, a JSON object that carries the
// nodes as numbers or, for edge 256, the complete 2^24-entry table as a
// Base64 PNG. Written atomically; read only when the whole file is usable.
#include "kv/lut_rgba_variable.h"

#include "kv/atomic_file.h"
#include "kv/diagnostics.h"
#include "kv/json.h"
#include "kv/png_codec.h"
#include "kv/qstring_ostream.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QUuid>

#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <utility>

namespace kv {

namespace {

constexpr uint64_t full_table_count = uint64_t(1) << 24;
// The full table as an image: entry i is pixel (i mod 4096, i div 4096).
constexpr int full_side = 4096;
constexpr int full_row_bytes = full_side * 4;
constexpr std::size_t full_block_bytes = std::size_t(full_table_count) * 4 + 32;

constexpr int64_t smallest_edge = 2;
constexpr int64_t largest_edge = 256;

bool edge_in_range(int64_t edge) {
    return edge >= smallest_edge && edge <= largest_edge;
}

bool has_full_table(const lut_rgba_variable& lut) {
    return lut.edge == largest_edge && lut.full_count == full_table_count && lut.full_values;
}

// The full table through Qt's PNG writer, as Base64; empty when Qt cannot
// encode it.
QByteArray full_table_base64(const lut_rgba_variable& lut) {
    const QImage view(reinterpret_cast<const uchar*>(lut.full_values), full_side, full_side, full_row_bytes,
                      QImage::Format_ARGB32);
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !view.save(&buffer, "PNG")) return {};
    return png.toBase64();
}

// A cell in the order the reader expects and the full table's image has:
// red, green, blue, alpha.
json::value cell_of(const bgra<float>& node) {
    json::value cell(json::type::array);
    cell.elements.reserve(4);
    json::append_values(cell, double(node.r), double(node.g), double(node.b), double(node.a));
    return cell;
}

// --- Reading ----------------------------------------------------------------

// What a usable file gives; the record takes it over as a whole.
struct loaded_lut {
    std::string title;
    uint32_t edge = 0;
    std::vector<bgra<float>> values;
    std::unique_ptr<unsigned char, lut_rgba_variable::c_allocator_release> full_block;
    uint32_t* full_values = nullptr;
};

// Why a file is not usable; nothing in the record changes then.
struct unusable {
    std::string reason;
};

bool is_number(const json::value& v) {
    return v.tag == json::type::floating || v.tag == json::type::integer;
}

float number_of(const json::value& v) {
    return v.tag == json::type::floating ? float(v.floating) : float(v.integer);
}

// The full table from the Base64 text of a PNG that Qt decodes to a
// 4096 x 4096 ARGB32 image; the size is read from the header before any
// pixel is decoded.
void read_full_table(const std::string& text, loaded_lut& lut) {
    const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(text), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw unusable{"\"values_full\" is no Base64 text"};
    QByteArray bytes = decoded.decoded;
    // The header through the toolkit's own reader: silent, and it refuses a
    // header that claims more pixels than the bytes can hold.
    png_codec::stream_info header;
    if (!png_codec::read_stream_info(bytes.constData(), uint64_t(bytes.size()), header))
        throw unusable{"\"values_full\" is no PNG image"};
    if (header.width != full_side || header.height != full_side)
        throw unusable{"\"values_full\" is not a 4096 x 4096 image"};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull()) throw unusable{"\"values_full\" cannot be decoded"};
    if (image.size() != QSize(full_side, full_side) || image.format() != QImage::Format_ARGB32)
        throw unusable{"\"values_full\" is no 4096 x 4096 ARGB image"};

    auto* block = static_cast<unsigned char*>(std::malloc(full_block_bytes));
    if (!block) throw std::bad_alloc();
    lut.full_block.reset(block);
    lut.full_values = reinterpret_cast<uint32_t*>(block + (16 - reinterpret_cast<uintptr_t>(block) % 16) % 16);
    for (int y = 0; y < full_side; ++y)
        std::memcpy(lut.full_values + std::size_t(y) * full_side, image.constScanLine(y), full_row_bytes);
}

// The nodes of every "values" member, in order; every cell must be four
// numbers, and together they must be edge^3.
void read_cells(const json::value& object, loaded_lut& lut) {
    const uint64_t expected = uint64_t(lut.edge) * lut.edge * lut.edge;
    uint64_t found = 0;
    for (const json::member& m : object.members) {
        if (m.key != "values" || m.value.tag != json::type::array) continue;
        for (const json::value& cell : m.value.elements) {
            if (cell.tag != json::type::array || cell.elements.size() != 4 || !is_number(cell.elements[0]) ||
                !is_number(cell.elements[1]) || !is_number(cell.elements[2]) || !is_number(cell.elements[3]))
                throw unusable{"cell " + std::to_string(found) + " is not four numbers"};
            ++found;
        }
    }
    if (found != expected)
        throw unusable{std::to_string(found) + " cells where edge length " + std::to_string(lut.edge) + " needs " +
                       std::to_string(expected)};
    lut.values.reserve(std::size_t(expected));
    for (const json::member& m : object.members) {
        if (m.key != "values" || m.value.tag != json::type::array) continue;
        for (const json::value& cell : m.value.elements) {
            bgra<float> node;
            node.r = number_of(cell.elements[0]);
            node.g = number_of(cell.elements[1]);
            node.b = number_of(cell.elements[2]);
            node.a = number_of(cell.elements[3]);
            lut.values.push_back(node);
        }
    }
}

loaded_lut read_file(const QString& path, uint32_t current_edge) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw unusable{"the file cannot be opened"};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) throw unusable{"the file cannot be read"};
    const json::value object = json::interpret(bytes.toStdString());
    if (object.tag != json::type::object) throw unusable{"the text is no JSON object"};

    loaded_lut lut;
    std::optional<int64_t> edge;
    const json::value* full_table = nullptr;
    for (const json::member& m : object.members) {
        if (m.key == "title") {
            lut.title = m.value.tag == json::type::string ? m.value.string : std::string();
        } else if (m.key == "edge_length") {
            if (m.value.tag != json::type::integer) throw unusable{"\"edge_length\" is no integer"};
            edge = m.value.integer;
        } else if (m.key == "values_full" && m.value.tag == json::type::string) {
            full_table = &m.value;
        }
    }
    const int64_t edge_length = edge ? *edge : int64_t(current_edge);
    if (!edge_in_range(edge_length))
        throw unusable{"edge length " + std::to_string(edge_length) + " is outside 2..256"};
    lut.edge = uint32_t(edge_length);

    // Every full table the file holds must be usable; the last one counts.
    // Without one, an edge-256 LUT is read from its cells like any other.
    if (lut.edge == largest_edge && full_table) {
        for (const json::member& m : object.members)
            if (m.key == "values_full" && m.value.tag == json::type::string) read_full_table(m.value.string, lut);
    } else {
        read_cells(object, lut);
    }
    return lut;
}

}  // namespace

bool lut_rgba_variable::save_as_kvlut(const QString& path, const QString& name, const QString& program_name,
                                      const QString& author_name) const {
    const bool full = has_full_table(*this);
    if (!edge_in_range(edge)) return false;
    if (!full && values.size() != uint64_t(edge) * edge * edge) return false;

    scoped_timer timer("save_as_kvlut");
    json::value object(json::type::object);
    json::make_object(object, "name", name.toStdString(), "uuid",
                      QUuid::createUuid().toString(QUuid::WithBraces).toStdString(), "title", title, "program_name",
                      program_name.toStdString(), "author_name", author_name.toStdString(), "edge_length",
                      int64_t(edge));
    if (full) {
        const QByteArray base64 = full_table_base64(*this);
        if (base64.isEmpty()) return false;
        timer.add_step("values_full create PNG");
        object.add_member("values_full", json::value(base64.toStdString()));
    } else {
        json::value cells(json::type::array);
        cells.elements.reserve(values.size());
        for (const bgra<float>& node : values) cells.elements.push_back(cell_of(node));
        object.add_member("values", std::move(cells));
        timer.add_step("values");
    }
    const std::string text = object.to_json(true, 0, "%f");
    timer.add_step("print JSON");
    return write_file_atomically(path, QByteArray::fromStdString(text));
}

void lut_rgba_variable::load_kvlut(QString path) {
    loaded_lut lut;
    try {
        lut = read_file(path, edge);
    } catch (const unusable& failure) {
        std::cerr << "ERROR while loading kvlut LUT " << path << ": " << failure.reason << "." << std::endl;
        return;
    }
    title = std::move(lut.title);
    edge = lut.edge;
    values = std::move(lut.values);
    // The file describes the whole LUT: a full table from an earlier file
    // would otherwise be written in place of the nodes just read.
    full_block = std::move(lut.full_block);
    full_values = lut.full_values;
    full_count = full_values ? full_table_count : 0;
}

}  // namespace kv
