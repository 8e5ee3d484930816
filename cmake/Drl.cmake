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
if(DRL_FUZZ)
  # The fuzzers must see the code they drive, not only their own harness: every library of a
  # fuzz build carries libFuzzer's coverage instrumentation (the fuzz targets link libFuzzer; the
  # sanitizer runtime serves the other programs' coverage hooks).
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()

# JVM tests run unsanitized, and in the clang ASan+UBSan build too: a `java` process then loads
# the sanitizer runtime first (LD_PRELOAD), and every VM process leaves the VM its own signals.
# ThreadSanitizer and the VM do not mix: the TSan build keeps them out.
option(DRL_JVM_SANITIZED "Run the Java VM tests in the ASan+UBSan build (clang)" ON)
set(DRL_JVM_TESTS OFF)
set(DRL_JVM_TEST_ENV "")
set(DRL_ASAN_RUNTIME "")
if(DRL_SANITIZE STREQUAL "")
  set(DRL_JVM_TESTS ON)
elseif(DRL_SANITIZE STREQUAL "address" AND DRL_JVM_SANITIZED AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
                  OUTPUT_VARIABLE DRL_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${DRL_ASAN_RUNTIME}" OR NOT EXISTS "${DRL_ASAN_RUNTIME}")
    message(FATAL_ERROR "No ASan runtime for Java VM tests (${DRL_ASAN_RUNTIME}): install libclang-rt-14-dev "
                        "or configure with -DDRL_JVM_SANITIZED=OFF")
  endif()
  set(DRL_JVM_TESTS ON)
  # The VM handles SEGV, BUS and FPE itself; the leak checker cannot run inside a VM (it aborts
  # at exit), so leaks of VM processes are measured by bounded loops instead.
  set(DRL_JVM_TEST_ENV
      "ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=0:verify_asan_link_order=0:detect_stack_use_after_return=1"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
endif()

set(DRL_JNI_FAIL_REGEX "WARNING in native method" "FATAL ERROR" "WARNING: JNI local refs"
    "Exception in thread" "ERROR: AddressSanitizer" "runtime error:"
    "Warning: Calling other JNI functions in the scope of")

# The environment of a `java` process of a test: the test's own entries, with the sanitizer
# runtime after the test's own preload.
function(_drl_java_process_env out)
  set(_env "")
  set(_preloaded OFF)
  foreach(_e IN LISTS ARGN)
    if(DRL_ASAN_RUNTIME AND _e MATCHES "^LD_PRELOAD=(.*)$")
      set(_list "${CMAKE_MATCH_1}")
      string(FIND "${_list}" "${DRL_ASAN_RUNTIME}" _at)
      if(_at LESS 0)
        string(APPEND _list ":${DRL_ASAN_RUNTIME}")
      endif()
      list(APPEND _env "LD_PRELOAD=${_list}")
      set(_preloaded ON)
    else()
      list(APPEND _env "${_e}")
    endif()
  endforeach()
  if(DRL_ASAN_RUNTIME AND NOT _preloaded)
    list(APPEND _env "LD_PRELOAD=${DRL_ASAN_RUNTIME}")
  endif()
  list(APPEND _env ${DRL_JVM_TEST_ENV})
  set(${out} "${_env}" PARENT_SCOPE)
endfunction()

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
    add_executable(${name} ${A_SOURCES} "${PROJECT_SOURCE_DIR}/tests/harness/jvm_gtest_main.cpp"
                   "${PROJECT_SOURCE_DIR}/tests/harness/jvm_env.cpp")
    target_link_libraries(${name} PRIVATE drl_libjvm)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "${DRL_JDK_HOME}/lib/server"
                          ENABLE_EXPORTS ON)
    set(_vm_env "")
  endif()
  _drl_common_target_settings(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} drl_jni_headers GTest::gmock GTest::gtest
                        Threads::Threads ${CMAKE_DL_LIBS})
  drl_add_jvm_test_run(${name} ${name} JAVA_TARGETS ${A_JAVA_TARGETS} JVM_OPTIONS ${A_JVM_OPTIONS}
                       ENVIRONMENT ${_vm_env} ${A_ENVIRONMENT} ARGS ${A_ARGS})
endfunction()

# One ctest run of a JVM test binary: -Xcheck:jni, the class path of the Java targets and the extra
# options in DRL_TEST_JVM_OPTIONS (one a line, so that generator expressions and paths with spaces
# survive), the VM processes' sanitizer settings, then the test's own environment.
function(drl_add_jvm_test_run test binary)
  cmake_parse_arguments(A "" "" "JAVA_TARGETS;JVM_OPTIONS;ENVIRONMENT;ARGS" ${ARGN})
  _drl_class_path(_cp ${A_JAVA_TARGETS})
  if(A_JAVA_TARGETS)
    add_dependencies(${binary} ${A_JAVA_TARGETS})
  endif()
  string(REPLACE ";" ":" _cp_str "${_cp}")
  set(_opts "-Xcheck:jni" "-Djava.class.path=${_cp_str}" ${A_JVM_OPTIONS})
  string(REPLACE ";" "\n" _opts_str "${_opts}")
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E env "DRL_TEST_JVM_OPTIONS=${_opts_str}"
           ${DRL_JVM_TEST_ENV} ${A_ENVIRONMENT} $<TARGET_FILE:${binary}> ${A_ARGS})
  set_tests_properties(${test} PROPERTIES LABELS "jvm" TIMEOUT 300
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
  _drl_java_process_env(_env ${A_ENVIRONMENT})
  add_test(NAME ${name}
           COMMAND ${CMAKE_COMMAND} -E env ${_env}
                   "${DRL_JAVA}" -Xcheck:jni "-Djava.library.path=${_lp_str}" ${A_JVM_OPTIONS}
                   -cp "${_cp_str}" org.junit.runner.JUnitCore ${A_TESTS})
  set_tests_properties(${name} PROPERTIES LABELS "jvm" TIMEOUT 300
                       FAIL_REGULAR_EXPRESSION "${DRL_JNI_FAIL_REGEX}")
endfunction()

# A libFuzzer target and its ctest runs:
#   <name>_regressions  every file of REGRESSIONS (crash inputs kept from earlier runs), once each;
#   <name>              DRL_FUZZ_SECONDS of fuzzing from the CORPUS seeds; prints the coverage
#                       reached and fails below MIN_COVERAGE edges (a floor well under what the
#                       target reaches, so that a build whose libraries lost their coverage
#                       instrumentation is caught).
function(drl_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS;REGRESSIONS;MIN_COVERAGE" "SOURCES;LIBS" ${ARGN})
  if(NOT DRL_FUZZ)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  _drl_common_target_settings(${name})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  set(_work "${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus")
  set(_args -max_total_time=${DRL_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
            "-artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${name}-")
  set(_dirs "${_work}")
  if(A_CORPUS)
    get_filename_component(_corpus "${A_CORPUS}" ABSOLUTE)
    list(APPEND _dirs "${_corpus}")
  endif()
  if(NOT A_MIN_COVERAGE)
    set(A_MIN_COVERAGE 1)
  endif()
  set(_run "${PROJECT_SOURCE_DIR}/cmake/run_fuzzer.sh")
  # New inputs go to the build tree's corpus, never into the source tree.
  add_test(NAME ${name} COMMAND sh "${_run}" fuzz $<TARGET_FILE:${name}> ${A_MIN_COVERAGE} ${_args} ${_dirs})
  add_test(NAME ${name}_prepare COMMAND ${CMAKE_COMMAND} -E make_directory "${_work}")
  set_tests_properties(${name}_prepare PROPERTIES FIXTURES_SETUP ${name}_corpus LABELS fuzz)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600 FIXTURES_REQUIRED ${name}_corpus)
  if(A_REGRESSIONS)
    get_filename_component(_regressions "${A_REGRESSIONS}" ABSOLUTE)
    add_test(NAME ${name}_regressions
             COMMAND sh "${_run}" replay $<TARGET_FILE:${name}> "${_regressions}")
    set_tests_properties(${name}_regressions PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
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

# Keeps `symbol` in whatever links `target` (with `scope`), although nothing refers to it.
function(drl_link_keep_symbol target scope symbol)
  if(APPLE)
    target_link_options(${target} ${scope} "LINKER:-u,_${symbol}")
  else()
    target_link_options(${target} ${scope} "LINKER:--undefined=${symbol}")
  endif()
endfunction()

# A shipped library (or a test build of one): exports exactly the names of its export lists
# under its version node; everything else, the support code above all, stays local. Apple's
# linker gets the same names as an exported-symbols list (C names carry a leading underscore in
# Mach-O); it has no symbol versions, and since the list is all that is exported, the static
# support code stays local there without an equivalent of --exclude-libs.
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
  set(_apple_list "${CMAKE_CURRENT_BINARY_DIR}/${name}.exported_symbols")
  set(_apple_content "")
  if(_symbols)
    list(TRANSFORM _symbols PREPEND "_" OUTPUT_VARIABLE _apple_symbols)
    list(JOIN _apple_symbols "\n" _apple_content)
    string(APPEND _apple_content "\n")
  endif()
  file(GENERATE OUTPUT "${_apple_list}" CONTENT "${_apple_content}")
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
                        VISIBILITY_INLINES_HIDDEN ON)
  if(APPLE)
    set_target_properties(${name} PROPERTIES LINK_DEPENDS "${_apple_list}")
    target_link_options(${name} PRIVATE "-Wl,-exported_symbols_list,${_apple_list}"
                        "-Wl,-undefined,error")
  else()
    set_target_properties(${name} PROPERTIES LINK_DEPENDS "${_map}")
    target_link_options(${name} PRIVATE "-Wl,--version-script=${_map}" "-Wl,--exclude-libs,ALL")
    if(NOT DRL_SANITIZER_FLAGS)
      # clang leaves the sanitizer runtimes out of shared objects, so this only holds unsanitized.
      target_link_options(${name} PRIVATE "-Wl,--no-undefined")
    endif()
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} Threads::Threads)
  set_target_properties(${name} PROPERTIES DRL_EXPORTS_FILE "${_list_file}" DRL_VERSION_NODE "${A_NODE}"
                        DRL_APPLE_EXPORTS_FILE "${_apple_list}")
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
                   $<TARGET_PROPERTY:${library},DRL_VERSION_NODE>
                   $<TARGET_PROPERTY:${library},DRL_APPLE_EXPORTS_FILE>)
  set_tests_properties(${test} PROPERTIES LABELS "unit;exports")
endfunction()

# A test that the list Apple's linker gets for `apple_library` names exactly the dynamic symbols
# of `elf_library` as built here, each with its leading underscore.
function(drl_add_apple_list_check test elf_library apple_library)
  add_test(NAME ${test}
           COMMAND sh "${PROJECT_SOURCE_DIR}/tests/exports/check_apple_list.sh"
                   $<TARGET_FILE:${elf_library}> $<TARGET_PROPERTY:${elf_library},DRL_VERSION_NODE>
                   $<TARGET_PROPERTY:${apple_library},DRL_APPLE_EXPORTS_FILE>)
  set_tests_properties(${test} PROPERTIES LABELS "unit;exports")
endfunction()
