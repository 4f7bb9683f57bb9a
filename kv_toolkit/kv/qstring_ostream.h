#pragma once
// Paths and other texts in the diagnostics on standard output and error.

#include <QString>

#include <ostream>

// The string's UTF-8 bytes, without terminator or line end. In the global
// namespace so that argument-dependent lookup finds it from any namespace.
std::ostream& operator<<(std::ostream& stream, const QString& text);
