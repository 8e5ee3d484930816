#ifndef DRL_VISION_CPU_FEATURES_H
#define DRL_VISION_CPU_FEATURES_H

// Hot loops have variants for wider vector units, chosen at run time on x86. A variant does the
// same IEEE operations lane by lane as the plain loop (never a fused or reassociated one), so
// every processor computes the same bits. Elsewhere the plain loops run: the variants compile
// as plain code and are never called.
#if defined(__x86_64__) || defined(__i386__)
#define DRL_VISION_X86 1
#define DRL_VISION_TARGET(isa) __attribute__((target(isa)))
#else
#define DRL_VISION_X86 0
#define DRL_VISION_TARGET(isa)
#endif

namespace drl::vision {

inline bool cpuHasAvx() {
#if DRL_VISION_X86
  static const bool has = __builtin_cpu_supports("avx");
  return has;
#else
  return false;
#endif
}

inline bool cpuHasAvx2() {
#if DRL_VISION_X86
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

// AVX-512 byte permutes (VBMI) with the byte masks of AVX-512BW.
inline bool cpuHasVbmi() {
#if DRL_VISION_X86
  static const bool has = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  return has;
#else
  return false;
#endif
}

}  // namespace drl::vision

#endif
