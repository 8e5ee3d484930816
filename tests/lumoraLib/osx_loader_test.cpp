// The macOS VM loader over the dyld stand-in, against stand-in VM libraries.
#include <gtest/gtest.h>

#include <string>

#include "jace/JNIException.h"
#include "lumoraLib/OsxVmLoader.h"
#include "tests/lumoraLib/temp_tree.h"

namespace {

using jace::OsxVmLoader;

// Gives back the message of the JNIException that loadVm throws. The "(loaded)" placeholder equals
// no expected message, so a load that unexpectedly succeeds fails the comparison.
std::string loadFailure(OsxVmLoader& loader) {
  try {
    loader.loadVm();
  } catch (const jace::JNIException& e) {
    return e.what();
  }
  return "(loaded)";
}

TEST(OsxVmLoader, AddsADynamicLibraryAndCallsItsEntries) {
  OsxVmLoader loader(FAKE_VM_DYLIB, 0x00010004);
  EXPECT_EQ(0x00010004, loader.version());
  loader.loadVm();
  // Both pointers start as non-null dummies, so the null seen in vm after the call proves that the
  // library's entry wrote through the argument.
  JavaVM* vm = reinterpret_cast<JavaVM*>(&loader);
  void* env = &loader;
  EXPECT_EQ(-42, loader.createJavaVM(&vm, &env, nullptr));
  EXPECT_EQ(nullptr, vm);
  jsize found = 0;
  // The entry answers -43 and sets found to 1000 plus the count it was given, so 2 comes back as
  // 1002. That shows the arguments arrive unchanged.
  EXPECT_EQ(-43, loader.getCreatedJavaVMs(nullptr, 2, &found));
  EXPECT_EQ(1002, found);

  // A clone carries the loaded state and works on its own.
  std::unique_ptr<jace::VmLoader> copy = loader.clone();
  loader.unloadVm();
  // The original is already unloaded here, so this call works only if the clone keeps the library
  // loaded for itself.
  EXPECT_EQ(-43, copy->getCreatedJavaVMs(nullptr, 0, &found));
  EXPECT_EQ(0x00010004, copy->version());
}

TEST(OsxVmLoader, LinksABundleAsAModule) {
  OsxVmLoader loader(FAKE_VM_BUNDLE, 0x00010004);
  loader.loadVm();
  jsize found = 0;
  EXPECT_EQ(-43, loader.getCreatedJavaVMs(nullptr, 7, &found));
  EXPECT_EQ(1007, found);
}

TEST(OsxVmLoader, FailuresNameThePathAndTheMissingEntry) {
  drl::lumora::test::TempTree tree;
  // The file exists but is empty, which separates a file that cannot be loaded from the missing
  // path and the directory.
  tree.file("notalibrary.dylib");
  OsxVmLoader missing(tree.path("none.dylib"), 0x00010004);
  EXPECT_EQ("Unable to load JVM library: " + tree.path("none.dylib"), loadFailure(missing));
  OsxVmLoader directory(tree.root(), 0x00010004);
  EXPECT_EQ("Unable to load JVM library: " + tree.root(), loadFailure(directory));
  OsxVmLoader empty(tree.path("notalibrary.dylib"), 0x00010004);
  EXPECT_EQ("Unable to load JVM library: " + tree.path("notalibrary.dylib"), loadFailure(empty));

  OsxVmLoader createOnly(FAKE_VM_CREATE_ONLY_DYLIB, 0x00010004);
  // The create entry resolves in this library, so the message names the enumerate entry.
  EXPECT_EQ(std::string("Unable to resolve the function, _JNI_GetCreatedJavaVMs_Impl from library: ") +
                FAKE_VM_CREATE_ONLY_DYLIB,
            loadFailure(createOnly));
  // Nothing is left to call after a failed load.
  JavaVM* vm = nullptr;
  void* env = nullptr;
  EXPECT_THROW(createOnly.createJavaVM(&vm, &env, nullptr), jace::JNIException);

  // The real VM library has the standard entries, not the framework's.
  OsxVmLoader real(DRL_LIBJVM, 0x00010004);
  EXPECT_EQ(std::string("Unable to resolve the function, _JNI_CreateJavaVM_Impl from library: ") + DRL_LIBJVM,
            loadFailure(real));
}

}  // namespace
