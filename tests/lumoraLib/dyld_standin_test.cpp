// The dynamic loader stand-in: image kinds, adding, linking and symbol lookup.
#include <gtest/gtest.h>

#include <jni.h>

#include <string>

#include "platform/dyld/dyld_standin.h"
#include "tests/lumoraLib/temp_tree.h"

namespace {

using drl::lumora::test::TempTree;

TEST(DyldStandin, ImageKindFollowsTheFile) {
  TempTree tree;
  // The handle starts as a non-null junk value, so the null check after the first call proves that
  // a failed create clears it; a null start would pass either way.
  NSObjectFileImage image = reinterpret_cast<NSObjectFileImage>(&tree);
  EXPECT_EQ(NSObjectFileImageInappropriateFile, NSCreateObjectFileImageFromFile(FAKE_VM_DYLIB, &image));
  EXPECT_EQ(nullptr, image);
  EXPECT_EQ(NSObjectFileImageFailure, NSCreateObjectFileImageFromFile(tree.path("none").c_str(), &image));
  EXPECT_EQ(NSObjectFileImageFailure, NSCreateObjectFileImageFromFile(tree.root().c_str(), &image));
  // An empty file exists but holds no image, so it gives the format result, while a missing path
  // and a directory both give the plain failure.
  tree.file("empty.bundle");
  EXPECT_EQ(NSObjectFileImageFormat,
            NSCreateObjectFileImageFromFile(tree.path("empty.bundle").c_str(), &image));
  ASSERT_EQ(NSObjectFileImageSuccess, NSCreateObjectFileImageFromFile(FAKE_VM_BUNDLE, &image));
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(1, NSDestroyObjectFileImage(image));
}

TEST(DyldStandin, AddedImageResolvesUnderscoredNames) {
  const DrlDyldImage* image = NSAddImage(FAKE_VM_DYLIB, NSADDIMAGE_OPTION_RETURN_ON_ERROR);
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(image, NSAddImage(FAKE_VM_DYLIB, NSADDIMAGE_OPTION_RETURN_ON_ERROR));
  // Mach-O puts an underscore before C names, so the lookup asks for the fake library's
  // JNI_CreateJavaVM_Impl with one added.
  NSSymbol create = NSLookupSymbolInImage(image, "_JNI_CreateJavaVM_Impl",
                                          NSLOOKUPSYMBOLINIMAGE_OPTION_RETURN_ON_ERROR);
  ASSERT_NE(nullptr, NSAddressOfSymbol(create));
  using Create = jint (*)(JavaVM**, void**, void*);
  JavaVM* vm = nullptr;
  void* env = nullptr;
  EXPECT_EQ(-42, reinterpret_cast<Create>(NSAddressOfSymbol(create))(&vm, &env, nullptr));
  // The lookup result goes straight into NSAddressOfSymbol, so an unknown name has to come out as
  // a null address, not a crash.
  EXPECT_EQ(nullptr, NSAddressOfSymbol(NSLookupSymbolInImage(image, "_no_such_function",
                                                             NSLOOKUPSYMBOLINIMAGE_OPTION_RETURN_ON_ERROR)));
  // A bare name is not searched on the library path.
  EXPECT_EQ(nullptr, NSAddImage("libc.so.6", NSADDIMAGE_OPTION_RETURN_ON_ERROR));
  EXPECT_EQ(nullptr, NSAddImage("/nonexistent/libjvm.dylib", NSADDIMAGE_OPTION_RETURN_ON_ERROR));
}

TEST(DyldStandin, LinkedBundleResolvesInItsModule) {
  NSObjectFileImage image = nullptr;
  ASSERT_EQ(NSObjectFileImageSuccess, NSCreateObjectFileImageFromFile(FAKE_VM_BUNDLE, &image));
  NSModule module = NSLinkModule(image, FAKE_VM_BUNDLE, NSLINKMODULE_OPTION_RETURN_ON_ERROR);
  ASSERT_NE(nullptr, module);
  using Enumerate = jint (*)(JavaVM**, jsize, jsize*);
  NSSymbol enumerate = NSLookupSymbolInModule(module, "_JNI_GetCreatedJavaVMs_Impl");
  ASSERT_NE(nullptr, NSAddressOfSymbol(enumerate));
  jsize found = 0;
  // The fake stores count + 1000, so passing 5 must leave 1005 in found; this shows that the
  // arguments reach the bundle's own function.
  EXPECT_EQ(-43, reinterpret_cast<Enumerate>(NSAddressOfSymbol(enumerate))(nullptr, 5, &found));
  EXPECT_EQ(1005, found);
  // The fake exports only the names ending in _Impl, so the plain name must not resolve.
  EXPECT_EQ(nullptr, NSAddressOfSymbol(NSLookupSymbolInModule(module, "_JNI_CreateJavaVM")));
}

// EXPECT_DEATH runs the call in a child process, so the test program survives. Options of 0 leave
// out the return-on-error flag that gave null for the same path above.
TEST(DyldStandinDeathTest, FailureWithoutReturnOnErrorEndsTheProcess) {
  EXPECT_DEATH(NSAddImage("/nonexistent/libjvm.dylib", 0), "cannot add image");
}

}  // namespace
