/*
 * Object functions while the process exits. A C program registers its clean-up with atexit at the
 * top of main, before drlLib_initJvm, then starts the VM against the demo's stand-in robot API and
 * calls exit with a second thread of its own still running. Every call gives its usual result (0,
 * and the index codes where the index is out of range) in each phase of the exit:
 *   1. the atexit handler, which runs after everything the library registered when the VM started;
 *   2. the second thread, attached to the VM by its first call there, while the handler waits;
 *   3. the late hook (exit_hook.c), after drlLumoraLib's static objects have been destroyed;
 *   4. the second thread again, while the late hook waits.
 * Each phase also calls members for the first time, whose IDs are then looked up from the class
 * objects. The late hook ends the process with the outcome (0: every call right); a process that
 * ends otherwise has not run every phase.
 */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <semaphore.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "lumoraLib/include/drlLumoraLib.h"
#include "tests/lumoraLib/exit_hook.h"

enum { kWarmUp, kHandler, kHandlersThread, kLate, kLatesThread, kPhases };
static const char *const kPhaseNames[kPhases] = {"before exit", "atexit handler", "second thread in the handler",
                                                 "after static destruction", "second thread after it"};

struct Tally {
  int calls;
  int wrong;
};
static struct Tally gTallies[kPhases];
static int gConnection, gBolvi, gPod;

static void expect(int phase, const char *what, int got, int wanted) {
  ++gTallies[phase].calls;
  if (got != wanted) {
    ++gTallies[phase].wrong;
    fprintf(stderr, "%s: %s gave %d, not %d\n", kPhaseNames[phase], what, got, wanted);
  }
}

/* The calls of every phase, then those first made in this one. */
static void callAll(int phase) {
  int value = 0, length = 0;
  char text[64];
  expect(phase, "drlSensor_getValue", drlSensor_getValue(gPod, 1, &value), 0);
  expect(phase, "drlPod_getName", drlPod_getName(gPod, text, (int)sizeof text, &length), 0);
  expect(phase, "drlPod_runQuickScript", drlPod_runQuickScript(gPod, "wave", &value), 0);
  expect(phase, "drlBolvi_getPod", drlBolvi_getPod(gBolvi, 0, &value), 0);
  expect(phase, "drlMorvekConnection_getBolviCount", drlMorvekConnection_getBolviCount(gConnection, &value), 0);
  expect(phase, "drlLumora_getVersion", drlLumora_getVersion(text, (int)sizeof text, &length), 0);
  /* Java exceptions that must find their proxies. */
  expect(phase, "drlBolvi_getPod(99)", drlBolvi_getPod(gBolvi, 99, &value), 2011);
  expect(phase, "drlSensor_getValue(7)", drlSensor_getValue(gPod, 7, &value), 2013);
  switch (phase) {
    case kHandler:
      expect(phase, "drlPod_getId", drlPod_getId(gPod, &value), 0);
      expect(phase, "drlBolvi_getName", drlBolvi_getName(gBolvi, text, (int)sizeof text, &length), 0);
      break;
    case kHandlersThread:
      expect(phase, "drlSensor_getPort", drlSensor_getPort(gPod, 2, &value), 0);
      expect(phase, "drlBolvi_getSerialNumber", drlBolvi_getSerialNumber(gBolvi, text, (int)sizeof text, &length), 0);
      break;
    case kLate:
      expect(phase, "drlSensor_getType", drlSensor_getType(gPod, 0, &value), 0);
      expect(phase, "drlBolvi_getPodCount", drlBolvi_getPodCount(gBolvi, &value), 0);
      expect(phase, "drlPod_getServoCount", drlPod_getServoCount(gPod, &value), 0);
      expect(phase, "drlLumora_getName", drlLumora_getName(text, (int)sizeof text, &length), 0);
      break;
    case kLatesThread:
      expect(phase, "drlPod_getSensorCount", drlPod_getSensorCount(gPod, &value), 0);
      expect(phase, "drlBolvi_getFirmwareVersion", drlBolvi_getFirmwareVersion(gBolvi, text, (int)sizeof text, &length),
             0);
      expect(phase, "drlMorvekConnection_getName",
             drlMorvekConnection_getName(gConnection, text, (int)sizeof text, &length), 0);
      break;
    default:
      break;
  }
}

/* The second thread makes the calls of the phase it is handed, one phase at a time. */
static sem_t gGo, gDone;
static int gThreadPhase;

static void *secondThread(void *unused) {
  (void)unused;
  for (;;) {
    while (sem_wait(&gGo) != 0) {
    }
    callAll(gThreadPhase);
    sem_post(&gDone);
  }
  return NULL;
}

static void onSecondThread(int phase) {
  gThreadPhase = phase;
  sem_post(&gGo);
  while (sem_wait(&gDone) != 0) {
  }
}

static void handler(void) {
  callAll(kHandler);
  onSecondThread(kHandlersThread);
}

static void late(void) {
  int phase, wrong = 0, ran = 1;
  callAll(kLate);
  onSecondThread(kLatesThread);
  for (phase = 0; phase < kPhases; ++phase) {
    printf("%s: %d calls, %d wrong\n", kPhaseNames[phase], gTallies[phase].calls, gTallies[phase].wrong);
    wrong += gTallies[phase].wrong;
    if (gTallies[phase].calls == 0) ran = 0;
  }
  printf(wrong == 0 && ran ? "exit calls: every call gave its result\n" : "exit calls: FAILED\n");
  fflush(stdout);
  _exit(wrong == 0 && ran ? 0 : 1);
}

static void check(int code, const char *what) {
  if (code != 0) {
    fprintf(stderr, "%s failed: %d\n", what, code);
    exit(1);
  }
}

/* The VM options of the test's environment, one a line. */
static void addTestOptions(void) {
  const char *all = getenv("DRL_TEST_JVM_OPTIONS");
  while (all != NULL && *all != '\0') {
    const char *end = strchr(all, '\n');
    size_t length = end != NULL ? (size_t)(end - all) : strlen(all);
    char *option = malloc(length + 1);
    if (option == NULL) exit(1);
    memcpy(option, all, length);
    option[length] = '\0';
    if (length > 0) check(drlLib_addJvmOption(option), "drlLib_addJvmOption");
    free(option);
    all = end != NULL ? end + 1 : all + length;
  }
}

int main(void) {
  pthread_t thread;
  const char *libjvm = getenv("DRL_TEST_LIBJVM");
  if (atexit(handler) != 0) return 1;
  lumoraExitHookSet(late);
  if (sem_init(&gGo, 0, 0) != 0 || sem_init(&gDone, 0, 0) != 0) return 1;

  addTestOptions();
  if (libjvm != NULL) check(drlLib_setJvm(libjvm), "drlLib_setJvm");
  check(drlLib_initJvm("Exit calls"), "drlLib_initJvm");
  check(drlLumora_createMorvekConnection("testhub", &gConnection), "drlLumora_createMorvekConnection");
  check(drlMorvekConnection_connect(gConnection), "drlMorvekConnection_connect");
  check(drlMorvekConnection_getBolviByIndex(gConnection, 0, &gBolvi), "drlMorvekConnection_getBolviByIndex");
  check(drlBolvi_getPod(gBolvi, 0, &gPod), "drlBolvi_getPod");
  callAll(kWarmUp);

  if (pthread_create(&thread, NULL, secondThread, NULL) != 0) return 1;
  exit(3); /* the late hook ends the process with the outcome before this status takes effect */
}
