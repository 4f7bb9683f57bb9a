// Mutated kvlut files through the reader. Fixed seeds, so a failure
// repeats. Whatever a file holds, the record afterwards is either exactly
// what it was, with one line on standard error, or a whole LUT.

#include "kv/lut_rgba_variable.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

// A 3 x 2 ARGB image in one colour, saved as PNG in memory and returned as base64 text, which is
// what the values_full seed carries.
std::string small_png_base64() {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(0x80FF4020u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

// A JSON array of count cells of four numbers each, every one random() % 1000 / 999.0, so in 0 to
// 1; 500 gives 500 / 999, which std::to_string prints as "0.500501", and substr keeps at most
// eight characters.
std::string cells(int count, std::mt19937& random) {
    std::string text = "[";
    for (int i = 0; i < count; ++i) {
        text += i ? ", [" : "[";
        for (int c = 0; c < 4; ++c) text += (c ? ", " : "") + std::to_string(random() % 1000 / 999.0).substr(0, 8);
        text += "]";
    }
    return text + "]";
}

// The caller picks kind with random() % 4: an edge of 2 with 2^3 = 8 cells, an edge of 3 with 27
// cells, cells with no edge_length, or an edge of 256 given by a PNG in values_full.
std::string seed_file(int kind, std::mt19937& random) {
    const std::string head =
        "{\n    \"name\": \"n\",\n    \"uuid\": \"{0c6a0b7e-5f0e-4e53-9d7c-3f9a2b1c4d5e}\",\n"
        "    \"title\": \"t\",\n    \"program_name\": \"p\",\n    \"author_name\": \"a\",\n";
    switch (kind) {
        case 0:
            return head + "    \"edge_length\": 2,\n    \"values\": " + cells(8, random) + "\n}";
        case 1:
            return head + "    \"edge_length\": 3,\n    \"values\": " + cells(27, random) + "\n}";
        case 2:
            return head + "    \"values\": " + cells(8, random) + "\n}";
        default:
            return head + "    \"edge_length\": 256,\n    \"values_full\": \"" + small_png_base64() + "\"\n}";
    }
}

// One to four edits: insert a token, erase up to 12 characters, overwrite a byte, cut the text
// off, or copy a piece back into it.
std::string mutate(std::string text, std::mt19937& random) {
    static const char* const tokens[] = {"{",
                                         "}",
                                         "[",
                                         "]",
                                         "\"",
                                         ",",
                                         ":",
                                         "1",
                                         "2",
                                         "256",
                                         "-1",
                                         "0.5",
                                         "1e9",
                                         "\"values\": ",
                                         "\"edge_length\": ",
                                         "\"values_full\": \"",
                                         "[1, 2, 3, 4]",
                                         "=",
                                         "/",
                                         "+",
                                         "null",
                                         "true"};
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int edits = 1 + below(4); edits > 0; --edits) {
        // The position is below the text's size, so the erase and the overwrite stay in range;
        // empty text gives 0, and the overwrite then does nothing.
        const std::size_t at = text.empty() ? 0 : std::size_t(below(int(text.size())));
        switch (below(5)) {
            case 0:
                text.insert(at, tokens[below(int(std::size(tokens)))]);
                break;
            case 1:
                text.erase(at, std::size_t(1 + below(12)));
                break;
            case 2:
                if (!text.empty()) text[at] = char(below(256));
                break;
            case 3:
                text.resize(at);
                break;
            default:
                // The piece starts at half the position and is up to 60 characters long; substr
                // shortens it where the text ends first.
                text.insert(at, text.substr(at / 2, std::size_t(below(60))));
                break;
        }
    }
    return text;
}

// A known record, with red equal to the index, so a refused load can be told from one that changed
// something.
kv::lut_rgba_variable before() {
    kv::lut_rgba_variable lut;
    lut.edge = 2;
    for (int i = 0; i < 8; ++i) lut.values.push_back({float(i), 0.5f, 0.25f, 1.0f});
    lut.title = "before";
    return lut;
}

TEST(KvlutFuzz, MutatedFiles) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("fuzz.kvlut").toStdString();
    std::mt19937 random(1213);
    int loaded = 0, refused = 0;
    for (int i = 0; i < 2500; ++i) {
        const std::string text = mutate(seed_file(int(random() % 4), random), random);
        SCOPED_TRACE(text);
        // The file is truncated, so no bytes of a longer earlier text are left behind.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        kv::lut_rgba_variable lut = before();
        testing::internal::CaptureStderr();
        lut.load_kvlut(QString::fromStdString(path));
        const std::string said = testing::internal::GetCapturedStderr();
        const kv::lut_rgba_variable unchanged = before();
        // Our one line; Qt's PNG reader may add libpng's own warnings about
        // a damaged image.
        int errors = 0;
        // Each captured line must be either the loader's error line or a libpng warning.
        for (std::size_t at = 0; at < said.size(); at = said.find('\n', at) + 1) {
            if (said.compare(at, 29, "ERROR while loading kvlut LUT") == 0)
                ++errors;
            else
                ASSERT_EQ(said.compare(at, 7, "libpng "), 0) << said;
            // Without this break, npos + 1 wraps to 0 on a last line with no line end, and the
            // loop would start over forever.
            if (said.find('\n', at) == std::string::npos) break;
        }
        // A refusal leaves the record as it was and prints exactly one error line.
        if (lut.title == "before" && lut.edge == 2 && lut.values == unchanged.values && errors > 0) {
            ASSERT_EQ(errors, 1) << said;
            ++refused;
            continue;
        }
        // Anything else counts as a load, and it must be a whole LUT: no error, an edge from 2 to
        // 256, and edge cubed values, so 27 for an edge of 3.
        ASSERT_EQ(errors, 0) << said;
        ASSERT_GE(lut.edge, 2u);
        ASSERT_LE(lut.edge, 256u);
        ASSERT_EQ(lut.values.size(), uint64_t(lut.edge) * lut.edge * lut.edge);
        ASSERT_EQ(lut.full_count, 0u);
        ++loaded;
    }
    // Both outcomes must happen often enough that the mutations neither break every file nor leave
    // every file intact.
    EXPECT_GT(loaded, 50) << refused;
    EXPECT_GT(refused, 100) << loaded;
}

}  // namespace
