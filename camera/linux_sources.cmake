set(_cam_linux_libs drl_camera_v4l2)
