# Pins the JDK: Debian's OpenJDK 17. Another JDK may be installed (and JAVA_HOME may be unset or point
# elsewhere), so nothing here relies on FindJNI's guesses.
set(_drl_jdk_default "")
if(DEFINED ENV{JAVA_HOME} AND EXISTS "$ENV{JAVA_HOME}/release")
  file(STRINGS "$ENV{JAVA_HOME}/release" _drl_rel REGEX "^JAVA_VERSION=\"17")
  if(_drl_rel)
    set(_drl_jdk_default "$ENV{JAVA_HOME}")
  endif()
endif()
if(NOT _drl_jdk_default)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE _drl_arch
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT _drl_arch)
    set(_drl_arch amd64)
  endif()
  set(_drl_jdk_default "/usr/lib/jvm/java-17-openjdk-${_drl_arch}")
endif()
set(DRL_JDK_HOME "${_drl_jdk_default}" CACHE PATH "Home of the OpenJDK 17 used for headers, javac and tests")

foreach(_f include/jni.h include/linux/jni_md.h bin/javac bin/java lib/server/libjvm.so)
  if(NOT EXISTS "${DRL_JDK_HOME}/${_f}")
    message(FATAL_ERROR "DRL_JDK_HOME=${DRL_JDK_HOME} is not an OpenJDK 17 JDK (missing ${_f}); "
                        "install openjdk-17-jdk-headless or set -DDRL_JDK_HOME")
  endif()
endforeach()

set(DRL_JNI_INCLUDE_DIRS "${DRL_JDK_HOME}/include" "${DRL_JDK_HOME}/include/linux")
set(DRL_JAVAC "${DRL_JDK_HOME}/bin/javac")
set(DRL_JAVA "${DRL_JDK_HOME}/bin/java")
set(DRL_LIBJVM "${DRL_JDK_HOME}/lib/server/libjvm.so")

# JNI headers without linking libjvm: the shipped libraries are loaded by (or load) a VM.
add_library(drl_jni_headers INTERFACE)
target_include_directories(drl_jni_headers SYSTEM INTERFACE ${DRL_JNI_INCLUDE_DIRS})

# libjvm for the in-process test harness only.
add_library(drl_libjvm SHARED IMPORTED)
set_target_properties(drl_libjvm PROPERTIES IMPORTED_LOCATION "${DRL_LIBJVM}"
                      INTERFACE_INCLUDE_DIRECTORIES "${DRL_JNI_INCLUDE_DIRS}")

find_file(DRL_JUNIT_JAR NAMES junit4.jar PATHS /usr/share/java NO_DEFAULT_PATH)
find_file(DRL_HAMCREST_JAR NAMES hamcrest-core.jar hamcrest.jar PATHS /usr/share/java NO_DEFAULT_PATH)
