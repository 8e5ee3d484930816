/*
 * A library of the exit test's own that runs one function of the test program as late in the
 * process's exit as a library can: it depends on nothing of drlLumoraLib and comes after it in the
 * program's list of libraries, so it is initialised before drlLumoraLib and finalised after it,
 * once drlLumoraLib's static objects have been destroyed.
 */
#include "tests/lumoraLib/exit_hook.h"

static void (*gLate)(void);

void lumoraExitHookSet(void (*late)(void)) { gLate = late; }

__attribute__((destructor)) static void runLate(void) {
  if (gLate != 0) gLate();
}
