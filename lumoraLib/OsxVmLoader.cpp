/*
 * Loads a VM library through the dyld calls and forwards VM creation and enumeration to two entry
 * points looked up in it. loadVm has to succeed first; on a loader that never loaded, both calls
 * throw JNIException. handle_ and isImage_ belong together: the flag tells resolve which kind of
 * pointer handle_ holds.
 */
#include "lumoraLib/OsxVmLoader.h"

#include <utility>

#include "jace/JNIException.h"
#include "platform/dyld/dyld_standin.h"

namespace jace {

namespace {
// Mach-O symbol names carry a leading underscore before the C name, and these lookups take the
// name in that form.
constexpr const char* kCreateName = "_JNI_CreateJavaVM_Impl";
constexpr const char* kEnumerateName = "_JNI_GetCreatedJavaVMs_Impl";
}  // namespace

OsxVmLoader::OsxVmLoader(std::string path, jint jniVersion) : jniVersion_(jniVersion), path_(std::move(path)) {}

OsxVmLoader::~OsxVmLoader() = default;

void* OsxVmLoader::resolve(const char* symbolName) const {
  NSSymbol symbol = nullptr;
  if (isImage_ == 1) {
    symbol = NSLookupSymbolInImage(static_cast<const DrlDyldImage*>(handle_), symbolName,
                                   NSLOOKUPSYMBOLINIMAGE_OPTION_RETURN_ON_ERROR);
  } else {
    symbol = NSLookupSymbolInModule(static_cast<NSModule>(const_cast<void*>(handle_)), symbolName);
  }
  return symbol != nullptr ? NSAddressOfSymbol(symbol) : nullptr;
}

void OsxVmLoader::loadVm() {
  isImage_ = 0;
  NSObjectFileImage image = nullptr;
  switch (NSCreateObjectFileImageFromFile(path_.c_str(), &image)) {
    case NSObjectFileImageSuccess:
      // With the return-on-error option a failed link gives null instead of ending the process, so
      // the common test below can throw.
      handle_ = NSLinkModule(image, path_.c_str(), NSLINKMODULE_OPTION_RETURN_ON_ERROR);
      break;
    case NSObjectFileImageInappropriateFile:
      handle_ = NSAddImage(path_.c_str(), NSADDIMAGE_OPTION_RETURN_ON_ERROR);
      // Set only for an image that was really added, since resolve casts handle_ by this flag.
      isImage_ = handle_ != nullptr ? 1 : 0;
      break;
    default:
      handle_ = nullptr;
      break;
  }
  if (handle_ == nullptr) throw JNIException("Unable to load JVM library: " + path_);

  // Cleared before the first lookup, so that a failure there leaves neither entry point set, even
  // on a repeated load.
  getCreated_ = nullptr;
  create_ = reinterpret_cast<CreateJavaVM>(resolve(kCreateName));
  if (create_ == nullptr) {
    unloadVm();
    throw JNIException(std::string("Unable to resolve the function, ") + kCreateName + " from library: " + path_);
  }
  getCreated_ = reinterpret_cast<GetCreatedJavaVMs>(resolve(kEnumerateName));
  if (getCreated_ == nullptr) {
    create_ = nullptr;  // a failed load leaves nothing to call
    unloadVm();
    throw JNIException(std::string("Unable to resolve the function, ") + kEnumerateName + " from library: " + path_);
  }
}

void OsxVmLoader::unloadVm() { handle_ = nullptr; }

jint OsxVmLoader::version() const { return jniVersion_; }

// A member-wise copy: the clone of a loaded loader holds the same handle and entry points and
// needs no loadVm of its own.
std::unique_ptr<VmLoader> OsxVmLoader::clone() const { return std::make_unique<OsxVmLoader>(*this); }

jint OsxVmLoader::createJavaVM(JavaVM** vm, void** env, void* args) const {
  // A loader that never loaded has no entry to call; the layer's own error says so.
  if (create_ == nullptr) throw JNIException("OsxVmLoader::createJavaVM\nThe JVM library has not been loaded: " + path_);
  return create_(vm, env, args);
}

jint OsxVmLoader::getCreatedJavaVMs(JavaVM** vms, jsize count, jsize* found) const {
  if (getCreated_ == nullptr) {
    throw JNIException("OsxVmLoader::getCreatedJavaVMs\nThe JVM library has not been loaded: " + path_);
  }
  return getCreated_(vms, count, found);
}

}  // namespace jace
