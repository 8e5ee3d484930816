/* Uses the installed library: the calls that need no VM. */
#include <drlLumoraLib.h>
#include <stdio.h>

int main(void) {
  int version = 0;
  char text[64];
  if (drlLib_getVersion(&version) != 0 || version != 0x01000000) return 1;
  if (drlLib_getErrMsg(2015, text, (int)sizeof text, NULL) != 0) return 2;
  if (drlBolvi_getPodCount(1, NULL) != 2014) return 3;
  printf("installed drlLumoraLib: %s\n", text);
  return 0;
}
