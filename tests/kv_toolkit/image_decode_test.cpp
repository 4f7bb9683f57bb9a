// Decoding in the helper program: the same bitmaps as in process, and every
// way a helper can fail ends in a failed load with nothing left running.
#include "dng_writer.h"
#include "image_file_fixtures.h"
#include "test_support.h"

#include "kv/exiftool.h"
#include "kv/image_decode.h"
#include "kv/image_decode_answer.h"
#include "kv/image_decode_memory.h"
#include "kv/image_freeimage.h"
#include "kv/image_unified.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using image_file_test::bitmap_ptr;
using image_file_test::make_bitmap;
using image_file_test::save_bitmap;

QByteArray read_file(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

int format_of(const QByteArray& bytes) {
    FIMEMORY* stream =
        FreeImage_OpenMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData())), DWORD(bytes.size()));
    const int format = FreeImage_GetFileTypeFromMemory(stream, 0);
    FreeImage_CloseMemory(stream);
    return format;
}

std::vector<unsigned char> profile_of(FIBITMAP* bitmap) {
    const FIICCPROFILE* record = FreeImage_GetICCProfile(bitmap);
    if (!record || !record->data) return {};
    const auto* data = static_cast<const unsigned char*>(record->data);
    return {data, data + record->size};
}

// model/key=value lines of every metadata tag, in FreeImage's order.
std::string metadata_of(FIBITMAP* bitmap) {
    std::string text;
    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model) {
        if (FreeImage_GetMetadataCount(FREE_IMAGE_MDMODEL(model), bitmap) == 0) continue;
        FITAG* tag = nullptr;
        FIMETADATA* search = FreeImage_FindFirstMetadata(FREE_IMAGE_MDMODEL(model), bitmap, &tag);
        if (!search) continue;
        do {
            text += std::to_string(model) + "/" + FreeImage_GetTagKey(tag) + "=" +
                    std::to_string(FreeImage_GetTagType(tag)) + ":" + std::to_string(FreeImage_GetTagCount(tag)) + ":";
            const auto* value = static_cast<const char*>(FreeImage_GetTagValue(tag));
            if (value) text.append(value, FreeImage_GetTagLength(tag));
            text += "\n";
        } while (FreeImage_FindNextMetadata(search, &tag));
        FreeImage_FindCloseMetadata(search);
    }
    return text;
}

void expect_same_bitmap(FIBITMAP* a, FIBITMAP* b, const std::string& name) {
    ASSERT_NE(a, nullptr) << name;
    ASSERT_NE(b, nullptr) << name;
    EXPECT_EQ(FreeImage_GetImageType(a), FreeImage_GetImageType(b)) << name;
    EXPECT_EQ(FreeImage_GetBPP(a), FreeImage_GetBPP(b)) << name;
    ASSERT_EQ(FreeImage_GetWidth(a), FreeImage_GetWidth(b)) << name;
    ASSERT_EQ(FreeImage_GetHeight(a), FreeImage_GetHeight(b)) << name;
    ASSERT_EQ(FreeImage_GetPitch(a), FreeImage_GetPitch(b)) << name;
    EXPECT_EQ(FreeImage_GetRedMask(a), FreeImage_GetRedMask(b)) << name;
    EXPECT_EQ(FreeImage_GetColorsUsed(a), FreeImage_GetColorsUsed(b)) << name;
    EXPECT_EQ(FreeImage_GetTransparencyCount(a), FreeImage_GetTransparencyCount(b)) << name;
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(a), FreeImage_GetDotsPerMeterX(b)) << name;
    EXPECT_EQ(profile_of(a), profile_of(b)) << name;
    EXPECT_EQ(metadata_of(a), metadata_of(b)) << name;
    const std::size_t bytes = std::size_t(FreeImage_GetPitch(a)) * FreeImage_GetHeight(a);
    EXPECT_EQ(std::memcmp(FreeImage_GetBits(a), FreeImage_GetBits(b), bytes), 0) << name;
}

// The process's own children that are still there (zombies included),
// but for the ExifTool that earlier loads in this process keep open.
std::vector<int> children() {
    std::vector<int> found;
    const std::string me = std::to_string(::getpid());
    DIR* proc = ::opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = ::readdir(proc)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat("/proc/" + name + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        const auto open = line.find('(');
        const std::string comm = open < close ? line.substr(open + 1, close - open - 1) : std::string();
        if (comm == "exiftool" || comm == "perl") continue;
        // pid (comm) state ppid ...
        std::string rest = line.substr(close + 2);
        const auto space = rest.find(' ');
        const std::string ppid = rest.substr(space + 1, rest.find(' ', space + 1) - space - 1);
        if (ppid == me) found.push_back(std::stoi(name));
    }
    ::closedir(proc);
    return found;
}

long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

class ImageDecode : public ::testing::Test {
protected:
    void SetUp() override { kv::image_freeimage::init(); }
    void TearDown() override {
        // A whole load starts ExifTool, which would otherwise outlive the case.
        kv::exiftool::shutdown();
        kv::image_decode::set_isolated(true);
        kv::image_decode::set_helper_path("");
        kv::image_decode::set_deadline_ms(0);
        ::unsetenv("HUVOLA_DECODER_STANDIN");
    }
    // By its full path, so that the program finds it from any working folder.
    static std::string standin() { return HUVOLA_DECODER_STANDIN; }
    test_support::temp_dir dir;
};

TEST_F(ImageDecode, TheHelperGivesTheSameBitmapsAsTheDecoderInProcess) {
    std::vector<unsigned char> adobe = image_file_test::adobe_rgb_profile_bytes();
    bitmap_ptr rgb =
        make_bitmap(FIT_BITMAP, 37, 23, 24, [](int x, int y, int c) { return (x * 7 + y * 3 + c * 50) % 256; });
    FreeImage_CreateICCProfile(rgb.get(), adobe.data(), long(adobe.size()));
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, rgb.get(), "Comment", "kept through the helper");
    bitmap_ptr wide = make_bitmap(FIT_RGB16, 19, 11, 0, [](int x, int y, int c) { return x * 3000 + y * 500 + c * 7; });
    bitmap_ptr grey = make_bitmap(FIT_BITMAP, 9, 5, 8, [](int x, int y, int) { return x * 20 + y; });
    save_bitmap(rgb.get(), FIF_JPEG, dir.file("photo.jpg"), JPEG_QUALITYGOOD);
    save_bitmap(rgb.get(), FIF_PNG, dir.file("photo.png"));
    save_bitmap(rgb.get(), FIF_TIFF, dir.file("photo.tif"));
    save_bitmap(wide.get(), FIF_TIFF, dir.file("wide.tif"));
    save_bitmap(grey.get(), FIF_PNG, dir.file("grey.png"));
    {
        dng_test::dng_file dng;
        dng.paint([](int x, int y) { return dng_test::rgb{x / 64.0, y / 48.0, 0.3}; });
        QFile file(dir.file("camera.dng"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = dng.bytes();
        file.write(bytes.data(), qint64(bytes.size()));
    }

    for (const char* name : {"photo.jpg", "photo.png", "photo.tif", "wide.tif", "grey.png", "camera.dng"}) {
        const QByteArray bytes = read_file(dir.file(name));
        ASSERT_FALSE(bytes.isEmpty()) << name;
        int format = format_of(bytes);
        if (std::string(name) == "camera.dng") format = FIF_RAW;
        const int flags = format == FIF_JPEG ? JPEG_ACCURATE : format == FIF_RAW ? 0x140 : 0;
        bitmap_ptr here(
            kv::image_decode::decode_in_process(bytes.constData(), std::size_t(bytes.size()), format, flags));
        bitmap_ptr there(kv::image_decode::decode(bytes.constData(), std::size_t(bytes.size()), format, flags));
        expect_same_bitmap(here.get(), there.get(), name);
    }
    EXPECT_TRUE(children().empty());
}

TEST_F(ImageDecode, AWholeLoadIsTheSameWithAndWithoutTheHelper) {
    // Converted to a working form (from the buffer of the helper's answer)
    // and kept as decoded (copied out of that buffer before it goes).
    struct file_case {
        const char* name;
        FREE_IMAGE_TYPE type;
        int bits;
        FREE_IMAGE_FORMAT format;
    };
    const file_case cases[] = {
        // A name that must not act on any command line.
        {"-odd name\nwith line.tif", FIT_BITMAP, 24, FIF_TIFF},
        {"kept as decoded.png", FIT_BITMAP, 32, FIF_PNG},
        {"kept wide.tif", FIT_RGBA16, 0, FIF_TIFF},
        {"grey.tif", FIT_BITMAP, 8, FIF_TIFF},
    };
    std::vector<unsigned char> adobe = image_file_test::adobe_rgb_profile_bytes();
    for (const file_case& c : cases) {
        const int scale = c.type == FIT_RGBA16 ? 257 : 1;
        bitmap_ptr source = make_bitmap(
            c.type, 16, 12, c.bits, [scale](int x, int y, int ch) { return (x * 13 + y * 5 + ch * 60) % 256 * scale; });
        FreeImage_CreateICCProfile(source.get(), adobe.data(), long(adobe.size()));
        const QString name = dir.file(c.name);
        save_bitmap(source.get(), c.format, name);
        kv::image_decode::set_isolated(false);
        const kv::image_freeimage here(name, false, {});
        kv::image_decode::set_isolated(true);
        const kv::image_freeimage there(name, false, {});
        ASSERT_TRUE(here) << c.name;
        ASSERT_TRUE(there) << c.name;
        ASSERT_EQ(here.bytes_per_pixel(), there.bytes_per_pixel()) << c.name;
        ASSERT_EQ(here.width(), there.width()) << c.name;
        for (int y = 0; y < here.height(); ++y)
            EXPECT_EQ(std::memcmp(here.data_row(y), there.data_row(y),
                                  std::size_t(here.width()) * std::size_t(here.bytes_per_pixel())),
                      0)
                << c.name << " row " << y;
        const FIICCPROFILE* a = here.get_icc_profile();
        const FIICCPROFILE* b = there.get_icc_profile();
        ASSERT_TRUE(a && b && a->data && b->data) << c.name;
        ASSERT_EQ(a->size, b->size) << c.name;
        EXPECT_EQ(std::memcmp(a->data, b->data, std::size_t(a->size)), 0) << c.name;
    }
}

TEST_F(ImageDecode, ACameraRawFileReachesTheImageAreaThroughTheHelper) {
    dng_test::dng_file dng;
    dng.paint([](int x, int y) { return dng_test::rgb{x / 64.0, y / 48.0, 0.4}; });
    const QString path = dir.file("camera.dng");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const std::string bytes = dng.bytes();
        file.write(bytes.data(), qint64(bytes.size()));
    }
    // The image area's own call.
    const auto area_load = [&](kv::image_unified<kv::image_freeimage>& image) {
        bool loaded = false;
        test_support::capture_stderr([&] { loaded = image.load(path, false, false, true); });
        return loaded;
    };
    kv::image_decode::set_isolated(false);
    kv::image_unified<kv::image_freeimage> here;
    ASSERT_TRUE(area_load(here));
    kv::image_decode::set_isolated(true);
    // ExifTool, which the load started, stays; no decoder may.
    const std::vector<int> before = children();

    // A helper that dies takes the RAW load with it, and nothing else.
    kv::image_decode::set_helper_path(standin());
    ::setenv("HUVOLA_DECODER_STANDIN", "crash", 1);
    kv::image_unified<kv::image_freeimage> crashed;
    EXPECT_FALSE(area_load(crashed));
    EXPECT_EQ(children(), before);

    // One that decodes as the helper does gives the same picture.
    ::setenv("HUVOLA_DECODER_STANDIN", "echo", 1);
    kv::image_unified<kv::image_freeimage> there;
    ASSERT_TRUE(area_load(there));
    EXPECT_TRUE(there.loaded_from_raw);
    ASSERT_EQ(here.image.width(), there.image.width());
    ASSERT_EQ(here.image.height(), there.image.height());
    ASSERT_EQ(here.image.bytes_per_pixel(), there.image.bytes_per_pixel());
    for (int y = 0; y < here.image.height(); ++y)
        EXPECT_EQ(std::memcmp(here.image.data_row(y), there.image.data_row(y),
                              std::size_t(here.image.width()) * std::size_t(here.image.bytes_per_pixel())),
                  0)
            << "row " << y;
    EXPECT_EQ(children(), before);
}

TEST_F(ImageDecode, EveryWayAHelperFailsIsAFailedDecodeWithNothingLeftRunning) {
    kv::image_decode::set_helper_path(standin());
    const QByteArray png = [&] {
        bitmap_ptr b = make_bitmap(FIT_BITMAP, 4, 2, 32, [](int, int, int) { return 9; });
        save_bitmap(b.get(), FIF_PNG, dir.file("small.png"));
        return read_file(dir.file("small.png"));
    }();
    for (const char* mode : {"crash", "hang", "early", "oversize", "bpp", "garbage", "fail"}) {
        ::setenv("HUVOLA_DECODER_STANDIN", mode, 1);
        // Only the hang waits for the deadline; the others keep the default,
        // so a slow start on a busy machine is no failure.
        kv::image_decode::set_deadline_ms(std::string(mode) == "hang" ? 1500 : 0);
        FIBITMAP* result = nullptr;
        test_support::capture_stderr(
            [&] { result = kv::image_decode::decode(png.constData(), std::size_t(png.size()), FIF_PNG, 0); });
        EXPECT_EQ(result, nullptr) << mode;
        if (result) FreeImage_Unload(result);
        EXPECT_TRUE(children().empty()) << mode;
    }
    // The stand-in's answer itself is sound: the checks, not the form, refused the ones above.
    ::setenv("HUVOLA_DECODER_STANDIN", "plain", 1);
    kv::image_decode::set_deadline_ms(0);
    bitmap_ptr fine(kv::image_decode::decode(png.constData(), std::size_t(png.size()), FIF_PNG, 0));
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(FreeImage_GetWidth(fine.get()), 4u);
}

// Decoders repeat themselves (libtiff names each EXIF tag of a 16-bit TIFF
// that it does not know): the log gets every message once, where it first
// came, with its count; lines that differ only in a number are one message.
TEST_F(ImageDecode, RepeatedHelperMessagesReachTheLogOnceWithTheirCount) {
    kv::image_decode::set_helper_path(standin());
    ::setenv("HUVOLA_DECODER_STANDIN", "chatty", 1);
    const char bytes[] = "any";
    FIBITMAP* result = nullptr;
    const std::string said =
        test_support::capture_stderr([&] { result = kv::image_decode::decode(bytes, sizeof bytes, FIF_PNG, 0); });
    ASSERT_NE(result, nullptr) << said;  // the answer after the messages is sound
    FreeImage_Unload(result);
    EXPECT_EQ(said,
              "TIFFFieldWithTag: Internal error, unknown tag 0x829a. (6 such messages)\n"
              "Warning: the same again (3 times)\n"
              "only once\n"
              "no line end\n");
}

TEST_F(ImageDecode, AHelperCrashIsAFailedLoad) {
    bitmap_ptr b = make_bitmap(FIT_BITMAP, 6, 4, 24, [](int x, int, int c) { return x * 30 + c; });
    save_bitmap(b.get(), FIF_PNG, dir.file("good.png"));
    kv::image_decode::set_helper_path(standin());
    ::setenv("HUVOLA_DECODER_STANDIN", "crash", 1);
    kv::image_unified<kv::image_freeimage> image;
    bool loaded = true;
    test_support::capture_stderr([&] { loaded = image.load(dir.file("good.png"), true, false, false); });
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(children().empty());
}

TEST_F(ImageDecode, ABombFailsInTheHelperAndNotInTheProgram) {
    // A PNG header that claims 50000 x 50000 RGBA pixels (10 GB, which this
    // machine could map, but not under the helper's limit), and no pixels.
    bitmap_ptr b = make_bitmap(FIT_BITMAP, 1, 1, 32, [](int, int, int) { return 1; });
    save_bitmap(b.get(), FIF_PNG, dir.file("one.png"));
    QByteArray png = read_file(dir.file("one.png"));
    ASSERT_GT(png.size(), 24);
    const unsigned char size[8] = {0, 0, 0xC3, 0x50, 0, 0, 0xC3, 0x50};
    std::memcpy(png.data() + 16, size, 8);
    // The header's checksum over its type and data, so the decoder believes it.
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.constData() + 12), 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
    const long before = resident_kib();
    FIBITMAP* result = nullptr;
    const std::string said = test_support::capture_stderr(
        [&] { result = kv::image_decode::decode(png.constData(), std::size_t(png.size()), FIF_PNG, 0); });
    EXPECT_EQ(result, nullptr) << said;
    if (result) FreeImage_Unload(result);
    EXPECT_TRUE(children().empty());
    EXPECT_LT(resident_kib() - before, 64 * 1024);
}

// The helper's answer for the bitmap, as the program would read it; empty
// when it could not be written.
std::vector<unsigned char> answer_of(FIBITMAP* bitmap) {
    char name[] = "/tmp/answer-XXXXXX";
    const int fd = ::mkstemp(name);
    ::unlink(name);
    std::vector<unsigned char> answer;
    if (fd >= 0 && kv::image_decode::write_answer(fd, bitmap)) {
        answer.resize(std::size_t(::lseek(fd, 0, SEEK_END)));
        if (::pread(fd, answer.data(), answer.size(), 0) != ssize_t(answer.size())) answer.clear();
    }
    if (fd >= 0) ::close(fd);
    return answer;
}

TEST(ImageDecodeAnswer, ReadingChecksEveryFieldOfTheAnswer) {
    kv::image_freeimage::init();
    bitmap_ptr b = make_bitmap(FIT_BITMAP, 3, 2, 8, [](int x, int, int) { return x; });
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, b.get(), "Note", "x");
    const std::vector<unsigned char> answer = answer_of(b.get());
    ASSERT_FALSE(answer.empty());

    bitmap_ptr back(kv::image_decode::read_answer(answer.data(), answer.size()));
    expect_same_bitmap(b.get(), back.get(), "answer");
    // Every shortened answer is refused, never read past its end.
    for (std::size_t n = 0; n < answer.size(); n += 7) {
        std::vector<unsigned char> cut(answer.begin(), answer.begin() + std::ptrdiff_t(n));
        FIBITMAP* r = kv::image_decode::read_answer(cut.data(), cut.size());
        EXPECT_EQ(r, nullptr) << n;
        if (r) FreeImage_Unload(r);
    }
    // Each header word set to a lie (the transparency count has a case of its own below).
    for (std::size_t offset = 8; offset < 8 + 14 * 4; offset += 4) {
        for (const uint32_t lie : {0u, 3u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            std::vector<unsigned char> bent = answer;
            uint32_t original;
            std::memcpy(&original, bent.data() + offset, 4);
            if (original == lie) continue;
            std::memcpy(bent.data() + offset, &lie, 4);
            FIBITMAP* r = kv::image_decode::read_answer(bent.data(), bent.size());
            // A resolution or mask may take any value; sizes and kinds may not.
            if (r) {
                EXPECT_EQ(FreeImage_GetWidth(r), 3u);
                EXPECT_EQ(FreeImage_GetHeight(r), 2u);
                FreeImage_Unload(r);
            }
        }
    }
}

// A transparency table holds at most one entry per palette colour. An
// answer with 257 entries, laid out as the writer would lay it out, is
// refused; the same answer with 256 reads back.
TEST(ImageDecodeAnswer, MoreThan256TransparencyEntriesAreRefused) {
    kv::image_freeimage::init();
    bitmap_ptr b = make_bitmap(FIT_BITMAP, 3, 2, 8, [](int x, int y, int) { return x + y; });
    std::vector<BYTE> table(256);
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = BYTE(255 - i);
    FreeImage_SetTransparencyTable(b.get(), table.data(), int(table.size()));
    FreeImage_SetMetadataKeyValue(FIMD_COMMENTS, b.get(), "Note", "x");
    const std::vector<unsigned char> answer = answer_of(b.get());
    ASSERT_FALSE(answer.empty());

    bitmap_ptr back(kv::image_decode::read_answer(answer.data(), answer.size()));
    expect_same_bitmap(b.get(), back.get(), "256 entries");
    ASSERT_EQ(FreeImage_GetTransparencyCount(back.get()), 256u);

    kv::image_decode::answer_header header;
    std::memcpy(&header, answer.data(), sizeof header);
    ASSERT_EQ(header.transparency_count, 256u);
    const std::size_t table_end = sizeof header + header.palette_count * sizeof(RGBQUAD) + header.transparency_count;
    const std::size_t rest_end = table_end + header.icc_size + header.tags_size;
    ASSERT_LT(rest_end, header.pixels_offset) << "no padding to take the extra entry";
    // One more entry: what follows the table moves up by a byte into the
    // padding, so every other field of the answer still holds.
    std::vector<unsigned char> longer(answer.begin(), answer.begin() + std::ptrdiff_t(table_end));
    longer.push_back(0x7F);
    longer.insert(longer.end(), answer.begin() + std::ptrdiff_t(table_end), answer.begin() + std::ptrdiff_t(rest_end));
    longer.insert(longer.end(), answer.begin() + std::ptrdiff_t(rest_end) + 1, answer.end());
    ASSERT_EQ(longer.size(), answer.size());
    header.transparency_count = 257;
    std::memcpy(longer.data(), &header, sizeof header);
    FIBITMAP* r = kv::image_decode::read_answer(longer.data(), longer.size());
    EXPECT_EQ(r, nullptr);
    if (r) FreeImage_Unload(r);
}

// A memory file goes to a child under its number, and the child's standard
// descriptors are its own pipes: one made while the program has a standard
// descriptor free must not take it. Made in a child of this test with
// those descriptors closed.
TEST(ImageDecodeMemory, ASealedFileNeverTakesAStandardDescriptor) {
    static const unsigned char bytes[] = "configuration";
    const char* const faults[] = {"",
                                  "it could not be made",
                                  "it is on a standard descriptor",
                                  "it is not close-on-exec",
                                  "it is not sealed",
                                  "it does not hold the bytes",
                                  "a standard descriptor stays open"};
    const std::vector<std::vector<int>> free_descriptors = {{0, 1, 2}, {1}, {2}};
    for (const std::vector<int>& closed : free_descriptors) {
        std::string names;
        for (const int fd : closed) names += " " + std::to_string(fd);
        SCOPED_TRACE("closed:" + names);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Only system calls from here on: the child of a threaded program.
            for (const int fd : closed) ::close(fd);
            const int fd = kv::image_decode::sealed_memory_file("huvola-test", bytes, sizeof bytes);
            if (fd < 0) ::_exit(1);
            if (fd <= STDERR_FILENO) ::_exit(2);
            if (!(::fcntl(fd, F_GETFD) & FD_CLOEXEC)) ::_exit(3);
            const int seals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
            if ((::fcntl(fd, F_GET_SEALS) & seals) != seals) ::_exit(4);
            unsigned char back[sizeof bytes] = {};
            if (::pread(fd, back, sizeof back, 0) != ssize_t(sizeof back) || std::memcmp(back, bytes, sizeof back) != 0)
                ::_exit(5);
            for (const int standard : closed)
                if (::fcntl(standard, F_GETFD) != -1) ::_exit(6);
            ::_exit(0);
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        const int code = WEXITSTATUS(status);
        EXPECT_EQ(code, 0) << (code > 0 && code < int(std::size(faults)) ? faults[code] : "unknown exit code");
    }
}

}  // namespace
