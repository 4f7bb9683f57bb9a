#pragma once
// Reading numbers and keywords out of the lines of text files written by
// other programs (LUT files), where the number format is not known in
// advance: decimal point or comma, thousands separators, exponents.

#include <string>

namespace kv {

// The number in the text, read from its last character to its first: the
// rightmost separator ("." or ",") is the decimal point and the other kind
// a thousands separator (1.234,5 and 1,234.5 are both 1234.5); a separator
// that occurs twice makes all digits one integer (1,234,567); "e" or "E"
// starts an exponent (2.5e-3); a minus sign anywhere in the mantissa
// negates it (5- is -5). Blanks, "+" and letters are ignored. Text without
// a digit gives fallback. Absurdly long digit strings give an infinite or
// NaN result (never undefined behaviour): callers check what they accept.
double parse_number(const std::string& text, double fallback);

// Whether text begins with prefix (false when text is shorter).
bool starts_with(const std::string& text, const std::string& prefix);

}  // namespace kv
