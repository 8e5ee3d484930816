/* Starts a Java VM in this process through drlLumoraLib and asks the robot API who it is.
 *   hello_lumora CLASS_PATH     (CLASS_PATH: where the robot API's Java classes are) */
#include <drlLumoraLib.h>
#include <stdio.h>

int main(int argc, char **argv) {
  char text[128];
  int code;
  if (argc != 2) {
    fprintf(stderr, "usage: %s CLASS_PATH\n", argv[0]);
    return 2;
  }
  code = drlLib_setJvmClassPath(argv[1]);
  if (code == 0) code = drlLib_initJvm("hello_lumora");
  if (code == 0) code = drlLumora_getVersion(text, (int)sizeof text, NULL);
  if (code != 0) {
    drlLib_getErrMsg(code, text, (int)sizeof text, NULL);
    fprintf(stderr, "hello_lumora: %d (%s)\n", code, text);
    return 1;
  }
  printf("robot API %s, started from C\n", text);
  return 0;
}
