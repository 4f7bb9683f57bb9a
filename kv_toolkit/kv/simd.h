#pragma once
// The processor features the image operations choose their kernels by.

namespace platform::cpu {
struct features;
}

class simd_availability {
public:
    static const simd_availability& instance();

    // Built from decided features; instance() uses the running processor.
    explicit simd_availability(const platform::cpu::features& f);

    bool sse = false, sse2 = false, sse3 = false, ssse3 = false, sse41 = false, sse42 = false;
    bool avx = false, avx2 = false;
    bool avx512f = false, avx512bw = false, avx512cd = false, avx512dq = false, avx512er = false, avx512ifma = false,
         avx512pf = false, avx512vbmi = false, avx512vl = false;
};

namespace kv {

// The kernels the passes may run: the best the processor has, the SSE2
// kernels, or the scalar code alone.
enum class kernel_choice { best, sse2, scalar };

// True when the AVX2 kernels are to run: the processor has AVX2, the
// operating system saves its state, and the kernel choice is the best.
bool use_avx2();
// True when the choice is the scalar code: no vector kernel runs, the
// scalar rules do every pixel.
bool use_scalar_kernels();

// For tests and benchmarks: which kernels run from now on, process-wide.
void choose_kernels(kernel_choice choice);
kernel_choice chosen_kernels();

// The scalar choice's stand-in for a vector kernel of the shape "returns how
// many it did": it does none, so the scalar code that follows does them all.
namespace detail {
template <typename Kernel>
struct no_vector_kernel;
template <typename R, typename... Args>
struct no_vector_kernel<R (*)(Args...)> {
    static R run(Args...) { return R(0); }
};
}  // namespace detail

// The kernel of the current choice: none (scalar), the SSE2 or the AVX2 one.
template <typename Kernel>
Kernel choose_kernel(Kernel sse2, Kernel avx2) {
    if (use_scalar_kernels()) return &detail::no_vector_kernel<Kernel>::run;
    return use_avx2() ? avx2 : sse2;
}

// "best", "sse2" or "scalar" (an absent or empty text is "best"); false for
// any other text.
bool parse_kernel_choice(const char* text, kernel_choice& choice);

}  // namespace kv
