#pragma once
// The soft-edge filters of kv::image_unified and the free templates and
// kernels behind them; each header states its operation's contract.

#include "kv/op_blur.h"
#include "kv/op_blur_box.h"
#include "kv/op_shadow.h"
#include "kv/op_shrink.h"
#include "kv/op_transparent_adjacent.h"
