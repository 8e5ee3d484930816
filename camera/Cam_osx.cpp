// The macOS camera: no capture on this platform. Every operation reports -ENOSYS, the health is
// -ENODEV and the camera always counts as a ghost, so a refresh detaches it again at once.
// Start-up and shutdown do nothing. The reference count is kept all the same, so that a camera
// the registry attached and detached is freed by its last unref() rather than leaked.
#include <cerrno>

#include "camera/Cam.h"
#include "camera/CamRefCount.h"

Cam::Cam(int, void*) {}
Cam::~Cam() {}

void Cam::startup() {}
void Cam::shutdown() {}

int Cam::getHealthCode() { return -ENODEV; }
void Cam::getProperties(std::vector<CamProperty*>&) {}
int Cam::getProperty(CAMPROPTYPE, int*) { return -ENOSYS; }
int Cam::setProperty(CAMPROPTYPE, int) { return -ENOSYS; }
int Cam::showPropPanel() { return -ENOSYS; }

int Cam::enableCapture() { return -ENOSYS; }
int Cam::disableCapture() { return -ENOSYS; }
int Cam::setBandwidth(int) { return -ENOSYS; }
int Cam::getBandwidth(int*) { return -ENOSYS; }

int Cam::waitForImage(int, int) { return -ENOSYS; }
int Cam::getImageMod(int*) { return -ENOSYS; }
int Cam::getImage(int, void*, int, int*) { return -ENOSYS; }
int Cam::getImageWidth(int*) { return -ENOSYS; }
int Cam::getImageHeight(int*) { return -ENOSYS; }
int Cam::getImageSize(int*) { return -ENOSYS; }

void Cam::ref() { drl::camRefUp(refLock_, refCount_); }

void Cam::unref() {
  if (drl::camRefDown(refLock_, refCount_)) delete this;
}

int Cam::getHandle() { return 0; }
const char* Cam::getDevPath() { return nullptr; }
const char* Cam::getDescrip() { return nullptr; }
bool Cam::isGhost() { return true; }
