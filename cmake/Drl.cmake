# Build conventions shared by every folder of the tree.

set(DRL_WARNINGS -Wall -Wextra -Werror)

if(DRL_SANITIZE STREQUAL "address")
  set(DRL_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                          -fno-omit-frame-pointer)
elseif(DRL_SANITIZE STREQUAL "thread")
  set(DRL_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT DRL_SANITIZE STREQUAL "")
  message(FATAL_ERROR "DRL_SANITIZE must be empty, 'address' or 'thread'")
endif()
if(DRL_SANITIZER_FLAGS)
  add_compile_options(${DRL_SANITIZER_FLAGS})
  add_link_options(${DRL_SANITIZER_FLAGS})
endif()

if(DRL_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DRL_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
endif()

# JVM tests need an uninstrumented process: the VM and the sanitizers' runtimes do not mix.
if(DRL_SANITIZE STREQUAL "")
  set(DRL_JVM_TESTS ON)
else()
  set(DRL_JVM_TESTS OFF)
endif()

set(DRL_JNI_FAIL_REGEX "WARNING in native method" "FATAL ERROR" "WARNING: JNI local refs"
    "Exception in thread")

function(drl_component_enabled component out)
  if(component IN_LIST DRL_COMPONENTS)
    set(${out} ON PARENT_SCOPE)
  else()
    set(${out} OFF PARENT_SCOPE)
  endif()
endfunction()

# Adds <root>/<area>[...]/CMakeLists.txt (root: an absolute folder) for each area folder whose name starts with an enabled
# component (tests/vision, tools/vision_tables, bench/bolvi, ...). Folders of no component
# (tests/harness) are always added.
function(drl_add_area_subdirectories root)
  file(GLOB _dirs LIST_DIRECTORIES true RELATIVE "${root}" "${root}/*")
  list(SORT _dirs)
  foreach(_d IN LISTS _dirs)
    set(_full "${root}/${_d}")
    if(NOT IS_DIRECTORY "${_full}" OR NOT EXISTS "${_full}/CMakeLists.txt")
      continue()
    endif()
    set(_owner "")
    foreach(_c IN LISTS DRL_ALL_COMPONENTS)
      if(_d MATCHES "^${_c}")
        set(_owner ${_c})
      endif()
    endforeach()
    if(_owner STREQUAL "" OR _owner IN_LIST DRL_COMPONENTS)
      add_subdirectory("${_full}")
    endif()
  endforeach()
endfunction()

function(_drl_common_target_settings target)
  target_compile_options(${target} PRIVATE ${DRL_WARNINGS})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
endfunction()

# Internal static code: position independent and hidden, so that nothing of it is exported from
# either shared library (both may end up in one process).
function(drl_add_internal_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  _drl_common_target_settings(${name})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
                        CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON)
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

if(DRL_TESTS)
  find_package(GTest REQUIRED)
endif()

function(drl_add_gtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _drl_common_target_settings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest GTest::gtest_main
                        Threads::Threads)
  add_test(NAME ${name} COMMAND ${name})
  set(_labels unit ${A_LABELS})
  set_tests_properties(${name} PROPERTIES LABELS "${_labels}" TIMEOUT 300)
endfunction()

function(_drl_class_path out)
  set(_cp "")
  foreach(_t IN LISTS ARGN)
    list(APPEND _cp "$<TARGET_PROPERTY:${_t},DRL_CLASS_DIR>")
  endforeach()
  set(${out} "${_cp}" PARENT_SCOPE)
endfunction()

# Compiles Java sources with the pinned javac into a class dir of the target's own.
function(drl_add_java_classes target)
  cmake_parse_arguments(A "" "" "SOURCES;CLASSPATH" ${ARGN})
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.classes")
  set(_stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
  set(_srcs "")
  foreach(_s IN LISTS A_SOURCES)
    get_filename_component(_abs "${_s}" ABSOLUTE)
    list(APPEND _srcs "${_abs}")
  endforeach()
  set(_cp ${A_CLASSPATH})
  if(DRL_JUNIT_JAR)
    list(APPEND _cp "${DRL_JUNIT_JAR}")
  endif()
  if(DRL_HAMCREST_JAR)
    list(APPEND _cp "${DRL_HAMCREST_JAR}")
  endif()
  string(REPLACE ";" ":" _cp_str "${_cp}")
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${_dir}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_dir}"
    COMMAND "${DRL_JAVAC}" -Xlint:all -Werror -encoding UTF-8 -d "${_dir}" -cp "${_cp_str}" ${_srcs}
    COMMAND ${CMAKE_COMMAND} -E touch "${_stamp}"
    DEPENDS ${_srcs}
    COMMENT "javac ${target}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${_stamp}")
  set_target_properties(${target} PROPERTIES DRL_CLASS_DIR "${_dir}" DRL_CLASS_STAMP "${_stamp}")
endfunction()

# A GoogleTest binary that drives JNI from C++, one VM per process, under -Xcheck:jni. By default the
# harness main creates the VM before the tests run. OWN_VM: the tests start the VM themselves
# (through drlLumoraLib's own loader): no harness main and no link against libjvm; the VM library
# is named by DRL_TEST_LIBJVM. Either way the VM options come in DRL_TEST_JVM_OPTIONS, one a line,
# so that generator expressions and paths with spaces survive.
function(drl_add_jvm_gtest name)
  cmake_parse_arguments(A "OWN_VM" "" "SOURCES;LIBS;JAVA_TARGETS;JVM_OPTIONS;ENVIRONMENT;ARGS" ${ARGN})
  if(NOT DRL_JVM_TESTS)
    return()
  endif()
  if(A_OWN_VM)
    add_executable(${name} ${A_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
    set(_vm_env "DRL_TEST_LIBJVM=${DRL_LIBJVM}")
  else()
    add_executable(${name} ${A_SOURCES} "${PROJECT_SOURCE_DIR}/tests/harness/jvm_gtest_main.cpp")
    target_link_libraries(${name} PRIVATE drl_libjvm)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "${DRL_JDK_HOME}/lib/server"
                          ENABLE_EXPORTS ON)
    set(_vm_env "")
  endif()
  _drl_common_target_settings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} drl_jni_headers GTest::gmock GTest::gtest
                        Threads::Threads ${CMAKE_DL_LIBS})
  _drl_class_path(_cp ${A_JAVA_TARGETS})
  if(A_JAVA_TARGETS)
    add_dependencies(${name} ${A_JAVA_TARGETS})
  endif()
  string(REPLACE ";" ":" _cp_str "${_cp}")
  set(_opts "-Xcheck:jni" "-Djava.class.path=${_cp_str}" ${A_JVM_OPTIONS})
  string(REPLACE ";" "\n" _opts_str "${_opts}")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E env "DRL_TEST_JVM_OPTIONS=${_opts_str}" ${_vm_env}
           ${A_ENVIRONMENT} $<TARGET_FILE:${name}> ${A_ARGS})
  set_tests_properties(${name} PROPERTIES LABELS "jvm" TIMEOUT 300
                       FAIL_REGULAR_EXPRESSION "${DRL_JNI_FAIL_REGEX}")
endfunction()

function(drl_add_junit_test name)
  cmake_parse_arguments(A "" "" "JAVA_TARGETS;TESTS;LIBRARY_DIRS;JVM_OPTIONS;ENVIRONMENT;DEPENDS" ${ARGN})
  if(NOT DRL_JVM_TESTS)
    return()
  endif()
  if(NOT DRL_JUNIT_JAR OR NOT DRL_HAMCREST_JAR)
    message(FATAL_ERROR "JUnit 4 not found: apt-get install junit4 libhamcrest-java")
  endif()
  _drl_class_path(_cp ${A_JAVA_TARGETS})
  list(APPEND _cp "${DRL_JUNIT_JAR}" "${DRL_HAMCREST_JAR}")
  string(REPLACE ";" ":" _cp_str "${_cp}")
  string(REPLACE ";" ":" _lp_str "${A_LIBRARY_DIRS}")
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ${A_ENVIRONMENT}
                   "${DRL_JAVA}" -Xcheck:jni "-Djava.library.path=${_lp_str}" ${A_JVM_OPTIONS}
                   -cp "${_cp_str}" org.junit.runner.JUnitCore ${A_TESTS})
  set_tests_properties(${name} PROPERTIES LABELS "jvm" TIMEOUT 300
                       FAIL_REGULAR_EXPRESSION "${DRL_JNI_FAIL_REGEX}")
endfunction()

function(drl_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT DRL_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _drl_common_target_settings(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  set(_work "${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus")
  set(_args -max_total_time=${DRL_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
            "-artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}-")
  set(_dirs "${_work}")
  if(A_CORPUS)
    get_filename_component(_corpus "${A_CORPUS}" ABSOLUTE)
    list(APPEND _dirs "${_corpus}")
  endif()
  # New inputs go to the build tree's corpus, never into the source tree.
  add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> ${_args} ${_dirs})
  add_test(NAME ${name}_prepare COMMAND ${CMAKE_COMMAND} -E make_directory "${_work}")
  set_tests_properties(${name}_prepare PROPERTIES FIXTURES_SETUP ${name}_corpus LABELS fuzz)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600 FIXTURES_REQUIRED ${name}_corpus)
endfunction()

if(DRL_BENCH)
  find_package(benchmark QUIET)
endif()

function(drl_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT DRL_BENCH OR NOT benchmark_FOUND)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _drl_common_target_settings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# A shipped library (or a test build of one): exports exactly the names of its export lists
# under its version node; everything else, the support code above all, stays local.
function(drl_add_shipped_library name)
  cmake_parse_arguments(A "" "NODE" "EXPORTS;SOURCES;LIBS" ${ARGN})
  set(_symbols "")
  foreach(_list IN LISTS A_EXPORTS)
    file(STRINGS "${_list}" _some REGEX "^[A-Za-z_][A-Za-z0-9_]*$")
    list(APPEND _symbols ${_some})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_list}")
  endforeach()
  list(SORT _symbols)
  set(_list_file "${CMAKE_CURRENT_BINARY_DIR}/${name}.exports")
  list(JOIN _symbols "\n" _joined)
  file(GENERATE OUTPUT "${_list_file}" CONTENT "${_joined}\n")
  set(_map "${CMAKE_CURRENT_BINARY_DIR}/${name}.map")
  set(_body "${A_NODE} {\n")
  if(_symbols)
    string(APPEND _body "  global:\n")
    foreach(_s IN LISTS _symbols)
      string(APPEND _body "    ${_s};\n")
    endforeach()
  endif()
  string(APPEND _body "  local:\n    *;\n};\n")
  file(GENERATE OUTPUT "${_map}" CONTENT "${_body}")

  add_library(${name} SHARED ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${DRL_WARNINGS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
                        VISIBILITY_INLINES_HIDDEN ON LINK_DEPENDS "${_map}")
  target_link_options(${name} PRIVATE "-Wl,--version-script=${_map}" "-Wl,--exclude-libs,ALL")
  if(NOT DRL_SANITIZER_FLAGS)
    # clang leaves the sanitizer runtimes out of shared objects, so this only holds unsanitized.
    target_link_options(${name} PRIVATE "-Wl,--no-undefined")
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES DRL_EXPORTS_FILE "${_list_file}" DRL_VERSION_NODE "${A_NODE}")
endfunction()

# A copy of another Java target's class dir without the given classes (paths relative to the
# class dir), for runs in which one of the maker's classes is missing.
function(drl_java_classes_without target source)
  set(_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}.classes")
  set(_stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp")
  set(_rm "")
  foreach(_c IN LISTS ARGN)
    list(APPEND _rm COMMAND ${CMAKE_COMMAND} -E rm -f "${_dir}/${_c}")
  endforeach()
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "$<TARGET_PROPERTY:${source},DRL_CLASS_DIR>" "${_dir}"
    ${_rm}
    COMMAND ${CMAKE_COMMAND} -E touch "${_stamp}"
    DEPENDS "$<TARGET_PROPERTY:${source},DRL_CLASS_STAMP>"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS "${_stamp}")
  add_dependencies(${target} ${source})
  set_target_properties(${target} PROPERTIES DRL_CLASS_DIR "${_dir}" DRL_CLASS_STAMP "${_stamp}")
endfunction()

# A test that holds a library built by drl_add_shipped_library to its export lists.
function(drl_add_export_check test library)
  add_test(NAME ${test}
           COMMAND sh "${PROJECT_SOURCE_DIR}/tests/exports/check_exports.sh" $<TARGET_FILE:${library}>
                   $<TARGET_PROPERTY:${library},DRL_EXPORTS_FILE>
                   $<TARGET_PROPERTY:${library},DRL_VERSION_NODE>)
  set_tests_properties(${test} PROPERTIES LABELS "unit;exports")
endfunction()
