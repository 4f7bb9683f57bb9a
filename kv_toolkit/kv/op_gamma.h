#pragma once
// Gamma: kv::image_unified::gamma(exponent).
//
// Contract:
// - Every colour channel v of maximum m (255, or 65535 for the 16-bit
//   channels of 8-byte pixels) becomes round(m * (v / m)^exponent), limited
//   to 0..m (NaN gives 0), read from a table of every value made once per
//   call: in single precision for 8-bit channels, in double for 16-bit ones.
//   Alpha stays.
// - Serves 1, 4 and 8 bytes per pixel (8 for kv::image_freeimage only).
//   Any other size prints "gamma does not support images with N bytes per
//   pixel. Only 1, 4 or 8 bytes per pixel are supported." on standard output
//   and changes nothing; it is not an error.
// - The timer "gamma" prints its report with the steps "calc gamma lut 8bit"
//   (or "16bit") and "apply lut".
// - The table is applied on the worker threads.

#include "kv/image_unified.h"
