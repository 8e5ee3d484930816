#!/bin/sh
# demo/run.sh BUILD_DIR: a session with a simulated Bolvi controller through the libraries built
# in BUILD_DIR. The usbfs simulation of the tests is preloaded into the VM only; the library is
# the shipped one.
set -eu
build=$1
jdk=$(sed -n 's/^DRL_JDK_HOME:PATH=//p' "$build/CMakeCache.txt")
sim="$build/tests/bolvi_linux/libbolvi_linux_interposer.so"
if [ ! -f "$build/libs/libdrlBolviJni.so" ] || [ ! -f "$sim" ]; then
  echo "demo: build drlBolviJni, bolvi_linux_interposer and demo_java in $build first" >&2
  exit 1
fi
serial=BOLVI-0042
root=$(mktemp -d /tmp/drl-demo-usbfs.XXXXXX)
trap 'rm -rf "$root"' EXIT INT TERM
# The environment goes to the VM alone: every process that loads the simulation builds one.
env LD_PRELOAD="$sim" DRL_USBSIM_ROOT="$root" DRL_USBSIM_DEVICES="$serial:Ada's Robot Lab:500" \
  "$jdk/bin/java" -Xcheck:jni -Djava.library.path="$build/libs" \
  -cp "$build/demo/demo_java.classes" drl.demo.Demo "$serial"

work=$(mktemp -d /tmp/drl-demo-work.XXXXXX)
trap 'rm -rf "$root" "$work"' EXIT INT TERM
mkdir -p "$work/usbfs"  # an empty usbfs tree for the VMs that hold no controller
# A scene of five of the kit's objects (block, can, egg, bottle, star), for the camera to see and
# the recognizer to name.
scene=""
if [ -x "$build/demo/vision_demo_scene" ]; then
  scene="$work/scene.ppm"
  "$build/demo/vision_demo_scene" "$scene"
fi

# The camera step, in a VM of its own with the camera simulation preloaded (it carries the usbfs
# simulation too, unused here); the simulated webcam is shown the scene.
camsim="$build/tests/camera_linux/libcamera_linux_interposer.so"
frame=""
if [ -f "$camsim" ]; then
  frame=${DRL_DEMO_FRAME:-$build/demo-frame.ppm}
  echo
  env LD_PRELOAD="$camsim" DRL_CAMSIM_DIR="$work/camera" DRL_CAMSIM_CAMERAS="PC Camera (SN9C102)" USBFS_PATH="$work/usbfs" \
    "$jdk/bin/java" -Xcheck:jni -Djava.library.path="$build/libs" \
    -cp "$build/demo/demo_java.classes" drl.demo.CameraDemo "$frame" $scene
fi
echo
if [ -d "$build/demo/demo_vision_java.classes" ]; then
  # Vision: the objects of DRL_DEMO_IMAGE when set, else of the camera's frame, else of the scene
  # itself, saved with their outlines as DRL_DEMO_OBJECTS. This VM has no simulation; its driver
  # scans an empty usbfs tree. A picture that cannot be used ends this step alone (status 3).
  image=${DRL_DEMO_IMAGE:-}
  if [ -z "$image" ]; then
    if [ -n "$frame" ] && [ -n "$scene" ] && [ -f "$frame" ]; then image=$frame; else image=$scene; fi
  fi
  objects=${DRL_DEMO_OBJECTS:-$build/demo-objects.ppm}
  env USBFS_PATH="$work/usbfs" "$jdk/bin/java" -Xcheck:jni -Djava.library.path="$build/libs" \
    -cp "$build/demo/demo_vision_java.classes" drl.demo.VisionDemo "$image" "$objects" || [ $? -eq 3 ]
  echo
fi
for l in libdrlBolviJni.so libdrlLumoraLib.so; do
  # Defined dynamic symbols, without the version node's own entry.
  syms=$(readelf --dyn-syms -W "$build/libs/$l" |
         awk '$1 ~ /^[0-9]+:$/ && $7 != "UND" && $5 != "LOCAL" && NF >= 8 && $8 ~ /@/ {print $8}' |
         sed 's/@.*//' | sort)
  node=$(readelf -V -W "$build/libs/$l" | sed -n 's/.*Flags: BASE.*//; s/.*Name: \(drl[A-Za-z]*_[0-9.]*\).*/\1/p' | head -n 1)
  echo "$l exports $(printf '%s' "$syms" | grep -c . || true) symbols under the symbol version node ${node:-(none)}"
  if [ -n "$syms" ]; then
    printf '%s\n' "$syms" | sed 's/^Java_com_dralo_bolvi_NativeBolvi_/NativeBolvi./; s/^Java_com_dralo_camera_NativeCam_/NativeCam./; s/^Java_com_dralo_vision_Vision_/Vision./' |
      tr '\n' ' ' | fold -s -w 96 | sed 's/^/  /'
    echo
  fi
done
