# The Linux capture body's helpers: the device seam and the Bayer conversion, and the USB
# driver's timevalSubtract for its frame deadlines.
set(_cam_linux_libs drl_camera_v4l2)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")  # the top level adds the driver with the camera
  list(APPEND _cam_linux_libs drl_linux_driver)
endif()
