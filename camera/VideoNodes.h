#pragma once
// The Linux camera enumeration: Video4Linux2 capture nodes in a device directory.

#include "camera/CamMgr.h"

namespace drl {

// The device directory: $V4L2_DEV_PATH when set and not empty, else "/dev".
const char* videoDevDir();

// Adds one entry per node "video" + digits in dir (numeric order: video2 before video10), as
// the path dir + "/" + name; paths that do not fit SYS_CAM::path are skipped. A directory that
// does not exist lists no camera (0). Any other failure returns -errno and leaves out as it was,
// so that a refresh does not take a passing fault for the loss of every camera.
int listVideoNodes(const char* dir, CamMgr::SysCamList& out);

}  // namespace drl
