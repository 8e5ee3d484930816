// VM options, the Unix loader and the VM start, against stand-in VM libraries (no real VM).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jace/JNIException.h"
#include "jace/JNIHelper.h"
#include "jace/OptionList.h"
#include "jace/UnixVmLoader.h"

namespace {

using jace::ClassPath;
using jace::CustomOption;
using jace::JNIException;
using jace::OptionList;
using jace::SystemProperty;
using jace::UnixVmLoader;

// Runs body and returns the text of the JNIException it throws. Because body is a plain function
// pointer, the lambdas passed in may capture nothing and get their path through arg. If body
// returns normally, a failure is recorded and the result is "", so the caller's text comparison
// fails as well.
std::string expectJniException(void (*body)(const std::string&), const std::string& arg) {
  try {
    body(arg);
  } catch (const JNIException& e) {
    return e.what();
  }
  ADD_FAILURE() << "no JNIException";
  return "";
}

TEST(OptionListTest, TextsOfEachKindInOrder) {
  OptionList list;
  list.push_back(CustomOption("-Xmx64m"));
  list.push_back(SystemProperty("drl.name", "a b=c"));
  list.push_back(CustomOption("-Xcheck:jni"));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.vmOptionStrings(), (std::vector<std::string>{"-Xmx64m", "-Ddrl.name=a b=c", "-Xcheck:jni"}));
}

// Three spellings count as class path here: a ClassPath, a SystemProperty with the key
// java.class.path and a raw -D option. Entries 1, 3, 4 and 5 merge at index 1, so six recorded
// entries give three VM options.
TEST(OptionListTest, ClassPathsJoinIntoOneOptionAtTheFirstPlaceButStayRecordedOneByOne) {
  OptionList list;
  list.push_back(CustomOption("-Xrs"));
  list.push_back(ClassPath("/a.jar"));
  list.push_back(SystemProperty("x", "1"));
  list.push_back(ClassPath("/b"));
  list.push_back(SystemProperty("java.class.path", "/c"));
  list.push_back(CustomOption("-Djava.class.path=/d"));
  EXPECT_EQ(list.size(), 6u);
  EXPECT_EQ(list[1].stringValue(), "-Djava.class.path=/a.jar");
  EXPECT_EQ(list[3].stringValue(), "-Djava.class.path=/b");
  EXPECT_EQ(list.vmOptionStrings(),
            (std::vector<std::string>{"-Xrs", "-Djava.class.path=/a.jar:/b:/c:/d", "-Dx=1"}));
}

TEST(OptionListTest, KeepsItsOwnCopies) {
  OptionList list;
  {
    // The temporary is destroyed before the list is read, so the list must hold a copy rather than
    // a pointer to it.
    ClassPath temporary("/gone");
    list.push_back(temporary);
  }
  OptionList copy = list;
  list.push_back(CustomOption("-Xint"));
  EXPECT_EQ(copy.vmOptionStrings(), (std::vector<std::string>{"-Djava.class.path=/gone"}));
  // Going through the reference makes the next line a self-assignment, which must leave the single
  // entry intact.
  const OptionList& same = copy;
  copy = same;
  EXPECT_EQ(copy.size(), 1u);
  EXPECT_EQ(list.size(), 2u);
}

TEST(UnixVmLoaderTest, MissingLibraryNamesThePath) {
  std::string text = expectJniException(
      [](const std::string& path) { UnixVmLoader(path, JNI_VERSION_1_4).loadVm(); }, "/nonexistent/libjvm.so");
  // rfind with position 0 matches only at the start, so whatever follows the path in the message
  // is left open.
  EXPECT_EQ(text.rfind("Unable to load JVM library: /nonexistent/libjvm.so", 0), 0u) << text;
}

TEST(UnixVmLoaderTest, DirectoryIsNoLibrary) {
  std::string text =
      expectJniException([](const std::string& path) { UnixVmLoader(path, JNI_VERSION_1_4).loadVm(); }, "/tmp");
  EXPECT_EQ(text.rfind("Unable to load JVM library: /tmp", 0), 0u) << text;
}

TEST(UnixVmLoaderTest, MissingEntryPointNamesFunctionAndPath) {
  std::string path = FAKE_VM_CREATE_ONLY_PATH;
  std::string text =
      expectJniException([](const std::string& p) { UnixVmLoader(p, JNI_VERSION_1_4).loadVm(); }, path);
  EXPECT_EQ(text, "Unable to resolve the function, JNI_GetCreatedJavaVMs from library: " + path);
}

TEST(UnixVmLoaderTest, CallsBeforeLoadingThrowInsteadOfJumpingToNull) {
  UnixVmLoader loader(FAKE_VM_PATH, JNI_VERSION_1_4);
  JavaVM* vm = nullptr;
  void* env = nullptr;
  jsize found = 0;
  EXPECT_THROW(loader.createJavaVM(&vm, &env, nullptr), JNIException);
  EXPECT_THROW(loader.getCreatedJavaVMs(&vm, 1, &found), JNIException);
}

TEST(UnixVmLoaderTest, LoadsResolvesClonesAndNeverUnloads) {
  {
    UnixVmLoader loader(FAKE_VM_PATH, 0x00010004);
    EXPECT_EQ(loader.version(), 0x00010004);
    loader.loadVm();
    auto copy = loader.clone();
    JavaVM* vms[1] = {nullptr};
    // The 7 is a marker: a 0 afterwards proves that the call really wrote the count.
    jsize found = 7;
    EXPECT_EQ(copy->getCreatedJavaVMs(vms, 1, &found), JNI_OK);
    EXPECT_EQ(found, 0);
    loader.unloadVm();
    // unloadVm takes the entry points away from this loader only; the clone made after loading
    // keeps its own and still works.
    EXPECT_THROW(loader.getCreatedJavaVMs(vms, 1, &found), JNIException);
    EXPECT_EQ(copy->getCreatedJavaVMs(vms, 1, &found), JNI_OK);
  }
  // Loaders are gone; the library must still be in the process.
  void* still = dlopen(FAKE_VM_PATH, RTLD_NOW | RTLD_NOLOAD);
  // RTLD_NOLOAD gives a handle only for a library that is already in the process. Such a handle
  // counts as one more reference, which the dlclose below gives back.
  EXPECT_NE(still, nullptr);
  if (still != nullptr) dlclose(still);
}

template <typename F>
F fakeEntry(const char* name) {
  void* lib = dlopen(FAKE_VM_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(lib, nullptr);
  return reinterpret_cast<F>(dlsym(lib, name));
}

TEST(CreateVmTest, PassesVersionJoinedOptionsAndReportsTheVmsRefusal) {
  OptionList options;
  options.push_back(ClassPath("/one"));
  options.push_back(CustomOption("-Xcheck:jni"));
  options.push_back(ClassPath("/two"));
  options.push_back(SystemProperty("p", "v"));
  UnixVmLoader loader(FAKE_VM_PATH, 0x00010004);
  try {
    jace::helper::createVm(loader, options, true);
    FAIL() << "created";
  } catch (const JNIException& e) {
    EXPECT_STREQ(e.what(),
                 "JNIHelper::createVm\nUnable to create the Java VM. The specific JNI error code is -4");
  }
  EXPECT_EQ(fakeEntry<int (*)()>("fakeVmCreateCalls")(), 1);
  EXPECT_EQ(fakeEntry<jint (*)()>("fakeVmVersion")(), 0x00010004);
  EXPECT_EQ(fakeEntry<jboolean (*)()>("fakeVmIgnoreUnrecognized")(), JNI_TRUE);
  auto count = fakeEntry<int (*)()>("fakeVmOptionCount");
  auto option = fakeEntry<const char* (*)(int)>("fakeVmOption");
  // The count must be right before single options are read. Four entries shrink to three because
  // /two joins /one at index 0.
  ASSERT_EQ(count(), 3);
  EXPECT_STREQ(option(0), "-Djava.class.path=/one:/two");
  EXPECT_STREQ(option(1), "-Xcheck:jni");
  EXPECT_STREQ(option(2), "-Dp=v");

  // A failed start leaves no VM behind: nothing can attach.
  EXPECT_EQ(jace::helper::getJavaVm(), nullptr);
  try {
    jace::helper::attach();
    FAIL() << "attached";
  } catch (const JNIException& e) {
    EXPECT_STREQ(e.what(), "JNIHelper::attach\nNo Java VM has been created.");
  }

  // The same loader serves a second start after the failed one, and the flag now arrives as
  // JNI_FALSE.
  EXPECT_THROW(jace::helper::createVm(loader, options, false), JNIException);
  EXPECT_EQ(fakeEntry<jboolean (*)()>("fakeVmIgnoreUnrecognized")(), JNI_FALSE);
  EXPECT_EQ(fakeEntry<int (*)()>("fakeVmCreateCalls")(), 2);
}

TEST(CreateVmTest, UnloadableLibraryFailsBeforeAnyVmCall) {
  UnixVmLoader loader("/nonexistent/libjvm.so", JNI_VERSION_1_4);
  // createVm loads the library itself, so the loader's own exception comes out of this call.
  EXPECT_THROW(jace::helper::createVm(loader, OptionList(), true), JNIException);
  EXPECT_EQ(jace::helper::getJavaVm(), nullptr);
}

}  // namespace
