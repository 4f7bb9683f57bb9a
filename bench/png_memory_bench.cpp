// Speed of the in-memory PNG streams on a photo-like 6000 x 4000 RGBA
// image, one thread:
// - encode_crossbreed, encode_freeimage_32: save_to_memory_fpng;
// - decode_crossbreed: load_from_memory_fpng of that stream;
// - libpng_default_encode: libpng with no filter or compression call (zlib's
//   default level, adaptive filters), into memory;
// - libpng_simplified_read_ours / _libpng: libpng's simplified reader
//   (png_image_begin_read_from_memory, png_image_finish_read) into B, G, R,
//   A on our stream and on libpng's;
// - qt_save, qt_load: QImage::save to a QBuffer ("PNG", default quality) and
//   QImage::loadFromData, for scale;
// - kvlut_write / kvlut_read: an edge-17 LUT and an edge-256 full table.
// A summary with stream sizes and ratios is printed at the end, and whether
// the encoder gave the same bytes on every run.

#include "bench_support.h"
#include "photo_source.h"
#include "quiet_stdout.h"

#include "kv/image_unified.h"
#include "kv/lut_rgba_variable.h"
#include "kv/png_codec.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QFileInfo>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// 6000 x 4000 gives megapixels = 24.0, the default pixel count that record uses and the figure
// print_summary divides by.
constexpr int width = 6000;
constexpr int height = 4000;
constexpr double megapixels = double(width) * height / 1e6;

// Function-local statics, filled by the benchmarks under their result names and read only by
// print_summary after every run has finished.
std::map<std::string, double>& seconds() {
    static std::map<std::string, double> s;
    return s;
}
std::map<std::string, uint64_t>& sizes() {
    static std::map<std::string, uint64_t> s;
    return s;
}
// Starts true and is cleared by either encode benchmark as soon as one stream differs in size or
// bytes from the fixture's reference stream.
bool encoder_repeats = true;

// Built once, on the first call to shared(), outside any timed region, so no benchmark pays the
// 6000 x 4000 setup inside its measurement.
struct fixture {
    std::vector<unsigned char> bgra = photo_source_bgra(width, height);
    kv::image_unified<kv::image_crossbreed> crossbreed;
    kv::image_unified<kv::image_freeimage> bitmap;
    kv::memory_plain<char> ours;
    std::vector<unsigned char> libpng_default;

    fixture() {
        // Wraps the source bytes without copying, with a stride of width * 4 = 24000 bytes and no
        // row padding, matching what photo_source_bgra produces.
        const QImage view(bgra.data(), width, height, width * 4, QImage::Format_ARGB32);
        crossbreed = kv::image_unified<kv::image_crossbreed>(view);
        bitmap = kv::image_unified<kv::image_freeimage>(kv::image_freeimage::standard_bitmap(width, height, 4));
        // Copied one row at a time through data_row, so the bitmap's own row addressing decides
        // where each 24000-byte source row lands.
        for (int y = 0; y < height; ++y)
            std::memcpy(bitmap.image.data_row(y), bgra.data() + std::size_t(y) * width * 4, std::size_t(width) * 4);
        // The reference stream: both encode benchmarks compare their output against it, and every
        // decode benchmark reads it.
        ours = crossbreed.save_to_memory_fpng();
    }
};

fixture& shared() {
    static fixture f;
    return f;
}

// With the default 24e6 pixels, a run of 0.2 s gives 24e6 / 0.2 / 1e6 = 120 Mpixel/s.
void record(benchmark::State& state, const std::string& name, double s, double pixels = megapixels * 1e6) {
    seconds()[name] = s;
    state.counters["Mpixel/s"] = pixels / s / 1e6;
}

void encode_crossbreed(benchmark::State& state) {
    fixture& f = shared();
    uint64_t size = 0;
    const double s = timed(state, [&] {
        const kv::memory_plain<char> stream = f.crossbreed.save_to_memory_fpng();
        size = stream.size();
        // Each new stream is compared byte for byte with the reference, so any run that differs
        // clears encoder_repeats.
        if (stream.size() != f.ours.size() || std::memcmp(stream.data(), f.ours.data(), stream.size()) != 0)
            encoder_repeats = false;
    });
    // Holds the size of the last encoded stream, which the summary prints as "ours".
    sizes()["ours"] = size;
    record(state, "encode_crossbreed", s);
}

void encode_freeimage_32(benchmark::State& state) {
    fixture& f = shared();
    const double s = timed(state, [&] {
        const kv::memory_plain<char> stream = f.bitmap.save_to_memory_fpng();
        // Compared against the crossbreed stream, so a flag that stays set also shows that both
        // image kinds produce identical bytes.
        if (stream.size() != f.ours.size() || std::memcmp(stream.data(), f.ours.data(), stream.size()) != 0)
            encoder_repeats = false;
    });
    record(state, "encode_freeimage_32", s);
}

void decode_crossbreed(benchmark::State& state) {
    fixture& f = shared();
    // Declared outside the timed lambda, so every run decodes into the same image object.
    kv::image_unified<kv::image_crossbreed> image;
    const double s = timed(state, [&] {
        quiet_stdout quiet;
        if (!image.load_from_memory_fpng(f.ours)) state.SkipWithError("decoding failed");
    });
    record(state, "decode_crossbreed", s);
}

void decode_simple_4(benchmark::State& state) {
    fixture& f = shared();
    kv::image_unified<kv::image_simple<4, unsigned char>> image;
    const double s = timed(state, [&] {
        quiet_stdout quiet;
        if (!image.load_from_memory_fpng(f.ours)) state.SkipWithError("decoding failed");
    });
    record(state, "decode_simple_4", s);
}

// The codec alone, into rows that stay allocated between runs, as the
// simplified reader's are: what the members add on top is the new image.
void decode_codec_reused_rows(benchmark::State& state) {
    fixture& f = shared();
    std::vector<unsigned char> pixels(std::size_t(width) * height * 4);
    kv::png_codec::stream_info info;
    // The stream header is read once, before timing, and its info is reused by every decode.
    kv::png_codec::read_stream_info(f.ours.data(), f.ours.size(), info);
    const double s = timed(state, [&] {
        // Four channels into the preallocated pixels buffer, with a row pitch of width * 4 = 24000
        // bytes.
        if (!kv::png_codec::decode_memory_into(f.ours.data(), f.ours.size(), 4, true, info, pixels.data(), width * 4))
            state.SkipWithError("decoding failed");
    });
    record(state, "decode_codec_reused_rows", s);
}

// libpng's write callback: the io pointer is the vector handed to png_set_write_fn, and each chunk
// of output is appended to it.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

std::vector<unsigned char> libpng_encode(const std::vector<unsigned char>& bgra) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // On an error libpng jumps back here; the empty result then makes the libpng size 0, which
    // skips the encoding ratio in the summary.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // No filter or compression calls are made, so zlib's default level and libpng's default filter
    // choice apply.
    png_set_write_fn(png, &out, &append_bytes, nullptr);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Declares the rows as B, G, R, A, so the source rows can be passed straight to png_write_row
    // without a converted copy.
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) png_write_row(png, bgra.data() + std::size_t(y) * width * 4);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

void libpng_default_encode(benchmark::State& state) {
    fixture& f = shared();
    // The stream is kept in the fixture so that libpng_simplified_read_libpng can read it instead
    // of encoding it again.
    const double s = timed(state, [&] { f.libpng_default = libpng_encode(f.bgra); });
    sizes()["libpng"] = f.libpng_default.size();
    record(state, "libpng_default_encode", s);
}

// fresh_rows: into a new block from the C allocator on every run, as a
// caller that wants a new image needs one; else into rows that stay.
void simplified_read(benchmark::State& state, const void* data, std::size_t size, const std::string& name,
                     bool fresh_rows = false) {
    // Allocated once, before timing; with fresh_rows the malloc and the free, done by unique_ptr
    // when the lambda ends, both fall inside each timed run.
    std::vector<unsigned char> kept(std::size_t(width) * height * 4);
    const double s = timed(state, [&] {
        std::unique_ptr<unsigned char, decltype(&std::free)> block(nullptr, &std::free);
        unsigned char* pixels = kept.data();
        if (fresh_rows) {
            block.reset(static_cast<unsigned char*>(std::malloc(kept.size())));
            pixels = block.get();
        }
        png_image image{};
        // The version field must be set before png_image_begin_read_from_memory is called.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data, size)) state.SkipWithError("not readable");
        // Set after begin_read, which fills format from the file, so that finish_read converts
        // into B, G, R, A; a row stride of 0 asks libpng for the packed default.
        image.format = PNG_FORMAT_BGRA;
        if (!png_image_finish_read(&image, nullptr, pixels, 0, nullptr)) state.SkipWithError("not readable");
        png_image_free(&image);
    });
    record(state, name, s);
}

void libpng_simplified_read_ours(benchmark::State& state) {
    simplified_read(state, shared().ours.data(), shared().ours.size(), "simplified_read_ours");
}

void libpng_simplified_read_ours_new_rows(benchmark::State& state) {
    simplified_read(state, shared().ours.data(), shared().ours.size(), "simplified_read_ours_new_rows", true);
}

void libpng_simplified_read_libpng(benchmark::State& state) {
    fixture& f = shared();
    // Encodes here if libpng_default_encode did not run, for example when it was excluded by a
    // filter.
    if (f.libpng_default.empty()) f.libpng_default = libpng_encode(f.bgra);
    simplified_read(state, f.libpng_default.data(), f.libpng_default.size(), "simplified_read_libpng");
}

void qt_save(benchmark::State& state) {
    fixture& f = shared();
    QByteArray bytes;
    const double s = timed(state, [&] {
        // Emptied on each run so the size recorded after the loop is that of a single stream, not
        // of all runs added together.
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        static_cast<const QImage&>(f.crossbreed.image).save(&buffer, "PNG");
    });
    sizes()["qt"] = uint64_t(bytes.size());
    record(state, "qt_save", s);
}

void qt_load(benchmark::State& state) {
    fixture& f = shared();
    // fromRawData wraps the reference stream without copying it, so f.ours must outlive bytes.
    const QByteArray bytes = QByteArray::fromRawData(f.ours.data(), int(f.ours.size()));
    QImage image;
    const double s = timed(state, [&] { image.loadFromData(bytes, "PNG"); });
    record(state, "qt_load", s);
}

// The 256 case builds the full table directly: 2^24 uint32 entries, 1 << 26 bytes, plus 32 bytes
// of slack for alignment.
kv::lut_rgba_variable lut_of_edge(uint32_t edge) {
    kv::lut_rgba_variable lut;
    lut.edge = edge;
    const float top = float(edge - 1);
    if (edge == 256) {
        lut.full_block.reset(static_cast<unsigned char*>(std::malloc((std::size_t(1) << 26) + 32)));
        // Moves forward to the next 16-byte boundary, always by 1 to 16 bytes; an address ending
        // in 8 moves by 8, and one already aligned moves by 16.
        lut.full_values = reinterpret_cast<uint32_t*>(lut.full_block.get() + 16 -
                                                      reinterpret_cast<uintptr_t>(lut.full_block.get()) % 16);
        lut.full_count = uint64_t(1) << 24;
        // An identity with a slight lift, as a look gives it.
        for (uint32_t i = 0; i < (1u << 24); ++i) {
            // Red is lifted by 9/8 and clamped, so r = 200 becomes 225 while r = 240 (giving 270)
            // becomes 255; the entries are packed as 0xAARRGGBB.
            const uint32_t r = std::min(255u, ((i >> 16) & 255) * 9 / 8), g = (i >> 8) & 255, b = i & 255;
            lut.full_values[i] = 0xFF000000u | r << 16 | g << 8 | b;
        }
        return lut;
    }
    // Other edges fill an identity lattice with blue varying fastest; for edge 17 that is 4913
    // entries, with top = 16, so r = 8 maps to 0.5.
    for (uint32_t r = 0; r < edge; ++r)
        for (uint32_t g = 0; g < edge; ++g)
            for (uint32_t b = 0; b < edge; ++b) {
                kv::bgra<float> n;
                n.r = r / top, n.g = g / top, n.b = b / top, n.a = 1.0f;
                lut.values.push_back(n);
            }
    return lut;
}

void kvlut_write(benchmark::State& state) {
    const uint32_t edge = uint32_t(state.range(0));
    const kv::lut_rgba_variable lut = lut_of_edge(edge);
    // The temporary directory and the file inside it are removed when dir goes out of scope at the
    // end of the benchmark.
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.kvlut");
    // Only the save is timed; the file size is read once afterwards, from the last write, and no
    // Mpixel/s counter is set.
    const double s = timed(state, [&] {
        quiet_stdout quiet;
        if (!lut.save_as_kvlut(path, "bench", "Huvola", "bench")) state.SkipWithError("write failed");
    });
    sizes()["kvlut " + std::to_string(edge)] = uint64_t(QFileInfo(path).size());
    seconds()["kvlut_write " + std::to_string(edge)] = s;
}

void kvlut_read(benchmark::State& state) {
    const uint32_t edge = uint32_t(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath("bench.kvlut");
    {
        quiet_stdout quiet;
        // The file is written once, outside timing, so only load_kvlut is measured.
        lut_of_edge(edge).save_as_kvlut(path, "bench", "Huvola", "bench");
    }
    kv::lut_rgba_variable lut;
    const double s = timed(state, [&] { lut.load_kvlut(path); });
    // Checked after every timed load, against the edge the file was written with.
    if (lut.edge != edge) state.SkipWithError("read failed");
    seconds()["kvlut_read " + std::to_string(edge)] = s;
}

void print_summary() {
    auto& s = seconds();
    auto& z = sizes();
    // Names that were never recorded, such as benchmarks skipped by a filter, give -1, so every
    // printed line is guarded by a test for > 0.
    const auto get = [&](const std::string& name) { return s.count(name) ? s[name] : -1.0; };
    std::printf("\nSummary, %d x %d RGBA, one thread (ms, Mpixel/s):\n", width, height);
    for (const char* name : {"encode_crossbreed", "encode_freeimage_32", "libpng_default_encode", "qt_save",
                             "decode_crossbreed", "decode_simple_4", "decode_codec_reused_rows", "simplified_read_ours",
                             "simplified_read_ours_new_rows", "simplified_read_libpng", "qt_load"})
        if (get(name) > 0)
            std::printf("  %-24s %9.1f ms %8.1f Mpixel/s\n", name, get(name) * 1e3, megapixels / get(name));
    // operator[] inserts 0 for missing keys, so a size that was never recorded prints as 0.00 MB.
    std::printf("stream sizes: ours %.2f MB, libpng defaults %.2f MB, Qt %.2f MB\n", z["ours"] / 1e6, z["libpng"] / 1e6,
                z["qt"] / 1e6);
    // The ratio is libpng's time over ours: 2.0 s against 0.25 s prints 8.00x.
    if (get("encode_crossbreed") > 0 && get("libpng_default_encode") > 0 && z["libpng"] > 0)
        std::printf("encoding: %.2fx faster than libpng's defaults, stream %.2fx as large\n",
                    get("libpng_default_encode") / get("encode_crossbreed"), double(z["ours"]) / z["libpng"]);
    if (get("decode_crossbreed") > 0 && get("simplified_read_ours") > 0 && get("simplified_read_ours_new_rows") > 0) {
        // Each ratio is a decode time over the simplified reader's time: 0.15 s against 0.30 s
        // prints 0.50x, meaning half the time.
        std::printf(
            "decoding, against the simplified reader on the same stream into rows that stay:\n"
            "  codec alone %.2fx, image_simple<4> %.2fx, crossbreed %.2fx\n",
            get("decode_codec_reused_rows") / get("simplified_read_ours"),
            get("decode_simple_4") / get("simplified_read_ours"),
            get("decode_crossbreed") / get("simplified_read_ours"));
        std::printf("  and into a new block per run: image_simple<4> %.2fx, crossbreed %.2fx\n",
                    get("decode_simple_4") / get("simplified_read_ours_new_rows"),
                    get("decode_crossbreed") / get("simplified_read_ours_new_rows"));
    }
    std::printf("the encoder gave the same bytes on every run: %s\n", encoder_repeats ? "yes" : "NO");
    for (uint32_t edge : {17u, 256u}) {
        const std::string e = std::to_string(edge);
        if (get("kvlut_write " + e) > 0)
            std::printf("kvlut edge %s%s: write %.1f ms, read %.1f ms, file %.2f MB\n", e.c_str(),
                        edge == 256 ? " (full table)" : "", get("kvlut_write " + e) * 1e3, get("kvlut_read " + e) * 1e3,
                        z["kvlut " + e] / 1e6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is constructed, because the platform is chosen
    // during that construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it understands; any argument that remains is reported and ends
    // the program with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const auto ms = benchmark::kMillisecond;
    // The benchmarks run in registration order, so libpng_default_encode normally fills the stream
    // before libpng_simplified_read_libpng needs it.
    benchmark::RegisterBenchmark("encode_crossbreed", encode_crossbreed)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("encode_freeimage_32", encode_freeimage_32)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("libpng_default_encode", libpng_default_encode)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("qt_save", qt_save)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("decode_crossbreed", decode_crossbreed)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("decode_simple_4", decode_simple_4)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("decode_codec_reused_rows", decode_codec_reused_rows)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("libpng_simplified_read_ours", libpng_simplified_read_ours)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("libpng_simplified_read_ours_new_rows", libpng_simplified_read_ours_new_rows)
        ->Unit(ms)
        ->UseRealTime();
    benchmark::RegisterBenchmark("libpng_simplified_read_libpng", libpng_simplified_read_libpng)
        ->Unit(ms)
        ->UseRealTime();
    benchmark::RegisterBenchmark("qt_load", qt_load)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("kvlut_write", kvlut_write)->Arg(17)->Arg(256)->Unit(ms)->UseRealTime();
    benchmark::RegisterBenchmark("kvlut_read", kvlut_read)->Arg(17)->Arg(256)->Unit(ms)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed after every benchmark has run, from the values left in the seconds and sizes maps.
    print_summary();
    return 0;
}
