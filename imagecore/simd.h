#pragma once
// The one way a pixel loop gets an AVX2 build. Its body is written once, as
// always-inline code on GCC vector types and SSE2 intrinsics, and wrapped
// twice: in a plain function and in one marked QUILLMERE_AVX2, which both
// GCC and clang compile for AVX2. The caller picks the wrapper once per call
// with use_avx2(). AVX2 does not bring FMA, so no multiply and add is ever
// fused and both wrappers give the same bytes.

#define QUILLMERE_AVX2 __attribute__((target("avx2")))

namespace imagecore {

// Whether the AVX2 wrappers run: the processor has AVX2 and the build does
// not keep to the plain bodies (as the sanitizer build does, so that its
// tests cover them on any machine).
inline bool use_avx2() {
#if QUILLMERE_SIMD_CLONES
  static const bool present = __builtin_cpu_supports("avx2");
  return present;
#else
  return false;
#endif
}

}  // namespace imagecore
