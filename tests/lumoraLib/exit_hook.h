/* The exit test's late hook (exit_hook.c). */
#ifndef DRL_TESTS_LUMORA_EXIT_HOOK_H
#define DRL_TESTS_LUMORA_EXIT_HOOK_H

#if defined(__GNUC__) || defined(__clang__)
#define DRL_EXIT_HOOK_API __attribute__((visibility("default")))
#else
#define DRL_EXIT_HOOK_API
#endif

/* `late` runs when the hook library is finalised at the process's exit. */
DRL_EXIT_HOOK_API void lumoraExitHookSet(void (*late)(void));

#endif
