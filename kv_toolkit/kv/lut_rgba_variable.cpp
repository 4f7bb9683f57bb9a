#include "kv/lut_rgba_variable.h"

#include "kv/diagnostics.h"
#include "kv/misc.h"
#include "kv/text_scan.h"

#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <string>

namespace kv {

namespace {

const std::string error_prefix = "ERROR while loading 3DL LUT: ";

// Longer grid lines are refused; the split stops one field beyond, so a
// hostile line of millions of blanks costs no more than a good one.
constexpr int largest_edge = 256;

// Values are 10-, 12- or at most 16-bit codes; anything beyond (or not a
// number at all) is a broken file, not a LUT.
constexpr double largest_value = 65535.0;

// Lines of a text file, stripped of leading and trailing white space.
class line_reader {
public:
    explicit line_reader(QFile& file) : file_(file) {}

    bool next(std::string& line) {
        if (file_.atEnd()) return false;
        const QByteArray raw = file_.readLine();
        // A read error gives nothing at all; a real line has at least its end.
        if (raw.isEmpty()) return false;
        ++number_;
        line = trimmed(raw);
        return true;
    }
    int number() const { return number_; }

private:
    static std::string trimmed(const QByteArray& raw) {
        const auto blank = [](char c) {
            return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
        };
        int begin = 0;
        int end = raw.size();
        while (begin < end && blank(raw[begin])) ++begin;
        while (end > begin && blank(raw[end - 1])) --end;
        return std::string(raw.constData() + begin, static_cast<size_t>(end - begin));
    }

    QFile& file_;
    int number_ = 0;
};

bool begins_a_number(const std::string& line) {
    if (line.empty()) return false;
    const char c = line[0];
    return c == '+' || c == '-' || (c >= '0' && c <= '9');
}

[[noreturn]] void throw_out_of_range(int line, const QString& path) {
    throw kv::exception(error_prefix + "Value out of range in line " + std::to_string(line) + " of " +
                        path.toStdString() + ".");
}

// 2^ceil(log2(largest)) - 1: the largest code of the smallest bit depth that
// holds the value (1023 for 513..1024), -1 for nothing above 0.
int detected_maximum(double largest) {
    if (!(largest > 0.0)) return -1;
    const double power = std::exp2(std::ceil(std::log2(largest)));
    return static_cast<int>(power) - 1;
}

struct lattice_step {
    int lower;  // index of the lower node, 0..n-2
    float t;    // fraction toward the upper node, 0..1
};

// Where node i of the 17 lattice falls on an axis of n nodes, in single
// precision (t reaches 1.0 at i = 16).
lattice_step step_on_axis(int i, int n) {
    const float span = static_cast<float>(n - 1);
    const int lower = std::min(n - 2, static_cast<int>(std::trunc(static_cast<float>(i) * (span / 16.0f))));
    const float t = static_cast<float>(i) / (16.0f / span) - static_cast<float>(lower);
    return {lower, t};
}

// The weight 1 - t in double precision, the sum rounded to single.
float interpolate(float lower, float upper, float t) {
    return static_cast<float>(lower * (1.0 - t) + upper * t);
}

bgra<float> interpolate(const bgra<float>& lower, const bgra<float>& upper, float t) {
    return {interpolate(lower.b, upper.b, t), interpolate(lower.g, upper.g, t), interpolate(lower.r, upper.r, t),
            interpolate(lower.a, upper.a, t)};
}

}  // namespace

void lut_rgba_variable::load_3dl(QString path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw kv::exception(error_prefix + "Cannot open " + path.toStdString() + ".");
    line_reader lines(file);
    std::string line;

    // Header: comments, keywords and anything else up to the first line that
    // begins like a number, which is the grid line. "3DMESH" begins with a
    // digit, so it is tested first.
    int edge_length = 17;
    double hi = 1023.0;
    while (lines.next(line)) {
        if (starts_with(line, "#") || starts_with(line, "3DMESH") || !begins_a_number(line)) continue;
        const std::vector<std::string> grid = split(line, ' ', largest_edge);
        if (grid.size() < 2) throw kv::exception(error_prefix + "Edge length is less than 2.");
        if (grid.size() > static_cast<size_t>(largest_edge))
            throw kv::exception(error_prefix + "Edge length is more than " + std::to_string(largest_edge) + ".");
        edge_length = static_cast<int>(grid.size());
        hi = parse_number(grid.back(), 1023.0);
        if (!std::isfinite(hi) || std::fabs(hi) > largest_value) throw_out_of_range(lines.number(), path);
        break;
    }

    const uint64_t needed = static_cast<uint64_t>(edge_length) * edge_length * edge_length;
    std::vector<bgra<float>> nodes;
    // Every node takes at least "0 0 0" in the file: a short file with a large
    // grid line reserves no more than its own size calls for.
    nodes.reserve(static_cast<size_t>(std::min<uint64_t>(needed, static_cast<uint64_t>(file.size()) / 5 + 1)));
    double largest = 0.0;
    while (nodes.size() < needed && lines.next(line)) {
        if (starts_with(line, "#")) continue;
        const std::vector<std::string> fields = split(line, ' ', 3);
        if (fields.size() < 3) continue;
        const double red = parse_number(fields[0], hi);
        const double green = parse_number(fields[1], hi);
        const double blue = parse_number(fields[2], hi);
        for (double v : {red, green, blue}) {
            if (!std::isfinite(v) || v > largest_value) throw_out_of_range(lines.number(), path);
            largest = std::max(largest, v);
        }
        nodes.push_back({static_cast<float>(blue), static_cast<float>(green), static_cast<float>(red), 1.0f});
    }
    if (nodes.size() < needed) throw kv::exception(error_prefix + "Less values than needed.");

    const int detected = detected_maximum(largest);
    if (detected > hi) {
        qWarning("%s: Actual maximum data value is %d which differs from value indicated in file %d",
                 path.toUtf8().constData(), detected, static_cast<int>(hi));
        hi = detected;
    }
    // Values are codes of a bit depth: divided by hi + 1 (1024 for 10 bits),
    // so 1023 reads as 0.9990234. The grid line's first value describes the
    // input lattice, which the resampling takes as evenly spaced; it does not
    // shift the output codes.
    const double divisor = hi + 1.0;
    if (!(divisor > 0.0)) throw kv::exception(error_prefix + "The grid line's maximum is below 0.");
    const auto normalised = [hi, divisor](float v) {
        return static_cast<float>(std::max(0.0, std::min(hi, static_cast<double>(v) / divisor)));
    };
    for (bgra<float>& node : nodes) {
        node.b = normalised(node.b);
        node.g = normalised(node.g);
        node.r = normalised(node.r);
    }

    edge = static_cast<uint32_t>(edge_length);
    values = std::move(nodes);
    title.clear();
}

bgra<float> lut_rgba_variable::sample_grid_17(int r, int g, int b) const {
    KV_ASSERT(r >= 0 && r <= 16 && g >= 0 && g <= 16 && b >= 0 && b <= 16);
    const size_t n = edge;
    KV_ASSERT(n >= 2 && values.size() >= n * n * n);
    if (n == 17) return values[static_cast<size_t>(r) * 289 + static_cast<size_t>(g) * 17 + static_cast<size_t>(b)];

    const lattice_step sr = step_on_axis(r, static_cast<int>(n));
    const lattice_step sg = step_on_axis(g, static_cast<int>(n));
    const lattice_step sb = step_on_axis(b, static_cast<int>(n));
    const auto node = [&](int dr, int dg, int db) -> const bgra<float>& {
        return values[static_cast<size_t>(sr.lower + dr) * n * n + static_cast<size_t>(sg.lower + dg) * n +
                      static_cast<size_t>(sb.lower + db)];
    };
    bgra<float> along_red[2][2];
    for (int dg = 0; dg < 2; ++dg)
        for (int db = 0; db < 2; ++db) along_red[dg][db] = interpolate(node(0, dg, db), node(1, dg, db), sr.t);
    bgra<float> along_green[2];
    for (int db = 0; db < 2; ++db) along_green[db] = interpolate(along_red[0][db], along_red[1][db], sg.t);
    return interpolate(along_green[0], along_green[1], sb.t);
}

}  // namespace kv
