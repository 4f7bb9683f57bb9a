// The shadow's passes for the SSE2 kernel: plain loops, which the compiler
// vectorises with 128-bit instructions.

#include "kv/op_shadow.h"
#include "kv/op_shadow_passes.h"

namespace kv::detail {

const shadow_passes& shadow_passes_sse2() {
    static const shadow_passes passes{&shadow_rules::alpha_copy, &shadow_rules::strength, &shadow_rules::combine,
                                      &shadow_rules::apply};
    return passes;
}

}  // namespace kv::detail
