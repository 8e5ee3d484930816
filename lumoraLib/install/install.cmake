# cmake --install (component drlLumoraLib): the library, its header, a CMake package
# (find_package(drlLumoraLib) -> drl::drlLumoraLib) and a pkg-config file (drlLumoraLib.pc).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS drlLumoraLib LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT drlLumoraLib)
install(FILES "${PROJECT_SOURCE_DIR}/lumoraLib/include/drlLumoraLib.h"
        DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" COMPONENT drlLumoraLib)

set(DRL_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
set(DRL_INSTALL_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
set(_drl_cmake_dir "${CMAKE_INSTALL_LIBDIR}/cmake/drlLumoraLib")
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/drlLumoraLibConfig.cmake.in"
  "${CMAKE_CURRENT_BINARY_DIR}/drlLumoraLibConfig.cmake"
  INSTALL_DESTINATION "${_drl_cmake_dir}"
  PATH_VARS DRL_INSTALL_LIBDIR DRL_INSTALL_INCLUDEDIR)
write_basic_package_version_file("${CMAKE_CURRENT_BINARY_DIR}/drlLumoraLibConfigVersion.cmake"
  VERSION "${PROJECT_VERSION}" COMPATIBILITY SameMinorVersion)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/drlLumoraLibConfig.cmake"
              "${CMAKE_CURRENT_BINARY_DIR}/drlLumoraLibConfigVersion.cmake"
        DESTINATION "${_drl_cmake_dir}" COMPONENT drlLumoraLib)

# The prefix as seen from the .pc file's own folder (pkg-config's ${pcfiledir}), so that the
# installed tree works wherever it was installed (--prefix) or moved to.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(DRL_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH _drl_up "/drl/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/drl")
  string(REGEX REPLACE "/$" "" _drl_up "${_drl_up}")
  set(DRL_PC_PREFIX "\${pcfiledir}/${_drl_up}")
endif()
foreach(_kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_kind}}")
    set(DRL_PC_${_kind} "${CMAKE_INSTALL_${_kind}}")
  else()
    set(DRL_PC_${_kind} "\${prefix}/${CMAKE_INSTALL_${_kind}}")
  endif()
endforeach()
configure_file("${CMAKE_CURRENT_LIST_DIR}/drlLumoraLib.pc.in" "${CMAKE_CURRENT_BINARY_DIR}/drlLumoraLib.pc" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/drlLumoraLib.pc"
        DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT drlLumoraLib)
