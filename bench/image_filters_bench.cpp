// Speed of the soft-edge filters on a 6000 x 4000 mask and BGRA image with
// soft-edged opaque shapes on transparency.
//
// - box1, box4 (blur_box, both directions), stack (blur, calling thread
//   only) at radii 2, 20 and 200; adjacent1, adjacent4
//   (blur_transparent_adjacent) and shrink at radius 20; shadow
//   (shadow_artificial 1.5, 0.01, 0.005, 0.01, 0.005); box4_rows (the 4-byte
//   row pass alone, which runs on one worker). Each with 1, 2 and all
//   workers and with the SSE2 kernels forced beside the AVX2 ones.
// - scalar_*: straightforward separable loops with running sums on one
//   thread; stack_table: the stack blur with its division table and ring of
//   samples, as first designed.
// - cv_*: OpenCV's cv::blur (BORDER_REPLICATE), cv::erode with a (2r + 1)^2
//   rectangle on the 0/255 mask and cv::sepFilter2D with the tent kernel, at
//   the same cv::setNumThreads, when CMake found OpenCV.
// A summary with Mpixel/s and the ratios is printed at the end.

#include "quiet_stdout.h"

#include "kv/filters.h"
#include "kv/global_storage.h"
#include "kv/simd.h"

#include <benchmark/benchmark.h>

#ifdef HUVOLA_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The frame is 24,000,000 pixels; pixels is computed in 64 bits and is both the item count
// reported per call and the numerator of the Mpixel/s figures.
constexpr int width = 6000;
constexpr int height = 4000;
constexpr int64_t pixels = int64_t(width) * height;
using mask_image = kv::image_unified<kv::image_simple<1, unsigned char>>;
using bgra_image = kv::image_unified<kv::image_simple<4, unsigned char>>;
using bytes = std::vector<unsigned char>;

// std::thread::hardware_concurrency may return 0 when the count is unknown, so at least one worker
// is reported; this is also the count that "all" resolves to in result keys and in the summary.
int hardware_workers() {
    const int n = static_cast<int>(std::thread::hardware_concurrency());
    return n > 0 ? n : 1;
}
// Benchmark argument 0 means all hardware workers and any positive value is used as given;
// resolving here makes keys carry the real count, e.g. /w8 rather than /w0 on an 8-thread machine.
int workers_of(int64_t arg) {
    return arg > 0 ? int(arg) : hardware_workers();
}
// Stores n under "custom_core_count" in kv's global storage after erasing any earlier entry;
// run_filter calls it before each run and main before the warm-up calls.
void set_workers(int n) {
    kv::global_storage<std::string, int>::erase("custom_core_count");
    kv::global_storage<std::string, int>::set("custom_core_count", n);
}

// Discs and rounded bars with rims a few pixels wide.
struct fixture {
    // Three planes of one frame: mask is the soft-edged alpha, binary is 255 wherever mask is
    // nonzero and 0 elsewhere (the input of shrink, scalar_erosion and cv::erode), and bgra is 4
    // bytes per pixel with mask as its alpha.
    bytes mask, bgra, binary;
    fixture() : mask(std::size_t(pixels)), bgra(std::size_t(pixels) * 4), binary(std::size_t(pixels)) {
        struct disc {
            float x, y, r;
        };
        std::vector<disc> discs;
        // 40 discs at fixed positions from multiplying k by constants modulo the frame size, with
        // radii from 80 to 479; k = 1 gives a disc at (1543, 2711) with radius 177.
        for (int k = 0; k < 40; ++k)
            discs.push_back({float((k * 1543) % width), float((k * 2711) % height), float(80 + (k * 97) % 400)});
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Coverage is the largest over all discs, so overlapping discs merge instead of
                // adding up.
                float a = 0;
                for (const disc& d : discs) {
                    const float dx = x - d.x, dy = y - d.y;
                    // Outside a disc the ramp below is at most 0, so skipping pixels beyond the
                    // square of half-side r + 8 changes nothing and only saves the square root.
                    if (std::fabs(dx) > d.r + 8 || std::fabs(dy) > d.r + 8) continue;
                    // The rim ramps from 0 at the circle to 255 about 8 pixels inside (255 / 32 ≈
                    // 7.97); a pixel 2 pixels inside the circle gets 64.
                    a = std::max(a, std::clamp((d.r - std::sqrt(dx * dx + dy * dy)) * 32.0f, 0.0f, 255.0f));
                }
                const std::size_t i = std::size_t(y) * width + x;
                mask[i] = static_cast<unsigned char>(a);
                binary[i] = mask[i] ? 255 : 0;
                // The color channels take the low bytes of x, y and x + y, so they vary
                // everywhere, including under fully transparent pixels.
                bgra[4 * i] = static_cast<unsigned char>(x);
                bgra[4 * i + 1] = static_cast<unsigned char>(y);
                bgra[4 * i + 2] = static_cast<unsigned char>(x + y);
                bgra[4 * i + 3] = mask[i];
            }
    }
};

// Function-local static, so the fixture is built once on first use; main calls this before the
// benchmarks start so the build never falls inside a run.
const fixture& data() {
    static const fixture f;
    return f;
}

// Seconds per call by benchmark name, for the summary.
std::map<std::string, double>& results() {
    // One entry per result key; a later run with the same key replaces the earlier one, e.g. on a
    // machine with 2 hardware threads the all-workers run lands on the /w2 key.
    static std::map<std::string, double> r;
    return r;
}

// Runs op once per iteration on a fresh copy of the input (the copy is not
// timed) and records the time.
template <typename Setup, typename Op>
void timed(benchmark::State& state, const std::string& name, const Setup& setup, const Op& op) {
    // Time is taken with steady_clock around op alone, so the summary uses wall time even for
    // benchmarks registered without UseRealTime, and the setup never counts towards it.
    double total = 0;
    int64_t calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The filters work in place, so each iteration must start from the untouched input;
        // without this copy the second and third iterations would process an already filtered
        // frame.
        setup();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        op();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++calls;
    }
    // Items processed lets Google Benchmark print pixels per second beside its own timing.
    state.SetItemsProcessed(calls * pixels);
    // Mean seconds per call over the fixed iteration count set at registration.
    results()[name] = total / double(calls);
}

// Key suffix, e.g. config(8, false) gives "/w8/avx2"; summary rebuilds these same strings to look
// results up.
std::string config(int workers, bool sse2) {
    return "/w" + std::to_string(workers) + (sse2 ? "/sse2" : "/avx2");
}

// ---- The filters under test. Arguments: radius, workers (0: all), SSE2 forced.

enum class filter { box1, box4, box4_rows, adjacent1, adjacent4, shrink, shadow };

// These strings name the registered benchmarks and start each result key; summary spells them out
// again, so a rename must be made in both places. The final return covers enum values outside the
// listed ones.
const char* name_of(filter f) {
    switch (f) {
        case filter::box1:
            return "box1";
        case filter::box4:
            return "box4";
        case filter::box4_rows:
            return "box4_rows";
        case filter::adjacent1:
            return "adjacent1";
        case filter::adjacent4:
            return "adjacent4";
        case filter::shrink:
            return "shrink";
        case filter::shadow:
            return "shadow";
    }
    return "";
}

void run_filter(benchmark::State& state, filter f) {
    const int radius = int(state.range(0));
    const int workers = workers_of(state.range(1));
    const bool sse2 = state.range(2) != 0;
    // When kv::use_avx2 reports no AVX2, the non-SSE2 runs are skipped with an error, so only the
    // forced-SSE2 rows are measured and the AVX2 cells of the summary show "-".
    if (!sse2 && !kv::use_avx2()) {
        state.SkipWithError("no AVX2");
        return;
    }
    set_workers(workers);
    // The kernel choice is global: it is set before timing and put back to best at the end, so
    // stack_blur and the later runs do not inherit a forced SSE2 choice.
    kv::choose_kernels(sse2 ? kv::kernel_choice::sse2 : kv::kernel_choice::best);
    // box4, box4_rows, adjacent4 and shadow work on the BGRA image; the rest on the 1-byte mask.
    const bool four = f == filter::box4 || f == filter::box4_rows || f == filter::adjacent4 || f == filter::shadow;
    mask_image mask(kv::image_simple<1, unsigned char>(width, height));
    bgra_image image(kv::image_simple<4, unsigned char>(width, height));
    // shrink reads the 0/255 binary plane, the same input as scalar_erosion and cv::erode, so
    // their times compare like with like; the other 1-byte filters read the soft mask.
    const bytes& source = four ? data().bgra : (f == filter::shrink ? data().binary : data().mask);
    unsigned char* target = four ? image.image.data() : mask.image.data();
    quiet_stdout quiet;
    timed(
        state, std::string(name_of(f)) + "/r" + std::to_string(radius) + config(workers, sse2),
        [&] { std::memcpy(target, source.data(), source.size()); },
        [&] {
            switch (f) {
                case filter::box1:
                    mask.blur_box(radius, true, true);
                    break;
                case filter::box4:
                    image.blur_box(radius, true, true);
                    break;
                case filter::box4_rows:
                    image.blur_box(radius, true, false);
                    break;
                case filter::adjacent1:
                    mask.blur_transparent_adjacent(radius);
                    break;
                case filter::adjacent4:
                    image.blur_transparent_adjacent(radius);
                    break;
                case filter::shrink:
                    mask.shrink_from_transparent(radius);
                    break;
                case filter::shadow:
                    // The shadow takes fractions of the image rather than a radius, so it is
                    // registered with radius 0 only to give it the key "shadow/r0".
                    image.shadow_artificial(1.5f, 0.01f, 0.005f, 0.01f, 0.005f);
                    break;
            }
        });
    kv::choose_kernels(kv::kernel_choice::best);
}

// Registered with radius only, so its key is "stack/r<radius>" with no worker or kernel suffix;
// summary compares it with stack_table and with the one-thread cv_tent.
void stack_blur(benchmark::State& state) {
    const int radius = int(state.range(0));
    bgra_image image(kv::image_simple<4, unsigned char>(width, height));
    quiet_stdout quiet;
    timed(
        state, "stack/r" + std::to_string(radius),
        [&] { std::memcpy(image.image.data(), data().bgra.data(), data().bgra.size()); }, [&] { image.blur(radius); });
}

// ---- Scalar references on one thread.

// One pass of a window filter over lines of n samples (stride apart), count
// lines (line_step apart), channels interleaved.
void box_pass(const unsigned char* in, unsigned char* out, int64_t n, int64_t stride, int64_t lines, int64_t line_step,
              int channels, int r) {
    // Each output is the rounded mean of 2r + 1 samples; edge indices are clamped, which
    // replicates the border as BORDER_REPLICATE does in the OpenCV runs. For r = 2 at i = 0 the
    // window is s[0] three times plus s[1] and s[2], times 1/5.
    const float q = 1.0f / float(2 * r + 1);
    for (int64_t l = 0; l < lines; ++l)
        for (int c = 0; c < channels; ++c) {
            const unsigned char* s = in + l * line_step + c;
            unsigned char* d = out + l * line_step + c;
            auto at = [&](int64_t i) { return int32_t(s[std::clamp<int64_t>(i, 0, n - 1) * stride]); };
            // The int32 sum is at most 255 (2r + 1), 102,255 for r = 200.
            int32_t sum = 0;
            // Priming the window before the loop lets each output cost one add and one subtract,
            // whatever r is.
            for (int64_t j = -r; j <= r; ++j) sum += at(j);
            for (int64_t i = 0; i < n; ++i) {
                d[i * stride] = static_cast<unsigned char>(std::lrint(float(sum) * q));
                // Slides the window: adds the sample entering at i + r + 1 and drops the one
                // leaving at i - r; near the end of a line the entering index is clamped to n - 1.
                sum += at(i + r + 1) - at(i - r);
            }
        }
}

// The first pass runs along rows (samples channels apart, lines a row apart), the second along
// columns (samples a row apart, lines channels apart), so each channel is blurred separably; temp
// keeps the row pass from reading its own output.
void scalar_box(bytes& image, int channels, int r) {
    bytes temp(image.size());
    box_pass(image.data(), temp.data(), width, channels, height, int64_t(width) * channels, channels, r);
    box_pass(temp.data(), image.data(), height, int64_t(width) * channels, width, channels, channels, r);
}

void scalar_adjacent1(bytes& image, int r) {
    // n is the window sum when all 2r + 1 samples are 255; for r = 20 it is 10,455, so c = 5,227.5
    // and s2 ≈ 0.0488.
    const float n = float(255 * (2 * r + 1));
    const float s1 = 255.0f / n, c = 0.5f * n, s2 = 255.0f / (n - c);
    bytes temp(image.size());
    for (int64_t y = 0; y < height; ++y) {
        const unsigned char* s = &image[std::size_t(y * width)];
        unsigned char* d = &temp[std::size_t(y * width)];
        auto at = [&](int64_t i) { return int32_t(s[std::clamp<int64_t>(i, 0, width - 1)]); };
        int32_t sum = 0;
        for (int64_t j = -r; j <= r; ++j) sum += at(j);
        for (int64_t x = 0; x < width; ++x) {
            // Row pass: zero pixels stay zero, others take the window mean (sum times 255 / n
            // equals sum / (2r + 1)), capped at 255 and truncated.
            d[x] = s[x] == 0 ? 0 : static_cast<unsigned char>(std::min(255.0f, float(sum) * s1));
            sum += at(x + r + 1) - at(x - r);
        }
    }
    for (int64_t x = 0; x < width; ++x) {
        auto at = [&](int64_t i) {
            return int32_t(temp[std::size_t(std::clamp<int64_t>(i, 0, height - 1) * width + x)]);
        };
        int32_t sum = 0;
        for (int64_t j = -r; j <= r; ++j) sum += at(j);
        for (int64_t y = 0; y < height; ++y) {
            // Column pass: only pixels nonzero after the row pass are written; half the full sum
            // maps to 0 and the full sum to 255, clamped outside. For r = 20, a column sum of
            // 7,841 gives (7,841 - 5,227.5) × 0.0488 ≈ 127.
            if (temp[std::size_t(y * width + x)] != 0)
                image[std::size_t(y * width + x)] =
                    static_cast<unsigned char>(std::clamp((float(sum) - c) * s2, 0.0f, 255.0f));
            sum += at(y + r + 1) - at(y - r);
        }
    }
}

void scalar_adjacent4(bytes& image, int r) {
    // half is the truncated half of the full window sum, 5,227 for r = 20, and scale maps full -
    // half onto 255.
    const int32_t full = 255 * (2 * r + 1), half = int32_t(float(full) * 0.5f);
    const float scale = 255.0f / float(full - half);
    // Only nonzero alpha is changed, so transparent pixels stay transparent; the value is rounded
    // and clamped to 0..255.
    auto ramp = [&](unsigned char& a, int32_t sum) {
        if (a != 0) a = static_cast<unsigned char>(std::clamp(std::lrint(float(sum - half) * scale), 0L, 255L));
    };
    // temp starts as a full copy so the color bytes survive in it; the row pass reads alpha from
    // image and writes alpha into temp.
    bytes temp = image;
    for (int64_t y = 0; y < height; ++y) {
        const unsigned char* s = &image[std::size_t(y * width * 4)];
        unsigned char* d = &temp[std::size_t(y * width * 4)];
        auto at = [&](int64_t i) { return int32_t(s[std::clamp<int64_t>(i, 0, width - 1) * 4 + 3]); };
        int32_t sum = 0;
        for (int64_t j = -r; j <= r; ++j) sum += at(j);
        for (int64_t x = 0; x < width; ++x) {
            ramp(d[x * 4 + 3], sum);
            sum += at(x + r + 1) - at(x - r);
        }
    }
    // image now holds the row result too; the column pass reads its sums from temp, which is not
    // written again, and writes alpha into image.
    image = temp;
    for (int64_t x = 0; x < width; ++x) {
        auto at = [&](int64_t i) {
            return int32_t(temp[std::size_t((std::clamp<int64_t>(i, 0, height - 1) * width + x) * 4 + 3)]);
        };
        int32_t sum = 0;
        for (int64_t j = -r; j <= r; ++j) sum += at(j);
        for (int64_t y = 0; y < height; ++y) {
            ramp(image[std::size_t((y * width + x) * 4 + 3)], sum);
            sum += at(y + r + 1) - at(y - r);
        }
    }
}

void scalar_erosion(bytes& image, int r) {
    bytes temp(image.size());
    for (int64_t y = 0; y < height; ++y) {
        const unsigned char* s = &image[std::size_t(y * width)];
        // Counts zeros in the window instead of taking a minimum: a pixel stays 255 only when the
        // count is 0, so on the 0/255 input the two passes keep 255 only where the whole (2r + 1)
        // by (2r + 1) square, edges replicated, holds no zero.
        auto zero = [&](int64_t i) { return int32_t(s[std::clamp<int64_t>(i, 0, width - 1)] == 0); };
        int32_t count = 0;
        for (int64_t j = -r; j <= r; ++j) count += zero(j);
        for (int64_t x = 0; x < width; ++x) {
            temp[std::size_t(y * width + x)] = count == 0 ? 255 : 0;
            count += zero(x + r + 1) - zero(x - r);
        }
    }
    for (int64_t x = 0; x < width; ++x) {
        auto zero = [&](int64_t i) {
            return int32_t(temp[std::size_t(std::clamp<int64_t>(i, 0, height - 1) * width + x)] == 0);
        };
        int32_t count = 0;
        for (int64_t j = -r; j <= r; ++j) count += zero(j);
        for (int64_t y = 0; y < height; ++y) {
            // Pixels with no zero in their column window keep their input value, which on the
            // binary input is already 255.
            if (count != 0) image[std::size_t(y * width + x)] = 0;
            count += zero(y + r + 1) - zero(y - r);
        }
    }
}

void scalar_shadow(bytes& image) {
    // All sizes are fractions of the longer side, 6000: blur and shift are 60 pixels, cut and
    // widen 30, the same fractions as the shadow_artificial call in run_filter.
    const int longer = std::max(width, height);
    const int blur = int(float(longer) * 0.01f), cut = int(float(longer) * 0.005f), shift = int(float(longer) * 0.01f),
              widen = int(float(longer) * 0.005f);
    const std::size_t count = std::size_t(pixels);
    bytes shadow(count), cutout(count, 0), temp(count);
    for (int64_t i = 0; i < pixels; ++i) shadow[std::size_t(i)] = image[std::size_t(4 * i + 3)];
    // cutout is the alpha moved up by shift rows; its last shift rows stay 0 from the
    // initialisation.
    for (int64_t y = 0; y + shift < height; ++y)
        std::memcpy(&cutout[std::size_t(y * width)], &shadow[std::size_t((y + shift) * width)], width);
    // A horizontal-only box of radius widen followed by setting any nonzero value to 255 widens
    // the shape sideways; a single 255 in a 61-wide window still rounds to 4, so it spreads the
    // full 30 pixels each way.
    box_pass(cutout.data(), temp.data(), width, 1, height, width, 1, widen);
    cutout.swap(temp);
    for (auto& v : cutout) v = v ? 255 : 0;
    // Three box blurs of radius cut soften the cutout; the shadow gets two of radius blur, is
    // multiplied by 1.5 with a cap at 255, then is blurred once more.
    for (int k = 0; k < 3; ++k) scalar_box(cutout, 1, cut);
    for (int k = 0; k < 2; ++k) scalar_box(shadow, 1, blur);
    for (auto& v : shadow) v = static_cast<unsigned char>(std::min(float(v) * 1.5f, 255.0f));
    scalar_box(shadow, 1, blur);
    for (int64_t i = 0; i < pixels; ++i) {
        unsigned char* p = &image[std::size_t(4 * i)];
        // The shadow counts only where it exceeds the cutout; colors are multiplied by alpha with
        // integer division by 255, and the shadow is added to alpha with a cap at 255.
        const int s = std::max(0, int(shadow[std::size_t(i)]) - int(cutout[std::size_t(i)]));
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] * p[3] / 255);
        p[3] = static_cast<unsigned char>(std::min(255, p[3] + s));
    }
}

// The stack blur as first designed: 32-bit sums, a division table of
// 256 (r + 1)^2 entries and a ring of 2r + 1 samples per channel.
void stack_table(bytes& image, int r) {
    // d = (r + 1)^2 is the sum of the tent weights r + 1 - |j| for j from -r to r; for r = 2 they
    // are 1, 2, 3, 2, 1 and d = 9. table[sum] = sum / d replaces the division, and sums reach at
    // most 255 d, so 256 d entries cover them.
    const int64_t d = int64_t(r + 1) * (r + 1);
    std::vector<int32_t> table(std::size_t(256 * d));
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = int32_t(i / std::size_t(d));
    // planes keeps the row results as int32 between the passes; they are already divided, so the
    // column pass sees values 0..255 and can use the same table.
    std::vector<int32_t> planes(std::size_t(pixels) * 4);
    // One ring of 2r + 1 slots per channel, interleaved; each line refills the slots of its
    // channel before using them, so one ring serves every line.
    std::vector<int32_t> stack(std::size_t(2 * r + 1) * 4);
    auto line = [&](auto in, auto out, int64_t n) {
        for (int c = 0; c < 4; ++c) {
            // outgoing holds the samples from the left end up to the centre, incoming those right
            // of it; taking outgoing from sum and adding incoming once the new sample is in shifts
            // every weight by one place.
            int32_t sum = 0, incoming = 0, outgoing = 0;
            for (int64_t j = -r; j <= r; ++j) {
                const int32_t v = in(std::clamp<int64_t>(j, 0, n - 1), c);
                stack[std::size_t((j + r) * 4 + c)] = v;
                sum += v * int32_t(r + 1 - std::abs(j));
                (j > 0 ? incoming : outgoing) += v;
            }
            int64_t pointer = r;
            for (int64_t p = 0; p < n; ++p) {
                out(p, c, table[std::size_t(sum)]);
                sum -= outgoing;
                // start equals (pointer + r + 1) mod (2r + 1), the slot of the oldest sample; at
                // the first step pointer = r gives slot 0, the sample for j = -r.
                const int64_t start = (pointer - r + 2 * r + 1) % (2 * r + 1);
                int32_t& slot = stack[std::size_t(start * 4 + c)];
                outgoing -= slot;
                // Only the upper clamp is needed because p + r + 1 is never negative.
                slot = in(std::min<int64_t>(p + r + 1, n - 1), c);
                incoming += slot;
                sum += incoming;
                // The slot after the old centre holds the new centre sample, which moves from the
                // incoming half to the outgoing one.
                pointer = (pointer + 1) % (2 * r + 1);
                const int32_t v = stack[std::size_t(pointer * 4 + c)];
                outgoing += v;
                incoming -= v;
            }
        }
    };
    // Rows first into planes, then columns back into image; the generic lambda line is
    // instantiated once for each pair of accessors.
    for (int64_t y = 0; y < height; ++y)
        line([&](int64_t x, int c) { return int32_t(image[std::size_t((y * width + x) * 4 + c)]); },
             [&](int64_t x, int c, int32_t v) { planes[std::size_t((y * width + x) * 4 + c)] = v; }, width);
    for (int64_t x = 0; x < width; ++x)
        line([&](int64_t y, int c) { return planes[std::size_t((y * width + x) * 4 + c)]; },
             [&](int64_t y, int c, int32_t v) {
                 image[std::size_t((y * width + x) * 4 + c)] = static_cast<unsigned char>(v);
             },
             height);
}

enum class reference { box1, box4, adjacent1, adjacent4, erosion, shadow, stack_table };

void run_reference(benchmark::State& state, reference which, const char* name) {
    const int radius = int(state.range(0));
    // The choice of fixture plane follows the same split as run_filter, so each reference works on
    // the same input as the filter it is compared with.
    const bool four = which == reference::box4 || which == reference::adjacent4 || which == reference::shadow ||
                      which == reference::stack_table;
    const bytes& source = four ? data().bgra : (which == reference::erosion ? data().binary : data().mask);
    // The copy assignment in setup restores image before each call; image starts empty and takes
    // the size of source on the first copy.
    bytes image;
    timed(
        state, std::string(name) + "/r" + std::to_string(radius), [&] { image = source; },
        [&] {
            switch (which) {
                case reference::box1:
                    scalar_box(image, 1, radius);
                    break;
                case reference::box4:
                    scalar_box(image, 4, radius);
                    break;
                case reference::adjacent1:
                    scalar_adjacent1(image, radius);
                    break;
                case reference::adjacent4:
                    scalar_adjacent4(image, radius);
                    break;
                case reference::erosion:
                    scalar_erosion(image, radius);
                    break;
                case reference::shadow:
                    scalar_shadow(image);
                    break;
                case reference::stack_table:
                    stack_table(image, radius);
                    break;
            }
        });
}

#ifdef HUVOLA_HAVE_OPENCV
enum class opencv_op { blur1, blur4, erode, tent4 };

void run_opencv(benchmark::State& state, opencv_op op, const char* name) {
    const int radius = int(state.range(0));
    const int workers = workers_of(state.range(1));
    cv::setNumThreads(workers);
    const bool four = op == opencv_op::blur4 || op == opencv_op::tent4;
    const bytes& source = four ? data().bgra : (op == opencv_op::erode ? data().binary : data().mask);
    // The Mat wraps the fixture's buffer without copying; it is only read, as every result goes to
    // out, so the setup step is empty.
    cv::Mat in(height, width, four ? CV_8UC4 : CV_8UC1, const_cast<unsigned char*>(source.data()));
    cv::Mat out;
    // side is the window width 2r + 1, used by the box, the erosion square and the tent.
    const int side = 2 * radius + 1;
    cv::Mat tent(1, side, CV_32F);
    // The tent has the same weights as stack_table, divided by (r + 1)^2 so each 1-D kernel sums
    // to 1; for r = 2 that is 1/9, 2/9, 3/9, 2/9, 1/9.
    for (int j = -radius; j <= radius; ++j)
        tent.at<float>(0, j + radius) = float(radius + 1 - std::abs(j)) / float((radius + 1) * (radius + 1));
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side, side));
    timed(
        state, std::string(name) + "/r" + std::to_string(radius) + "/w" + std::to_string(workers), [] {},
        [&] {
            switch (op) {
                case opencv_op::blur1:
                case opencv_op::blur4:
                    cv::blur(in, out, cv::Size(side, side), cv::Point(-1, -1), cv::BORDER_REPLICATE);
                    break;
                case opencv_op::erode:
                    cv::erode(in, out, element, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
                    break;
                case opencv_op::tent4:
                    cv::sepFilter2D(in, out, -1, tent, tent, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
                    break;
            }
        });
    // setNumThreads(-1) returns OpenCV to its default thread count, so later runs are not held to
    // this one.
    cv::setNumThreads(-1);
}
#endif

// ---- Summary.

double get(const std::string& key) {
    // Missing keys give -1, which mpx and ratio print as "-"; a skipped or unregistered run shows
    // up this way.
    const auto it = results().find(key);
    return it == results().end() ? -1.0 : it->second;
}

std::string mpx(const std::string& key) {
    const double s = get(key);
    char buf[32];
    if (s <= 0) return "-";
    // Mpixel/s from seconds per call: 24,000,000 pixels in 0.012 s prints 2000.
    std::snprintf(buf, sizeof buf, "%.0f", double(pixels) / s / 1e6);
    return buf;
}

std::string ratio(const std::string& a, const std::string& b) {
    const double x = get(a), y = get(b);
    char buf[32];
    if (x <= 0 || y <= 0) return "-";
    // A ratio of two times, so a scalar time over ours reads as a speed-up, e.g. 0.9 s over 0.03 s
    // prints 30.00.
    std::snprintf(buf, sizeof buf, "%.2f", x / y);
    return buf;
}

// worker_counts are resolved counts, so the keys built here match those config produced.
void summary(const std::vector<int>& worker_counts) {
    std::printf("\nSummary, %d x %d (Mpixel/s; ratios of times)\n", width, height);
    const int all = hardware_workers();
    const std::vector<std::string> radii = {"2", "20", "200"};
    std::printf("%-34s %6s %6s %6s | %8s\n", "filter, AVX2 (SSE2) by workers", "1", "2", "all", "SSE2/AVX2 all");
    auto row = [&](const std::string& f, const std::string& r) {
        std::string cells;
        for (int w : worker_counts) {
            const std::string key = f + "/r" + r + "/w" + std::to_string(w);
            // Each cell is the AVX2 speed with the forced-SSE2 speed in parentheses, for each
            // worker count in turn.
            cells += " " + mpx(key + "/avx2") + " (" + mpx(key + "/sse2") + ")";
        }
        const std::string k = f + "/r" + r + "/w" + std::to_string(all);
        std::printf("%-18s r %-4s %s | %s\n", f.c_str(), r.c_str(), cells.c_str(),
                    ratio(k + "/sse2", k + "/avx2").c_str());
    };
    for (const char* f : {"box1", "box4", "box4_rows"})
        for (const auto& r : radii) row(f, r);
    for (const char* f : {"adjacent1", "adjacent4", "shrink"}) row(f, "20");
    row("shadow", "0");
    for (const auto& r : radii)
        std::printf("stack r %-4s %s Mpixel/s, table version %s Mpixel/s, time ratio %s\n", r.c_str(),
                    mpx("stack/r" + r).c_str(), mpx("stack_table/r" + r).c_str(),
                    ratio("stack/r" + r, "stack_table/r" + r).c_str());

    // The comparisons with the scalar loops, the row-pass share and the radius ratios all use the
    // all-workers AVX2 runs.
    const std::string wall = "/w" + std::to_string(all) + "/avx2";
    std::printf("\nAgainst the scalar loops (one thread), all workers, AVX2: speed-up\n");
    for (const auto& r : radii) {
        std::printf("  box1 r %s: %s   box4 r %s: %s\n", r.c_str(),
                    ratio("scalar_box1/r" + r, "box1/r" + r + wall).c_str(), r.c_str(),
                    ratio("scalar_box4/r" + r, "box4/r" + r + wall).c_str());
    }
    std::printf("  adjacent1 r 20: %s   adjacent4 r 20: %s   shrink r 20: %s   shadow: %s\n",
                ratio("scalar_adjacent1/r20", "adjacent1/r20" + wall).c_str(),
                ratio("scalar_adjacent4/r20", "adjacent4/r20" + wall).c_str(),
                ratio("scalar_erosion/r20", "shrink/r20" + wall).c_str(),
                ratio("scalar_shadow/r0", "shadow/r0" + wall).c_str());
    // box4_rows time over box4 time gives the fraction of the full blur spent in the 4-byte row
    // pass.
    std::printf("4-byte row pass share of box4, all workers: r 2 %s, r 20 %s, r 200 %s\n",
                ratio("box4_rows/r2" + wall, "box4/r2" + wall).c_str(),
                ratio("box4_rows/r20" + wall, "box4/r20" + wall).c_str(),
                ratio("box4_rows/r200" + wall, "box4/r200" + wall).c_str());
    // A ratio near 1 means the radius 200 run took about as long as the radius 2 run.
    std::printf("radius 200 against radius 2 (time):");
    for (const char* f : {"box1", "box4"})
        std::printf(" %s %s", f, ratio(std::string(f) + "/r200" + wall, std::string(f) + "/r2" + wall).c_str());
    std::printf(" stack %s\n", ratio("stack/r200", "stack/r2").c_str());
#ifdef HUVOLA_HAVE_OPENCV
    std::printf("\nAgainst OpenCV (time ours / OpenCV's, AVX2, same thread count)\n");
    for (int w : worker_counts) {
        const std::string ws = "/w" + std::to_string(w);
        std::printf("  %d workers:", w);
        for (const auto& r : radii)
            std::printf(" box1 r%s %s, box4 r%s %s;", r.c_str(),
                        ratio("box1/r" + r + ws + "/avx2", "cv_blur_8uc1/r" + r + ws).c_str(), r.c_str(),
                        ratio("box4/r" + r + ws + "/avx2", "cv_blur_8uc4/r" + r + ws).c_str());
        std::printf(" shrink r20 %s\n", ratio("shrink/r20" + ws + "/avx2", "cv_erode/r20" + ws).c_str());
    }
    // The stack blur runs on the calling thread only, so it is set against cv_tent, which is
    // registered for one thread.
    for (const auto& r : radii)
        std::printf("  stack r%s against cv::sepFilter2D tent, %d workers: %s\n", r.c_str(), 1,
                    ratio("stack/r" + r, "cv_tent/r" + r + "/w1").c_str());
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const int all = hardware_workers();
    // The passes' pools take their size from their first call: make it with
    // all workers, so that later runs with fewer stripes are not mistaken for
    // runs on fewer threads.
    set_workers(all);
    {
        quiet_stdout quiet;
        // The 64 × 64 calls below are those first calls, covering the 1- and 4-byte box passes and
        // the shadow, on opaque white images.
        mask_image m(kv::image_simple<1, unsigned char>(64, 64));
        bgra_image b(kv::image_simple<4, unsigned char>(64, 64));
        std::memset(m.image.data(), 255, 64 * 64);
        std::memset(b.image.data(), 255, 64 * 64 * 4);
        m.blur_box(1, true, true);
        b.blur_box(1, true, true);
        b.shadow_artificial(1.0f, 0.1f, 0.1f, 0.1f, 0.1f);
    }
    // Builds the shared fixture now, outside any benchmark.
    data();

    // 0 stands for all hardware workers and is resolved by workers_of in each run.
    const std::vector<int64_t> workers = {1, 2, 0};
    // 1 forces the SSE2 kernels and 0 leaves the best ones.
    const std::vector<int64_t> kernels = {1, 0};
    // Each filter is registered for every radius × workers × kernel combination with three
    // iterations; UseRealTime makes Google Benchmark's own report use wall time, as the work runs
    // on worker threads.
    auto add = [&](filter f, std::vector<int64_t> radii) {
        benchmark::RegisterBenchmark(name_of(f), [f](benchmark::State& s) { run_filter(s, f); })
            ->ArgNames({"radius", "workers", "sse2"})
            ->ArgsProduct({radii, workers, kernels})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    };
    add(filter::box1, {2, 20, 200});
    add(filter::box4, {2, 20, 200});
    add(filter::box4_rows, {2, 20, 200});
    add(filter::adjacent1, {20});
    add(filter::adjacent4, {20});
    add(filter::shrink, {20});
    add(filter::shadow, {0});
    // No UseRealTime here, as the stack blur runs on the calling thread; the summary still uses
    // the steady_clock times recorded by timed.
    benchmark::RegisterBenchmark("stack", stack_blur)
        ->ArgName("radius")
        ->Arg(2)
        ->Arg(20)
        ->Arg(200)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    // The scalar references take a radius only, since they run on one thread with no kernel
    // choice, and their keys are "<name>/r<radius>".
    auto ref = [&](reference which, const char* name, std::vector<int64_t> radii) {
        benchmark::RegisterBenchmark(name, [which, name](benchmark::State& s) { run_reference(s, which, name); })
            ->ArgName("radius")
            ->ArgsProduct({radii})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    };
    ref(reference::box1, "scalar_box1", {2, 20, 200});
    ref(reference::box4, "scalar_box4", {2, 20, 200});
    ref(reference::adjacent1, "scalar_adjacent1", {20});
    ref(reference::adjacent4, "scalar_adjacent4", {20});
    ref(reference::erosion, "scalar_erosion", {20});
    ref(reference::shadow, "scalar_shadow", {0});
    ref(reference::stack_table, "stack_table", {2, 20, 200});
#ifdef HUVOLA_HAVE_OPENCV
    auto cv = [&](opencv_op op, const char* name, std::vector<int64_t> radii, std::vector<int64_t> threads) {
        benchmark::RegisterBenchmark(name, [op, name](benchmark::State& s) { run_opencv(s, op, name); })
            ->ArgNames({"radius", "workers"})
            ->ArgsProduct({radii, threads})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    };
    cv(opencv_op::blur1, "cv_blur_8uc1", {2, 20, 200}, workers);
    cv(opencv_op::blur4, "cv_blur_8uc4", {2, 20, 200}, workers);
    cv(opencv_op::erode, "cv_erode", {20}, workers);
    // The tent runs with one thread only, matching the stack blur it is compared with.
    cv(opencv_op::tent4, "cv_tent", {2, 20, 200}, {1});
#else
    std::printf(
        "OpenCV was not found when this was built: the comparison with cv::blur, cv::erode and "
        "cv::sepFilter2D is left out.\n");
#endif

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::vector<int> counts;
    // Turns the registered worker arguments into the counts used in result keys, so 0 becomes the
    // hardware count.
    for (int64_t w : workers) counts.push_back(workers_of(w));
    summary(counts);
    return 0;
}
