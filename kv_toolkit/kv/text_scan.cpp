#include "kv/text_scan.h"

#include <cmath>

namespace kv {

namespace {

double power_of_ten(double exponent) {
    return std::pow(10.0, exponent);
}

// The exponent as an integer. Anything beyond a few hundred already makes
// the result zero or infinite, so the clamp changes no result; it only keeps
// the conversion defined for huge or NaN mantissas.
int exponent_of(double value) {
    if (std::isnan(value)) return 0;
    const double limit = 100000.0;
    return static_cast<int>(std::trunc(std::fmax(-limit, std::fmin(limit, value))));
}

}  // namespace

double parse_number(const std::string& text, double fallback) {
    double with_point = 0.0;  // the digits read so far with the decimal point placed
    double all_digits = 0.0;  // the digits read so far as one integer
    int place = 1;            // place of the next digit in with_point
    int integer_place = 1;    // place of the next digit in all_digits
    bool negative = false;
    int exponent = 0;
    char first_separator = 0;
    int separator_mode = 0;  // 0 none met, 1 decimal point met, 2 a separator repeated
    bool digit_seen = false;

    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const char c = *it;
        if (c == 'e' || c == 'E') {
            exponent = exponent_of(negative ? -with_point : with_point);
            with_point = 0.0;
            all_digits = 0.0;
            place = 1;
            integer_place = 1;
            negative = false;
        } else if (c == '.' || c == ',') {
            if (first_separator == 0)
                first_separator = c;
            else if (c == first_separator)
                separator_mode = 2;
            if (separator_mode == 0) {
                with_point /= power_of_ten(place - 1);
                separator_mode = 1;
                place = 1;
            }
        } else if (c == '-') {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            const int digit = c - '0';
            with_point += digit * power_of_ten(place - 1);
            all_digits += digit * power_of_ten(integer_place - 1);
            ++place;
            ++integer_place;
            digit_seen = true;
        }
    }

    if (!digit_seen && separator_mode != 2 && exponent == 0) return fallback;
    double value = separator_mode == 2 ? all_digits : with_point;
    if (negative) value = -value;
    if (exponent != 0) value *= power_of_ten(exponent);
    return value;
}

bool starts_with(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace kv
