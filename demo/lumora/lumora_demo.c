/*
 * The C API in one session: start the Java VM inside this process, connect to the hub, walk its
 * controllers and their pods, run a quick script and read the sensors.
 *
 *   lumora_demo CLASS_PATH [LIBJVM]
 *
 * CLASS_PATH holds the robot API's classes (here: the demo's stand-in with its built-in test hub);
 * without LIBJVM the library searches for an installed Java (JAVA_HOME, ~/java, /usr/java).
 */
#include <stdio.h>
#include <stdlib.h>

#include "drlLumoraLib.h"

static int check(int code, const char *what) {
  if (code != 0) {
    char message[128];
    drlLib_getErrMsg(code, message, (int)sizeof message, NULL);
    fprintf(stderr, "%s failed: %d (%s)\n", what, code, message);
    exit(1);
  }
  return code;
}

static void showSensors(int pod, int count) {
  int i;
  for (i = 0; i < count; ++i) {
    int port = 0, type = 0, value = 0;
    check(drlSensor_getPort(pod, i, &port), "drlSensor_getPort");
    check(drlSensor_getType(pod, i, &type), "drlSensor_getType");
    check(drlSensor_getValue(pod, i, &value), "drlSensor_getValue");
    printf("      sensor %d: port %d, type %d, value %d\n", i, port, type, value);
  }
}

int main(int argc, char **argv) {
  char text[128];
  int version = 0, connection = 0, bolvis = 0, b;
  int code;

  if (argc < 2) {
    fprintf(stderr, "usage: %s CLASS_PATH [LIBJVM]\n", argv[0]);
    return 2;
  }
  check(drlLib_getVersion(&version), "drlLib_getVersion");
  printf("drlLumoraLib version 0x%08x\n", (unsigned)version);
  printf("before the start, an object call says: %d\n", drlLumora_getName(text, (int)sizeof text, NULL));

  check(drlLib_setJvmClassPath(argv[1]), "drlLib_setJvmClassPath");
  check(drlLib_addJvmOption("-Xcheck:jni"), "drlLib_addJvmOption");
  if (argc > 2) check(drlLib_setJvm(argv[2]), "drlLib_setJvm");
  check(drlLib_initJvm("Lumora C Demo"), "drlLib_initJvm");

  check(drlLumora_getVersion(text, (int)sizeof text, NULL), "drlLumora_getVersion");
  printf("robot API %s", text);
  check(drlLumora_getName(text, (int)sizeof text, NULL), "drlLumora_getName");
  printf(", application \"%s\"\n", text);

  /* A host the hub program does not run on. */
  check(drlLumora_createMorvekConnection("nohub.invalid", &connection), "drlLumora_createMorvekConnection");
  code = drlMorvekConnection_connect(connection);
  drlLib_getErrMsg(code, text, (int)sizeof text, NULL);
  printf("connect to nohub.invalid: %d (%s)\n", code, text);

  check(drlLumora_createMorvekConnection("testhub", &connection), "drlLumora_createMorvekConnection");
  check(drlMorvekConnection_connect(connection), "drlMorvekConnection_connect");
  check(drlMorvekConnection_getBolviCount(connection, &bolvis), "drlMorvekConnection_getBolviCount");
  printf("connected to testhub: %d controller(s)\n", bolvis);

  for (b = 0; b < bolvis; ++b) {
    int bolvi = 0, pods = 0, p, needed = 0;
    check(drlMorvekConnection_getBolviByIndex(connection, b, &bolvi), "drlMorvekConnection_getBolviByIndex");
    /* Asking for the size first: a NULL buffer reports the size the text needs. */
    drlBolvi_getName(bolvi, NULL, 0, &needed);
    check(drlBolvi_getName(bolvi, text, (int)sizeof text, NULL), "drlBolvi_getName");
    printf("  controller \"%s\" (%d bytes with its zero)", text, needed);
    check(drlBolvi_getSerialNumber(bolvi, text, (int)sizeof text, NULL), "drlBolvi_getSerialNumber");
    printf(", serial %s", text);
    check(drlBolvi_getFirmwareVersion(bolvi, text, (int)sizeof text, NULL), "drlBolvi_getFirmwareVersion");
    printf(", firmware %s\n", text);
    check(drlBolvi_getPodCount(bolvi, &pods), "drlBolvi_getPodCount");
    for (p = 0; p < pods; ++p) {
      int pod = 0, id = 0, servos = 0, sensors = 0, result = 0;
      check(drlBolvi_getPod(bolvi, p, &pod), "drlBolvi_getPod");
      check(drlPod_getName(pod, text, (int)sizeof text, NULL), "drlPod_getName");
      check(drlPod_getId(pod, &id), "drlPod_getId");
      check(drlPod_getServoCount(pod, &servos), "drlPod_getServoCount");
      check(drlPod_getSensorCount(pod, &sensors), "drlPod_getSensorCount");
      printf("    pod %d \"%s\": %d servos, %d sensors\n", id, text, servos, sensors);
      showSensors(pod, sensors);
      check(drlPod_runQuickScript(pod, "servo 0 move 512", &result), "drlPod_runQuickScript");
      printf("    quick script \"servo 0 move 512\" run: %d\n", result);
      printf("      (%d is runQuickScript's int result: the demo's stand-in pod answers with the script's length)\n",
             result);
      printf("    sensors now:\n");
      showSensors(pod, sensors);
    }
    code = drlBolvi_getPod(bolvi, pods, &connection);
    drlLib_getErrMsg(code, text, (int)sizeof text, NULL);
    printf("  pod %d of %d: %d (%s)\n", pods, pods, code, text);
  }
  return 0;
}
