#pragma once
// The display transform as a table of every 24-bit colour (4096 x 4097 pixels
// of 4 bytes, pixel i the display colour of image colour i = 0xRRGGBB, the
// last row spare): how it is built and what a pass can skip.

#include "kv/image_simple.h"
#include "kv/image_unified.h"

#include <lcms2.h>

using display_table = kv::image_unified<kv::image_simple<4, unsigned char>>;

// Pixel i is colour i (opaque); past 2^24 (the spare row) 0.
void fill_neutral_table(display_table& table);

// The neutral table through the transform, in one pass over the table: the
// bytes of fill_neutral_table and then kv::apply_icc_profile over every
// pixel, spare row included. A null transform leaves the neutral table.
void fill_transformed_table(display_table& table, cmsHTRANSFORM transform);

// Whether every colour shows as itself (its 24 colour bits unchanged): a pass
// through such a table changes no byte and can be left out.
bool table_is_neutral(const display_table& table);
