#pragma once
// One adjustable camera control as Java sees it (com.dralo.camera.CamProperty is built from the
// six ints in this order).

#include <cstdint>

// Property identifiers shared with Java. Other values (5, 7 to 9, ...) name no control; the
// enumeration has a fixed 32-bit underlying type so that any int from Java is a valid value.
enum CAMPROPTYPE : int32_t {
  CAMPROPTYPE_BRIGHTNESS = 1,
  CAMPROPTYPE_CONTRAST = 2,
  CAMPROPTYPE_HUE = 3,
  CAMPROPTYPE_SATURATION = 4,
  CAMPROPTYPE_GAMMA = 6,
  CAMPROPTYPE_AUTOGAIN = 10,
  CAMPROPTYPE_GAIN = 11,
  CAMPROPTYPE_EXPOSURE = 12,
  CAMPROPTYPE_BLACK_LEVEL = 13,
  CAMPROPTYPE_AUTO_WHITE_BALANCE = 14,
  CAMPROPTYPE_DO_WHITE_BALANCE = 15,
  CAMPROPTYPE_RED_BALANCE = 16,
  CAMPROPTYPE_BLUE_BALANCE = 17,
  CAMPROPTYPE_HFLIP = 18,
  CAMPROPTYPE_VFLIP = 19,
  CAMPROPTYPE_HCENTER = 20,
  CAMPROPTYPE_VCENTER = 21,
};

// Owned by its camera; pointers handed out stay valid while the holder keeps a camera reference.
struct CamProperty {
  int32_t type;  // a CAMPROPTYPE value
  int32_t minimum;
  int32_t maximum;
  int32_t defaultValue;
  int32_t step;
  int32_t value;  // the current value
};
