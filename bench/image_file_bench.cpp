// Loading and saving a photograph, whole and stage by stage, over three
// files made at start in a temporary folder: a 6000 x 4000 JPEG (with EXIF
// tags), a 6000 x 4000 TIFF of 16 bits per channel and a 6000 x 4000 camera
// RAW file (DNG, written by the tests' DNG writer).
//
// Argument: 0 JPEG, 1 16-bit TIFF, 2 DNG.
// The whole load and the decode run twice: in the decoding helper program
// (the program's way) and in this process; the helper's fixed start cost and
// the transfer of a decoded photograph are measured on their own.
// Stages: ExifTool reading the tags; reading and decoding the file
// (FreeImage, or the RAW loader for the DNG); the container's whole load
// (decode, working form, profile, transforms); the profile with both
// transforms; a whole-image profile conversion (what a profile without D50
// illuminant costs); the orientation correction (a quarter turn); the camera
// RAW corrections (gamma and black and white points); FreeImage's flip and
// conversion as the load made them before; vips as a peer (when installed)
// decoding the JPEG alone and decoding and turning it. Saving: the JPEG's
// pixels (quality 95, 4:2:2), ExifTool writing the tags, and both together.

#include "kv/exiftool.h"
#include "kv/global_storage.h"
#include "kv/icc_apply.h"
#include "kv/image_decode.h"
#include "kv/image_decode_answer.h"
#include "kv/image_decode_memory.h"
#include "kv/image_unified.h"
#include "kv/raw_loader.h"

#include "dng_writer.h"
#include "quiet_stdout.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <lcms2.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using bitmap = kv::image_unified<kv::image_freeimage>;

constexpr int width = 6000;
constexpr int height = 4000;

// A smooth photograph-like picture with some texture.
unsigned char sample(int x, int y, int c) {
    return static_cast<unsigned char>((x / 24 + y / 16) * (c + 1) + ((x * 7 + y * 13) & 15));
}

struct files {
    QTemporaryDir dir;
    QString jpeg, tiff, dng;

    files() {
        jpeg = dir.filePath("photo.jpg");
        tiff = dir.filePath("photo16.tif");
        dng = dir.filePath("photo.dng");

        FIBITMAP* rgb = FreeImage_Allocate(width, height, 24);
        FIBITMAP* wide = FreeImage_AllocateT(FIT_RGB16, width, height);
        for (int y = 0; y < height; ++y) {
            BYTE* line = FreeImage_GetScanLine(rgb, y);
            auto* words = reinterpret_cast<FIRGB16*>(FreeImage_GetScanLine(wide, y));
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) line[3 * x + c] = sample(x, y, c);
                words[x].red = uint16_t(sample(x, y, 2) * 257 + x % 200);
                words[x].green = uint16_t(sample(x, y, 1) * 257 + y % 200);
                words[x].blue = uint16_t(sample(x, y, 0) * 257);
            }
        }
        FreeImage_Save(FIF_JPEG, rgb, QFile::encodeName(jpeg).constData(), 90);
        FreeImage_Save(FIF_TIFF, wide, QFile::encodeName(tiff).constData(), 0);
        FreeImage_Unload(rgb);
        FreeImage_Unload(wide);
        kv::exiftool::write_tags(
            jpeg,
            {{"Artist", "Huvola Bench"}, {"Orientation", "Rotate 90 CW"}, {"Make", "Bench"}, {"Model", "Photograph"}});

        dng_test::dng_file raw;
        raw.width = width;
        raw.height = height;
        raw.orientation = 6;
        raw.paint([](int x, int y) {
            return dng_test::rgb{sample(x, y, 2) / 400.0, sample(x, y, 1) / 400.0, sample(x, y, 0) / 400.0};
        });
        const std::string bytes = raw.bytes();
        QFile out(dng);
        if (out.open(QIODevice::WriteOnly)) out.write(bytes.data(), qint64(bytes.size()));
    }

    const QString& path(int64_t kind) const { return kind == 0 ? jpeg : kind == 1 ? tiff : dng; }
};

const files& test_files() {
    static const files made;
    return made;
}

QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bitmap loaded(int64_t kind) {
    quiet_stdout quiet;
    bitmap image;
    image.load(test_files().path(kind), false, false, false);
    return image;
}

void report(benchmark::State& state) {
    state.counters["Mpixel/s"] =
        benchmark::Counter(double(width) * height * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void load_whole(benchmark::State& state, bool isolated) {
    const QString& path = test_files().path(state.range(0));
    quiet_stdout quiet;
    kv::image_decode::set_isolated(isolated);
    for (auto _ : state) {
        bitmap image;
        image.load(path, false, false, true);
        benchmark::DoNotOptimize(image.image.data());
    }
    kv::image_decode::set_isolated(true);
    report(state);
}

// The program's way: the decode in the helper program.
void BM_load_whole(benchmark::State& state) {
    load_whole(state, true);
}

// The same with the decoders in this process, for comparison.
void BM_load_whole_in_process(benchmark::State& state) {
    load_whole(state, false);
}

void BM_stage_exiftool_read(benchmark::State& state) {
    const QString& path = test_files().path(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(kv::exiftool::read_tags(path, false, false));
}

int decode_format(int64_t kind) {
    return kind == 0 ? FIF_JPEG : kind == 1 ? FIF_TIFF : FIF_RAW;
}
int decode_flags(int64_t kind) {
    return kind == 0 ? JPEG_ACCURATE : kind == 1 ? 0 : kv::RAW_FBDD_FULL | kv::RAW_DENOISE_150;
}

void decode(benchmark::State& state, bool isolated) {
    const int64_t kind = state.range(0);
    const QString& path = test_files().path(kind);
    for (auto _ : state) {
        const QByteArray bytes = read_all(path);
        FIBITMAP* decoded = isolated ? kv::image_decode::decode(bytes.constData(), std::size_t(bytes.size()),
                                                                decode_format(kind), decode_flags(kind))
                                     : kv::image_decode::decode_in_process(bytes.constData(), std::size_t(bytes.size()),
                                                                           decode_format(kind), decode_flags(kind));
        if (decoded) FreeImage_FlipVertical(decoded);
        benchmark::DoNotOptimize(decoded);
        if (decoded) FreeImage_Unload(decoded);
    }
    report(state);
}

void BM_stage_decode(benchmark::State& state) {
    decode(state, false);
}

void BM_stage_decode_isolated(benchmark::State& state) {
    decode(state, true);
}

// The decoder's own work and nothing else: in this process, without the flip,
// into memory that the allocator keeps between iterations, so that neither
// first touches of fresh pages nor a pass of the old load path count. This is
// the fairest "decode alone" for the whole load to be weighed against.
void BM_stage_decode_warm(benchmark::State& state) {
    const int64_t kind = state.range(0);
    const QString& path = test_files().path(kind);
    const QByteArray bytes = read_all(path);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    auto once = [&] {
        FIBITMAP* decoded = kv::image_decode::decode_in_process(bytes.constData(), std::size_t(bytes.size()),
                                                                decode_format(kind), decode_flags(kind));
        benchmark::DoNotOptimize(decoded);
        if (decoded) FreeImage_Unload(decoded);
    };
    once();  // the first call faults the pages in
    for (auto _ : state) once();
    // Back to glibc's defaults for the benchmarks after this one.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    malloc_trim(0);
    report(state);
}

// The helper's fixed cost: start, a 1 x 1 PNG, answer, end.
void BM_helper_start(benchmark::State& state) {
    FIBITMAP* one = FreeImage_Allocate(1, 1, 32);
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_PNG, one, memory, 0);
    BYTE* data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    for (auto _ : state) {
        FIBITMAP* decoded = kv::image_decode::decode(data, size, FIF_PNG, 0);
        benchmark::DoNotOptimize(decoded);
        if (decoded) FreeImage_Unload(decoded);
    }
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(one);
}

// Carrying a decoded photograph across as the program does: the helper
// writing the answer into a memory file, the program reading it into its
// buffer and building the bitmap over it.
void BM_helper_transfer(benchmark::State& state) {
    const int64_t kind = state.range(0);
    const QByteArray bytes = read_all(test_files().path(kind));
    FIBITMAP* decoded = kv::image_decode::decode_in_process(bytes.constData(), std::size_t(bytes.size()),
                                                            decode_format(kind), decode_flags(kind));
    for (auto _ : state) {
        const int fd = ::memfd_create("bench-answer", MFD_CLOEXEC);
        kv::image_decode::write_answer(fd, decoded);
        uint64_t size = 0;
        const std::shared_ptr<unsigned char> answer = kv::image_decode::read_memory_file(fd, size);
        FIBITMAP* back = answer ? kv::image_decode::read_answer_over(answer.get(), size) : nullptr;
        benchmark::DoNotOptimize(back);
        if (back) FreeImage_Unload(back);
        ::close(fd);
    }
    FreeImage_Unload(decoded);
    report(state);
}

void BM_stage_container_load(benchmark::State& state) {
    const QString& path = test_files().path(state.range(0));
    quiet_stdout quiet;
    for (auto _ : state) {
        kv::image_freeimage image(path, false, {});
        benchmark::DoNotOptimize(image.data());
    }
    report(state);
}

void BM_stage_profile_and_transforms(benchmark::State& state) {
    bitmap image = loaded(state.range(0));
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    for (auto _ : state) {
        image.image.set_icc_profile(srgb);
        benchmark::DoNotOptimize(image.image.get_icc_profile_transform());
    }
    cmsCloseProfile(srgb);
}

// The load's way, spread over the workers; range(1) is the worker count.
void BM_stage_profile_conversion(benchmark::State& state) {
    bitmap image = loaded(state.range(0));
    kv::global_storage<std::string, int>::set("custom_core_count", int(state.range(1)));
    void* transform = image.image.get_icc_profile_transform();
    for (auto _ : state) {
        kv::transform_rows(transform, image.image.data_row(0), image.image.width(), image.image.height(),
                           image.image.bytes_per_line());
        benchmark::DoNotOptimize(image.image.data());
    }
    kv::global_storage<std::string, int>::erase("custom_core_count");
    report(state);
}

// range(1) is the worker count.
void BM_stage_orientation(benchmark::State& state) {
    bitmap image = loaded(state.range(0));
    kv::global_storage<std::string, int>::set("custom_core_count", int(state.range(1)));
    for (auto _ : state) {
        image.correct_orientation(8);
        benchmark::DoNotOptimize(image.image.data());
    }
    kv::global_storage<std::string, int>::erase("custom_core_count");
    report(state);
}

// What the load did before it brought the decoded pixels upright and to their
// working form in one pass: FreeImage's flip and conversion, on one thread.
void BM_stage_flip_and_convert_freeimage(benchmark::State& state) {
    const int64_t kind = state.range(0);
    const QByteArray bytes = read_all(test_files().path(kind));
    FIBITMAP* decoded = kv::image_decode::decode_in_process(bytes.constData(), std::size_t(bytes.size()),
                                                            decode_format(kind), decode_flags(kind));
    for (auto _ : state) {
        FreeImage_FlipVertical(decoded);
        FIBITMAP* working =
            FreeImage_GetBPP(decoded) == 24 ? FreeImage_ConvertTo32Bits(decoded) : FreeImage_ConvertToRGBA16(decoded);
        benchmark::DoNotOptimize(working);
        FreeImage_Unload(working);
    }
    FreeImage_Unload(decoded);
    report(state);
}

// The peer: vips decoding the JPEG (and turning it upright by its
// orientation tag) into its own raw format in the temporary folder, whole
// process included. Skipped where vips is not installed.
void vips_run(benchmark::State& state, const char* operation) {
    const QString vips = QStandardPaths::findExecutable("vips");
    if (vips.isEmpty()) {
        state.SkipWithError("vips is not installed");
        return;
    }
    const QString out = test_files().dir.filePath("peer.v");
    for (auto _ : state) {
        QProcess process;
        process.start(vips, {operation, test_files().jpeg, out});
        if (!process.waitForFinished(-1) || process.exitCode() != 0) {
            state.SkipWithError("vips failed");
            break;
        }
    }
    QFile::remove(out);
    report(state);
}

void BM_peer_vips_decode(benchmark::State& state) {
    vips_run(state, "copy");
}
void BM_peer_vips_decode_and_turn(benchmark::State& state) {
    vips_run(state, "autorot");
}

void BM_stage_raw_corrections(benchmark::State& state) {
    const bitmap source = loaded(state.range(0));
    quiet_stdout quiet;
    for (auto _ : state) {
        state.PauseTiming();
        bitmap image = source;
        state.ResumeTiming();
        image.gamma(1.0f / 2.2f);
        image.adjust_black_white(0.1f);
        benchmark::DoNotOptimize(image.image.data());
    }
    report(state);
}

void BM_save_jpeg_whole(benchmark::State& state) {
    const bitmap image = loaded(0);
    const QString out = test_files().dir.filePath("saved.jpg");
    for (auto _ : state)
        benchmark::DoNotOptimize(image.save(out, "", 95, kv::save_libraries::freeimage, true, true, false));
    report(state);
}

void BM_save_jpeg_pixels(benchmark::State& state) {
    const bitmap image = loaded(0);
    const QString out = test_files().dir.filePath("pixels.jpg");
    for (auto _ : state) benchmark::DoNotOptimize(image.image.save(out, 95, kv::save_libraries::freeimage));
    report(state);
}

void BM_save_exiftool_write(benchmark::State& state) {
    const bitmap image = loaded(0);
    const QString out = test_files().dir.filePath("tags.jpg");
    image.image.save(out, 95, kv::save_libraries::freeimage);
    kv::exif_tag_map tags = image.tags;
    tags.erase("Orientation");
    tags["Orientation#"] = "1";
    tags["ExifImageWidth"] = QString::number(image.image.width());
    tags["ExifImageHeight"] = QString::number(image.image.height());
    tags = kv::exiftool::remove_nonwriteable_tags(tags, false);
    for (auto _ : state) benchmark::DoNotOptimize(kv::exiftool::write_tags(out, tags));
}

}  // namespace

// CPU time: of the whole process, workers included (not of the helper).
#define PER_FILE(bm) \
    BENCHMARK(bm)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()
PER_FILE(BM_load_whole);
PER_FILE(BM_load_whole_in_process);
PER_FILE(BM_stage_exiftool_read);
PER_FILE(BM_stage_decode);
PER_FILE(BM_stage_decode_isolated);
PER_FILE(BM_stage_decode_warm);
PER_FILE(BM_helper_transfer);
BENCHMARK(BM_helper_start)->Unit(benchmark::kMillisecond)->UseRealTime();
PER_FILE(BM_stage_container_load);
PER_FILE(BM_stage_profile_and_transforms);
// Load stages on 1 and 8 workers.
#define PER_FILE_AND_WORKERS(bm)           \
    BENCHMARK(bm)                          \
        ->ArgsProduct({{0, 1, 2}, {1, 8}}) \
        ->Unit(benchmark::kMillisecond)    \
        ->MeasureProcessCPUTime()          \
        ->UseRealTime()
PER_FILE_AND_WORKERS(BM_stage_profile_conversion);
PER_FILE_AND_WORKERS(BM_stage_orientation);
PER_FILE(BM_stage_flip_and_convert_freeimage);
BENCHMARK(BM_peer_vips_decode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_peer_vips_decode_and_turn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_stage_raw_corrections)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_save_jpeg_whole)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_save_jpeg_pixels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_save_exiftool_write)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // ExifTool's bridge waits for answers through Qt's event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kv::exiftool::shutdown();
    return 0;
}
