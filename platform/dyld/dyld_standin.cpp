/*
 * Maps module and image calls onto dlopen and dlsym. A file is first classified from its header: a
 * bundle becomes a file image that NSLinkModule turns into a module, while another shared object
 * is left for NSAddImage. Symbols are then looked up in the module or image and converted to plain
 * addresses. One locked set of lists owns the records, and callers hold pointers into it.
 */
#include "platform/dyld/dyld_standin.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <string>

struct DrlDyldObjectFileImage {
  std::string path;
};

struct DrlDyldModule {
  void* handle;
};

// The path is kept so that NSAddImage can recognise a repeated request.
struct DrlDyldImage {
  std::string path;
  void* handle;
};

namespace {

// Loaded images and modules live until the process ends, as on the real platform; the lists
// keep their addresses stable.
struct Loaded {
  std::mutex lock;
  std::list<DrlDyldImage> images;
  std::list<DrlDyldModule> modules;
  std::list<DrlDyldObjectFileImage> fileImages;  // made, not yet linked or destroyed
};

Loaded& loaded() {
  static Loaded* instance = new Loaded;  // never destroyed: handles outlive static destruction
  return *instance;
}

[[noreturn]] void fatal(const char* what, const char* name) {
  std::fprintf(stderr, "dyld: %s: %s\n", what, name == nullptr ? "(null)" : name);
  std::abort();
}

bool endsWith(const std::string& text, const char* suffix) {
  size_t length = std::strlen(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// The platform's C symbols carry a leading underscore that dlsym does not want.
const char* cSymbol(const char* symbolName) {
  // Drops one underscore at most: "__start" becomes "_start", and a name without one passes
  // unchanged.
  return symbolName[0] == '_' ? symbolName + 1 : symbolName;
}

NSSymbol symbolAt(void* address) { return reinterpret_cast<NSSymbol>(address); }

}  // namespace

extern "C" {

NSObjectFileImageReturnCode NSCreateObjectFileImageFromFile(const char* path, NSObjectFileImage* image) {
  // Cleared first, so each failure below leaves the caller with null.
  if (image != nullptr) *image = nullptr;
  if (path == nullptr || image == nullptr) return NSObjectFileImageFailure;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? NSObjectFileImageAccess : NSObjectFileImageFailure;
  // The ELF type field is the two bytes right after the identification bytes, so this is all that
  // has to be read.
  unsigned char header[EI_NIDENT + 2] = {};
  ssize_t got = read(fd, header, sizeof header);
  close(fd);
  // Reached for a path that opens but cannot be read, such as a directory.
  if (got < 0) return NSObjectFileImageFailure;
  // A file shorter than the header is a format error too, not a read failure.
  if (got != static_cast<ssize_t>(sizeof header) || std::memcmp(header, ELFMAG, SELFMAG) != 0)
    return NSObjectFileImageFormat;
  // Assembled in the file's own byte order: 03 00 in a little-endian file and 00 03 in a
  // big-endian one both give 3, which is ET_DYN.
  unsigned type = header[EI_DATA] == ELFDATA2MSB ? (header[EI_NIDENT] << 8) | header[EI_NIDENT + 1]
                                                 : header[EI_NIDENT] | (header[EI_NIDENT + 1] << 8);
  if (type != ET_DYN) return NSObjectFileImageFormat;
  std::string name(path);
  if (!endsWith(name, ".bundle")) return NSObjectFileImageInappropriateFile;
  Loaded& all = loaded();
  std::lock_guard<std::mutex> hold(all.lock);
  all.fileImages.push_back(DrlDyldObjectFileImage{std::move(name)});
  *image = &all.fileImages.back();
  return NSObjectFileImageSuccess;
}

int NSDestroyObjectFileImage(NSObjectFileImage image) {
  Loaded& all = loaded();
  std::lock_guard<std::mutex> hold(all.lock);
  // Compares addresses without reading through the pointer, so null simply matches nothing.
  all.fileImages.remove_if([image](const DrlDyldObjectFileImage& each) { return &each == image; });
  return 1;
}

NSModule NSLinkModule(NSObjectFileImage image, const char* moduleName, unsigned long options) {
  Loaded& all = loaded();
  std::unique_lock<std::mutex> hold(all.lock);
  void* handle = nullptr;
  for (auto it = all.fileImages.begin(); it != all.fileImages.end(); ++it) {
    if (&*it != image) continue;
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the bundle's symbols from resolving references in libraries loaded later.
    handle = dlopen(it->path.c_str(), RTLD_NOW | RTLD_LOCAL);
    all.fileImages.erase(it);  // linking consumes the image, whether it succeeds or not
    break;
  }
  // Covers both a failed dlopen and an image that is not in the list, such as null.
  if (handle == nullptr) {
    hold.unlock();
    if ((options & NSLINKMODULE_OPTION_RETURN_ON_ERROR) == 0) fatal("cannot link module", moduleName);
    return nullptr;
  }
  all.modules.push_back(DrlDyldModule{handle});
  return &all.modules.back();
}

const DrlDyldImage* NSAddImage(const char* path, unsigned long options) {
  Loaded& all = loaded();
  std::lock_guard<std::mutex> hold(all.lock);
  if (path != nullptr) {
    for (const DrlDyldImage& image : all.images) {
      // Paths are compared as text, so two spellings of one file get separate records.
      if (image.path == path) return &image;
    }
  }
  // A path, never a name searched on the library path.
  void* handle = path != nullptr && std::strchr(path, '/') != nullptr
                     ? dlopen(path, RTLD_NOW | RTLD_GLOBAL)
                     : nullptr;
  if (handle == nullptr) {
    if ((options & NSADDIMAGE_OPTION_RETURN_ON_ERROR) == 0) fatal("cannot add image", path);
    return nullptr;
  }
  // The path cannot be null here, because a null path leaves the handle null and has already been
  // dealt with.
  all.images.push_back(DrlDyldImage{path, handle});
  return &all.images.back();
}

NSSymbol NSLookupSymbolInImage(const DrlDyldImage* image, const char* symbolName, unsigned long options) {
  void* address = image != nullptr && symbolName != nullptr ? dlsym(image->handle, cSymbol(symbolName))
                                                            : nullptr;
  if (address == nullptr && (options & NSLOOKUPSYMBOLINIMAGE_OPTION_RETURN_ON_ERROR) == 0)
    fatal("symbol not found", symbolName);
  return symbolAt(address);
}

NSSymbol NSLookupSymbolInModule(NSModule module, const char* symbolName) {
  void* address = module != nullptr && symbolName != nullptr ? dlsym(module->handle, cSymbol(symbolName))
                                                             : nullptr;
  // There is no option argument, so a missing symbol or null module yields null and does not end
  // the process.
  return symbolAt(address);
}

void* NSAddressOfSymbol(NSSymbol symbol) { return reinterpret_cast<void*>(symbol); }

}  // extern "C"
