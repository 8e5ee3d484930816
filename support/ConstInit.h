#ifndef DRL_SUPPORT_CONSTINIT_H
#define DRL_SUPPORT_CONSTINIT_H

// Marks a global that must be constant-initialised (no static-initialisation order problems);
// the build fails when it is not.
#if defined(__clang__)
#define DRL_CONSTINIT [[clang::require_constant_initialization]]
#elif defined(__GNUC__) && __GNUC__ >= 10
#define DRL_CONSTINIT __constinit
#else
#define DRL_CONSTINIT
#endif

#endif
