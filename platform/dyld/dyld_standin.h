// A small stand-in for the macOS dynamic loader's module calls, over dlopen/dlsym, so that the
// macOS VM loader builds and runs here. Test code and the macOS-flavour build only: never part
// of a shipped Linux library.
//
// What it models:
//  - an object file image is made from an ELF shared object; a file whose name ends in
//    ".bundle" is a loadable bundle (success), any other shared object a dynamic library (the
//    "inappropriate file" answer, to be added with NSAddImage instead);
//  - symbol names carry the platform's leading underscore ("_JNI_CreateJavaVM_Impl" is the C
//    function JNI_CreateJavaVM_Impl);
//  - without the return-on-error option a failure ends the process, as the real loader does.
// Images and modules stay loaded for the rest of the process.
#ifndef DRL_PLATFORM_DYLD_STANDIN_H
#define DRL_PLATFORM_DYLD_STANDIN_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct DrlDyldObjectFileImage* NSObjectFileImage;
typedef struct DrlDyldModule* NSModule;
typedef struct DrlDyldSymbol* NSSymbol;
typedef struct DrlDyldImage DrlDyldImage;

typedef enum {
  NSObjectFileImageFailure = 0,
  NSObjectFileImageSuccess = 1,
  NSObjectFileImageInappropriateFile = 2,
  NSObjectFileImageArch = 3,
  NSObjectFileImageFormat = 4,
  NSObjectFileImageAccess = 5
} NSObjectFileImageReturnCode;

#define NSLINKMODULE_OPTION_RETURN_ON_ERROR 0x4
#define NSADDIMAGE_OPTION_RETURN_ON_ERROR 0x1
#define NSLOOKUPSYMBOLINIMAGE_OPTION_RETURN_ON_ERROR 0x4

// Reads the file's header; on success *image receives a new image (else it is set to null).
NSObjectFileImageReturnCode NSCreateObjectFileImageFromFile(const char* path, NSObjectFileImage* image);
// Frees an image made by NSCreateObjectFileImageFromFile that was not linked; returns 1.
int NSDestroyObjectFileImage(NSObjectFileImage image);
// Loads a bundle's image as a module (the image is consumed); null on failure.
NSModule NSLinkModule(NSObjectFileImage image, const char* moduleName, unsigned long options);
// Loads a dynamic library; the same image for the same path; null on failure.
const DrlDyldImage* NSAddImage(const char* path, unsigned long options);
NSSymbol NSLookupSymbolInImage(const DrlDyldImage* image, const char* symbolName, unsigned long options);
NSSymbol NSLookupSymbolInModule(NSModule module, const char* symbolName);
void* NSAddressOfSymbol(NSSymbol symbol);

#ifdef __cplusplus
}
#endif

#endif
