#pragma once
// Black and white points: kv::image_unified::adjust_black_white(percent).
//
// Contract:
// - A histogram of the summed brightness R + G + B of every pixel gives the
//   black sum, at or below which about percent % of the pixels lie (the
//   pixel count truncated), and the white sum, at or above which as many
//   lie. Each colour value is then stretched linearly so
//   that black / 3 becomes 0 and white / 3 the maximum (255, or 65535 for
//   8-byte pixels), in single precision; alpha stays.
// - Points that met or crossed (a share of 50 % or more, no pixels) change
//   nothing.
// - Serves 4 bytes per pixel, and 8 for kv::image_freeimage. Any other size
//   prints "adjust_black_white does not support images with N bytes per
//   pixel. Only 4 or 8 bytes per pixel are supported." on standard output
//   and changes nothing; it is not an error.
// - The timer "adjust_black_white" prints its report with the steps "count
//   pixel brightness", "calculate black and white point" and "adjust image".
// - 4-byte pixels are counted on the calling thread; 8-byte pixels and the
//   stretch run on the worker threads.

#include "kv/image_unified.h"
