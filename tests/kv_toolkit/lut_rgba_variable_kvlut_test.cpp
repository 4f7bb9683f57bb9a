// kvlut files: what the writer puts in them, what the reader accepts, and
// that a file it cannot use leaves the record alone.

#include "kv/lut_rgba_variable.h"

#include "test_support.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using kv::bgra;

bgra<float> node(float r, float g, float b, float a) {
    bgra<float> n;
    n.r = r, n.g = g, n.b = b, n.a = a;
    return n;
}

// An identity LUT of the edge with channels 0..1.
kv::lut_rgba_variable identity(uint32_t edge) {
    kv::lut_rgba_variable lut;
    lut.edge = edge;
    // Dividing by edge − 1 rather than by edge puts the last index on exactly 1.0; with edge 17,
    // index 2 becomes 2/16 = 0.125, the third cell the writer test looks for.
    const float top = float(edge - 1);
    // Red in the outer loop and blue in the inner one makes red the slowest axis and blue the
    // fastest.
    for (uint32_t r = 0; r < edge; ++r)
        for (uint32_t g = 0; g < edge; ++g)
            for (uint32_t b = 0; b < edge; ++b) lut.values.push_back(node(r / top, g / top, b / top, 1.0f));
    return lut;
}

// Every channel of every node distinct, in six-decimal steps.
kv::lut_rgba_variable distinct(uint32_t edge) {
    // Every node and the title differ from anything the test files hold, so a load that changes
    // even one field breaks the comparison with a fresh copy; the fractions are eighths, exact in
    // float and in six decimals, and edge 3 gives 27 nodes from 0.125 up to 26.5.
    kv::lut_rgba_variable lut;
    lut.edge = edge;
    for (uint32_t i = 0; i < edge * edge * edge; ++i)
        lut.values.push_back(node(0.125f + i, 0.25f + i, 0.375f + i, 0.5f + i));
    lut.title = "distinct";
    return lut;
}

// 2^24 cells of four bytes are 2^26 bytes, and 32 bytes more leave room to move the start onto a
// 16-byte boundary.
void give_full_table(kv::lut_rgba_variable& lut) {
    lut.full_block.reset(static_cast<unsigned char*>(std::malloc((std::size_t(1) << 26) + 32)));
    lut.full_values =
        reinterpret_cast<uint32_t*>(lut.full_block.get() + 16 - reinterpret_cast<uintptr_t>(lut.full_block.get()) % 16);
    // One cell for each of the 256³ red, green and blue triples.
    lut.full_count = uint64_t(1) << 24;
    // An identity whose alpha varies too, down to 0 under a colour: the
    // table is no image, and no channel may be touched on its way.
    for (uint32_t i = 0; i < (1u << 24); ++i)
        lut.full_values[i] = ((i & 0xFFFFFFu) | ((i * 7u) & 0xFF000000u)) ^ (i << 21);
}

// Edge, nodes, title and cell count must agree, and when there is a table, its 4 × full_count
// bytes too; the table pointers are never compared, since each record has its own block.
bool same_record(const kv::lut_rgba_variable& a, const kv::lut_rgba_variable& b) {
    if (a.edge != b.edge || a.values != b.values || a.title != b.title || a.full_count != b.full_count) return false;
    // Without a table full_values is never read, so it need not point anywhere.
    if (a.full_count == 0) return true;
    return std::memcmp(a.full_values, b.full_values, std::size_t(a.full_count) * 4) == 0;
}

// Writes to name.kvlut in dir with fixed name, program and author texts that the tests search for,
// and returns the file's bytes; the writer's step report is captured to keep it out of the test
// log, and a refused write is marked as a failure without stopping the test.
std::string saved_text(const kv::lut_rgba_variable& lut, const test_support::temp_dir& dir, const QString& name = "a") {
    const QString path = dir.file(name + ".kvlut");
    bool ok = false;
    test_support::capture_stdout([&] { ok = lut.save_as_kvlut(path, "look", "Huvola", "someone"); });
    EXPECT_TRUE(ok);
    return test_support::read_file(path.toStdString());
}

TEST(Kvlut, WritesTheMembersInOrderAndCellsRedFirst) {
    test_support::temp_dir dir;
    kv::lut_rgba_variable lut = identity(17);
    lut.title = "plain";
    // Changing node 1 makes the second written cell one the identity cannot produce, so the
    // written cells must come from the record's nodes.
    lut.values[1] = node(0.25f, 0.5f, 0.75f, 1.0f);
    const std::string text = saved_text(lut, dir);
    // Each key must start after the previous one, the first after offset 0, which proves the
    // order; "edge_length": 17 directly followed by a comma shows the edge is written as an
    // integer, and the cells show six decimals with red first.
    std::size_t last = 0;
    for (const char* key : {"\"name\": \"look\"", "\"uuid\": \"{", "\"title\": \"plain\"",
                            "\"program_name\": \"Huvola\"", "\"author_name\": \"someone\"", "\"edge_length\": 17,",
                            "\"values\": [[0.000000, 0.000000, 0.000000, 1.000000], [0.250000, 0.500000, 0.750000, "
                            "1.000000], [0.000000, 0.000000, 0.125000, 1.000000]"}) {
        const std::size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << key << "\n" << text.substr(0, 400);
        EXPECT_GT(at, last) << key;
        last = at;
    }
    // Without a table the writer leaves out values_full entirely.
    EXPECT_EQ(text.find("values_full"), std::string::npos);

    // Reading the file into an empty record must rebuild the written one exactly, title and node
    // values included.
    kv::lut_rgba_variable back;
    test_support::capture_stderr([&] { back.load_kvlut(dir.file("a.kvlut")); });
    EXPECT_TRUE(same_record(back, lut));
}

TEST(Kvlut, EveryWriteHasANewUuid) {
    test_support::temp_dir dir;
    const kv::lut_rgba_variable lut = identity(2);
    // Lower-case hex in 8-4-4-4-12 groups inside braces: 36 characters plus the two braces make
    // the 38 captured.
    const QRegularExpression uuid("\"uuid\": \"(\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\})\"");
    std::set<std::string> seen;
    // Three writes of the same record to the same path; three entries in the set mean no two
    // writes shared a uuid.
    for (int i = 0; i < 3; ++i) {
        const std::string text = saved_text(lut, dir);
        const QRegularExpressionMatch match = uuid.match(QString::fromStdString(text));
        ASSERT_TRUE(match.hasMatch()) << text;
        EXPECT_EQ(match.capturedLength(1), 38);
        seen.insert(match.captured(1).toStdString());
    }
    EXPECT_EQ(seen.size(), 3u);
}

TEST(Kvlut, TheFullTableTravelsAsAPng) {
    test_support::temp_dir dir;
    kv::lut_rgba_variable lut = identity(2);
    // The eight nodes of identity(2) stay in the record although the edge says 256; the table
    // wins, and the file holds no values member at all.
    lut.edge = 256;
    lut.title = "full";
    give_full_table(lut);
    const std::string text = saved_text(lut, dir);
    EXPECT_NE(text.find("\"values_full\": \"iVBORw0KGgo"), std::string::npos);  // Base64 of the PNG signature
    // Searching with the closing quote keeps "values_full" from matching.
    EXPECT_EQ(text.find("\"values\""), std::string::npos);
    EXPECT_EQ(text.find('\n', text.find("values_full")), text.size() - 2);  // no line breaks in the Base64

    // Loading into a record with nodes, another title and no table shows that the load replaces
    // every field: nodes emptied, edge, title and a 16-byte aligned table of the same bytes, with
    // nothing printed to stderr.
    kv::lut_rgba_variable back = distinct(3);
    EXPECT_EQ(test_support::capture_stderr([&] { back.load_kvlut(dir.file("a.kvlut")); }), "");
    EXPECT_EQ(back.edge, 256u);
    EXPECT_EQ(back.title, "full");
    EXPECT_TRUE(back.values.empty());
    ASSERT_EQ(back.full_count, uint64_t(1) << 24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(back.full_values) % 16, 0u);
    EXPECT_EQ(std::memcmp(back.full_values, lut.full_values, std::size_t(1) << 26), 0);
}

// A kvlut text with the given members after the name.
std::string file_text(const std::string& members) {
    // Name and title come first and the caller's members after them, with no trailing comma; an
    // accepted load shows up as the title "after" replacing "distinct".
    return "{\n\"name\": \"n\",\n\"title\": \"after\",\n" + members + "\n}\n";
}

// count copies of one cell joined by ", " inside brackets; count 0 gives "[]".
std::string cells(int count, const std::string& cell = "[0.5, 0.25, 0.125, 1.0]") {
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + cell;
    return text + "]";
}

// ARGB32 keeps an alpha channel in the PNG while RGB32 has none, and 4096 × 4096 is 2^24 pixels,
// one per full-table cell.
std::string png_base64(int width, int height, QImage::Format format) {
    QImage image(width, height, format);
    image.fill(0x80402010u);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

TEST(Kvlut, TheReaderTakesWholeFilesOnly) {
    // Built once because two rows use it.
    const std::string full_ok = png_base64(4096, 4096, QImage::Format_ARGB32);
    struct row {
        const char* name;
        std::string text;
        uint32_t edge;  // 0: the record stays as it was
        // Node count after an accepted load; 0 for the full-table row, whose load empties the
        // nodes.
        std::size_t nodes;
    };
    // The rows pin the reader's rules: the edge counts only as a JSON integer, with 2 and 256
    // accepted and 1, 257 and 2^40 refused; without it the record's current edge sets the count;
    // each cell holds exactly four numbers, integers allowed; repeated values members join and
    // must total edge³ cells; a full table must be a 4096 × 4096 PNG with alpha, and a broken
    // second copy spoils a good first one.
    const row rows[] = {
        {"edge 2", file_text("\"edge_length\": 2,\n\"values\": " + cells(8)), 2, 8},
        {"edge as a float", file_text("\"edge_length\": 2.0,\n\"values\": " + cells(8)), 0, 0},
        {"edge as a string", file_text("\"edge_length\": \"2\",\n\"values\": " + cells(8)), 0, 0},
        {"edge 1", file_text("\"edge_length\": 1,\n\"values\": " + cells(1)), 0, 0},
        {"edge 257", file_text("\"edge_length\": 257,\n\"values\": " + cells(8)), 0, 0},
        {"edge 2^40", file_text("\"edge_length\": 1099511627776,\n\"values\": " + cells(8)), 0, 0},
        {"no edge: the current one", file_text("\"values\": " + cells(27)), 3, 27},
        {"no edge, too few for the current one", file_text("\"values\": " + cells(8)), 0, 0},
        {"cells of three", file_text("\"edge_length\": 2,\n\"values\": " + cells(8, "[0.5, 0.5, 0.5]")), 0, 0},
        {"cells of five", file_text("\"edge_length\": 2,\n\"values\": " + cells(8, "[0.5, 0.5, 0.5, 1.0, 1.0]")), 0, 0},
        {"a cell of text", file_text("\"edge_length\": 2,\n\"values\": " + cells(8, "[0.5, \"x\", 0.5, 1.0]")), 0, 0},
        {"integer cells", file_text("\"edge_length\": 2,\n\"values\": " + cells(8, "[1, 0, 0, 1]")), 2, 8},
        {"two values members",
         file_text("\"edge_length\": 2,\n\"values\": " + cells(3) + ",\n\"values\": " + cells(5, "[1, 0, 0, 1]")), 2,
         8},
        {"one node short", file_text("\"edge_length\": 2,\n\"values\": " + cells(7)), 0, 0},
        {"one node too many", file_text("\"edge_length\": 2,\n\"values\": " + cells(9)), 0, 0},
        {"a full table", file_text("\"edge_length\": 256,\n\"values_full\": \"" + full_ok + "\""), 256, 0},
        {"a 4095 x 4096 image",
         file_text("\"edge_length\": 256,\n\"values_full\": \"" + png_base64(4095, 4096, QImage::Format_ARGB32) + "\""),
         0, 0},
        {"an image without alpha",
         file_text("\"edge_length\": 256,\n\"values_full\": \"" + png_base64(4096, 4096, QImage::Format_RGB32) + "\""),
         0, 0},
        {"bytes that are no PNG", file_text("\"edge_length\": 256,\n\"values_full\": \"aGVsbG8gd29ybGQ=\""), 0, 0},
        {"broken Base64", file_text("\"edge_length\": 256,\n\"values_full\": \"iVBO@@Rw0K\""), 0, 0},
        {"a good and a broken full table",
         file_text("\"edge_length\": 256,\n\"values_full\": \"" + full_ok + "\",\n\"values_full\": \"aGVsbG8=\""), 0,
         0},
        {"no object", "[1, 2, 3]", 0, 0},
        {"no JSON", "\x89PNG\r\n", 0, 0},
    };
    test_support::temp_dir dir;
    // Every row reuses one path and starts from a fresh distinct(3), so nothing carries over
    // between rows.
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        const QString path = dir.file("case.kvlut");
        test_support::write_file(path.toStdString(), r.text);
        kv::lut_rgba_variable lut = distinct(3);
        const std::string said = test_support::capture_stderr([&] { lut.load_kvlut(path); });
        // A refused file must leave the record equal to distinct(3) and print exactly one line to
        // stderr, naming the file.
        if (r.edge == 0) {
            EXPECT_TRUE(same_record(lut, distinct(3)));
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_NE(said.find(path.toStdString()), std::string::npos) << said;
            continue;
        }
        // An accepted file prints nothing and takes the title "after"; only the full-table row is
        // accepted with edge 256, so only it may carry 2^24 cells.
        EXPECT_EQ(said, "");
        EXPECT_EQ(lut.edge, r.edge);
        EXPECT_EQ(lut.title, "after");
        ASSERT_EQ(lut.values.size(), r.nodes);
        EXPECT_EQ(lut.full_count, r.edge == 256 ? uint64_t(1) << 24 : 0u);
    }

    // Integers count as their value; cells keep their order across members.
    test_support::write_file(dir.std_file("mixed.kvlut"), file_text("\"edge_length\": 2,\n\"values\": " + cells(3) +
                                                                    ",\n\"values\": " + cells(5, "[1, 0, 0, 1]")));
    // A default record works because the file gives edge_length; index 2 is the last cell of the
    // first values member and index 3 the first of the second.
    kv::lut_rgba_variable lut;
    lut.load_kvlut(dir.file("mixed.kvlut"));
    ASSERT_EQ(lut.values.size(), 8u);
    EXPECT_EQ(lut.values[2], node(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(lut.values[3], node(1.0f, 0.0f, 0.0f, 1.0f));

    // A file that is not there.
    kv::lut_rgba_variable untouched = distinct(3);
    // Some message must appear, and the record keeps every field.
    EXPECT_NE(test_support::capture_stderr([&] { untouched.load_kvlut(dir.file("missing.kvlut")); }), "");
    EXPECT_TRUE(same_record(untouched, distinct(3)));
}

TEST(Kvlut, TheWriterRefusesWhatWouldNotReadBack) {
    test_support::temp_dir dir;
    const QString path = dir.file("kept.kvlut");
    // Whenever a write is refused, this file must keep its bytes, so a refused record never
    // replaces what is there.
    test_support::write_file(path.toStdString(), "what was there");

    // Three records the writer must refuse: 10 nodes where edge 17 needs 4913, edge 1, and edge
    // 257 with only 8 nodes.
    kv::lut_rgba_variable short_lut = identity(17);
    short_lut.values.resize(10);
    kv::lut_rgba_variable edge_one = identity(1);
    kv::lut_rgba_variable edge_257 = identity(2);
    edge_257.edge = 257;
    for (const kv::lut_rgba_variable* lut : {&short_lut, &edge_one, &edge_257}) {
        // Nothing reaches stdout either, not even the step report an accepted write prints.
        EXPECT_EQ(test_support::capture_stdout([&] { EXPECT_FALSE(lut->save_as_kvlut(path, "n", "p", "a")); }), "");
        EXPECT_EQ(test_support::read_file(path.toStdString()), "what was there");
    }

    const kv::lut_rgba_variable good = identity(2);
    test_support::capture_stdout([&] {
        // A missing parent folder and a path that is a folder both make the write fail, and the
        // folder is left in place.
        EXPECT_FALSE(good.save_as_kvlut(dir.file("missing/x.kvlut"), "n", "p", "a"));
        EXPECT_TRUE(QDir(dir.path()).mkdir("folder"));
        EXPECT_FALSE(good.save_as_kvlut(dir.file("folder"), "n", "p", "a"));
    });
    EXPECT_TRUE(QFileInfo(dir.file("folder")).isDir());
}

TEST(Kvlut, TextsStayUtf8) {
    test_support::temp_dir dir;
    kv::lut_rgba_variable lut = identity(2);
    // The title is raw UTF-8 bytes; name, program and author go in as QStrings decoded from UTF-8,
    // and the file name itself is not ASCII.
    lut.title = "Hauttöne \xe2\x9c\x93";
    const QString path = dir.file("ü.kvlut");
    test_support::capture_stdout([&] {
        ASSERT_TRUE(lut.save_as_kvlut(path, QString::fromUtf8("Grün"), QString::fromUtf8("Программа"),
                                      QString::fromUtf8("Zoë")));
    });
    const std::string text = test_support::read_file(path.toStdString());
    // Searching for the raw bytes shows the texts are written as UTF-8, not as escapes.
    for (const char* expected : {"\"name\": \"Grün\"", "\"title\": \"Hauttöne \xe2\x9c\x93\"",
                                 "\"program_name\": \"Программа\"", "\"author_name\": \"Zoë\""})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // The file must not start with a UTF-8 byte-order mark.
    EXPECT_NE(text.substr(0, 3), "\xef\xbb\xbf");

    kv::lut_rgba_variable back;
    // Reading back must give the same title bytes.
    back.load_kvlut(path);
    EXPECT_EQ(back.title, lut.title);
}

TEST(Kvlut, TheWriterReportsItsSteps) {
    test_support::temp_dir dir;
    const kv::lut_rgba_variable lut = identity(3);
    // Only the writer's name and the labels of its steps 0 and 1 are pinned; the save result is
    // not checked here.
    const std::string out =
        test_support::capture_stdout([&] { lut.save_as_kvlut(dir.file("t.kvlut"), "n", "p", "a"); });
    EXPECT_NE(out.find("save_as_kvlut"), std::string::npos) << out;
    EXPECT_NE(out.find("0 values"), std::string::npos) << out;
    EXPECT_NE(out.find("1 print JSON"), std::string::npos) << out;
}

}  // namespace
