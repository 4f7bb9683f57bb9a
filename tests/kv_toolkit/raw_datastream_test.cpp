#include "kv/raw_datastream.h"
#include "kv/raw_loader.h"

#include "dng_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// A stream over its own copy of the bytes, opened at the given position of
// the handle.
struct stream_over {
    stream_over(std::string data, long start)
        : bytes(std::move(data)), file(bytes), stream(io(start, file), file.handle()) {}
    static FreeImageIO* io(long start, const dng_test::memory_file& file) {
        FreeImage_SeekMemory(static_cast<FIMEMORY*>(file.handle()), start, SEEK_SET);
        return kv::raw_loader::memory_io();
    }
    std::string bytes;
    dng_test::memory_file file;
    kv::LibRaw_freeimage_datastream stream;
};

TEST(RawDatastream, SpansFromTheStartPositionToTheEnd) {
    stream_over s("0123456789", 4);
    EXPECT_TRUE(s.stream.valid());
    EXPECT_EQ(s.stream.size(), 6);
    EXPECT_EQ(s.stream.tell(), 4);
    EXPECT_FALSE(s.stream.eof());
    char buffer[8] = {};
    EXPECT_EQ(s.stream.read(buffer, 2, 4), 3);  // three whole items of two bytes
    EXPECT_STREQ(buffer, "456789");
    EXPECT_TRUE(s.stream.eof());
    // Positions are the handle's own.
    EXPECT_EQ(s.stream.seek(1, SEEK_SET), 0);
    EXPECT_EQ(s.stream.get_char(), '1');
    EXPECT_EQ(s.stream.seek(-1, SEEK_END), 0);
    EXPECT_EQ(s.stream.tell(), 9);
    EXPECT_EQ(s.stream.make_jas_stream(), nullptr);

    kv::LibRaw_freeimage_datastream without_handle(kv::raw_loader::memory_io(), nullptr);
    EXPECT_FALSE(without_handle.valid());
    kv::LibRaw_freeimage_datastream without_io(nullptr, s.file.handle());
    EXPECT_FALSE(without_io.valid());
}

TEST(RawDatastream, GetCharGivesBytesThenMinusOne) {
    stream_over s(std::string("\xff\x00", 2), 0);
    EXPECT_EQ(s.stream.get_char(), 255);
    EXPECT_EQ(s.stream.get_char(), 0);
    EXPECT_EQ(s.stream.get_char(), -1);
}

TEST(RawDatastream, GetsReadsOneLineAndAlwaysEndsTheText) {
    struct row {
        const char* input;
        int length;
        const char* text;  // null: gets answers null
        int next;          // the following byte, -1 at the end
    };
    const row rows[] = {
        {"ab\ncd", 10, "ab\n", 'c'},
        {"\nx", 10, "\n", 'x'},
        // A full buffer keeps its last byte for the end of the text.
        {"abcdef", 4, "abc", 'd'},
        {"ab\ncd", 3, "ab", '\n'},
        {"abc", 1, "", 'a'},
        // The stream ends before a line feed: null, the text still ended.
        {"abc", 10, nullptr, -1},
        {"", 10, nullptr, -1},
    };
    for (const row& r : rows) {
        stream_over s(r.input, 0);
        char buffer[16];
        std::memset(buffer, 'z', sizeof buffer);
        char* result = s.stream.gets(buffer, r.length);
        if (r.text) {
            EXPECT_EQ(result, buffer) << r.input << " " << r.length;
            EXPECT_STREQ(buffer, r.text) << r.input << " " << r.length;
        } else {
            EXPECT_EQ(result, nullptr) << r.input << " " << r.length;
            EXPECT_EQ(std::strlen(buffer), std::strlen(r.input)) << r.input;
        }
        // Nothing beyond the given length is touched.
        EXPECT_EQ(buffer[r.length], 'z') << r.input << " " << r.length;
        EXPECT_EQ(s.stream.get_char(), r.next) << r.input << " " << r.length;
    }
}

TEST(RawDatastream, ScanfOneReadsOneWord) {
    {
        stream_over s("100 7", 0);
        int value = 0;
        EXPECT_EQ(s.stream.scanf_one("%d", &value), 1);
        EXPECT_EQ(value, 100);
        EXPECT_EQ(s.stream.get_char(), '7');  // the blank went with the word
    }
    {
        stream_over s("12\t34\n", 0);
        int first = 0, second = 0;
        EXPECT_EQ(s.stream.scanf_one("%d", &first), 1);
        EXPECT_EQ(s.stream.scanf_one("%d", &second), 1);
        EXPECT_EQ(first, 12);
        EXPECT_EQ(second, 34);
        EXPECT_TRUE(s.stream.eof());
    }
    {
        stream_over s(std::string("x9\0", 3), 0);
        int value = 5;
        EXPECT_EQ(s.stream.scanf_one("%d", &value), 0);  // no number
        EXPECT_EQ(value, 5);
    }
    {
        // The stream ends inside the word.
        stream_over s("100", 0);
        int value = 5;
        EXPECT_EQ(s.stream.scanf_one("%d", &value), 0);
        EXPECT_EQ(value, 5);
    }
}

}  // namespace
