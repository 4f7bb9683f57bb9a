#pragma once
// The pixel containers kv::image_unified is built for, listed once.
//
// Every file that defines members of kv::image_unified instantiates them
// through these lists, so a container is added (or an operation gains its
// 3-byte form) in this one place and no file misses it.
//
// Use: define a macro of one container that writes the explicit
// instantiations, hand it to a list, #undef it:
//   #define KV_GAMMA(Impl) template void image_unified<Impl>::gamma(float);
//   KV_IMAGE_CONTAINERS(KV_GAMMA)
//   #undef KV_GAMMA

#include "kv/image_crossbreed.h"
#include "kv/image_freeimage.h"
#include "kv/image_simple.h"

namespace kv::containers {

// Comma-free names, as macro arguments cannot hold a template's comma.
using simple_1 = image_simple<1, unsigned char>;
using simple_3 = image_simple<3, unsigned char>;
using simple_4 = image_simple<4, unsigned char>;

}  // namespace kv::containers

// All five containers.
#define KV_IMAGE_CONTAINERS(X)    \
    X(::kv::containers::simple_1) \
    X(::kv::containers::simple_3) \
    X(::kv::containers::simple_4) \
    X(::kv::image_crossbreed)     \
    X(::kv::image_freeimage)

// The containers of the operations that have no 3-byte form: kv::image_simple<3>
// is left out (a FreeImage bitmap of any depth still is in, and refuses at
// run time).
#define KV_IMAGE_CONTAINERS_1_OR_4(X) \
    X(::kv::containers::simple_1)     \
    X(::kv::containers::simple_4)     \
    X(::kv::image_crossbreed)         \
    X(::kv::image_freeimage)
