#include "fit_into.h"

#include <cmath>
#include <limits>

namespace {

// Truncation toward zero without the undefined behaviour of converting a
// value outside int (or NaN) to int.
int truncated(double v) {
    if (std::isnan(v)) return 0;
    if (v >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

void fit_into(double w, double h, double box_w, double box_h, int& out_w, int& out_h) {
    if (w <= 0 && h <= 0) {
        out_w = out_h = 0;
        return;
    }
    const double q = w / h;
    if (q > box_w / box_h) {
        out_w = truncated(box_w);
        out_h = truncated(box_w / q);
    } else {
        out_w = truncated(q * box_h);
        out_h = truncated(box_h);
    }
}
