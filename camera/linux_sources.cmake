# The Linux capture body's helpers: the device seam and the Bayer conversion.
set(_cam_linux_libs drl_camera_v4l2)
