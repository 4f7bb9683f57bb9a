#pragma once
// The largest size of the same aspect ratio as w x h that fits into the box
// box_w x box_h, truncated to whole pixels; 0 x 0 when w and h are both at
// most 0. Results beyond the range of int are held at its ends.
void fit_into(double w, double h, double box_w, double box_h, int& out_w, int& out_h);
