/* The public header as a C program sees it: compiled as C99 with every warning, calling the
 * library functions that work before the VM start. */
#include "lumoraLib/include/drlLumoraLib.h"

#include <stdio.h>
#include <string.h>

int main(void) {
  int version = 0;
  char text[64];
  int length = 0;
  if (drlLib_getVersion(&version) != 0 || version != 0x01000000) return 1;
  if (drlLib_getErrMsg(2014, text, (int)sizeof text, &length) != 0) return 2;
  if (strcmp(text, "The JVM has not been initialzed.") != 0 || length != 33) return 3;
  if (drlPod_pause(1) != 2014 || drlSensor_getValue(1, 0, NULL) != 2014) return 4;
  puts("header usable from C");
  return 0;
}
