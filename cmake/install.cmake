# install.cmake - what `cmake --install` puts into the prefix: the program,
# libquorvel.a, the public headers under include/quorvel/ (plus
# include/quorvel.h, which forwards to them), the CMake package
# (find_package(quorvel) -> quorvel::quorvel), quorvel.pc, the manual page,
# the bash completion and the license.
include(CMakePackageConfigHelpers)

install(TARGETS quorvel_tool quorvel_psp2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quorvel EXPORT quorvelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
file(GLOB _public_headers ${PROJECT_SOURCE_DIR}/include/*.h)
install(FILES ${_public_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorvel)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/quorvel_forward.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} RENAME quorvel.h)

set(_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake/quorvel)
install(EXPORT quorvelTargets NAMESPACE quorvel:: DESTINATION ${_cmakedir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/quorvelConfig.cmake.in
  ${PROJECT_BINARY_DIR}/quorvelConfig.cmake INSTALL_DESTINATION ${_cmakedir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/quorvelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/quorvelConfig.cmake
              ${PROJECT_BINARY_DIR}/quorvelConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/FindGMP.cmake
        DESTINATION ${_cmakedir})

# The .pc file finds its prefix from where it lies, so an installed tree can
# be moved (or installed with --prefix at install time) and still work.
file(RELATIVE_PATH QUORVEL_PC_PREFIX_FROM_PCDIR
     "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" QUORVEL_PC_PREFIX_FROM_PCDIR "${QUORVEL_PC_PREFIX_FROM_PCDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(QUORVEL_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(QUORVEL_PC_LIBDIR "\${exec_prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(QUORVEL_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(QUORVEL_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/quorvel.pc.in ${PROJECT_BINARY_DIR}/quorvel.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/quorvel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(EXISTS ${PROJECT_SOURCE_DIR}/docs/quorvel.1)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/quorvel.1 ${PROJECT_SOURCE_DIR}/docs/quorvel-psp2.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Bash completion, where bash-completion looks for a command's completion
# (share/bash-completion/completions/<command>); the license beside the
# documentation.
install(FILES ${PROJECT_SOURCE_DIR}/scripts/completion/quorvel.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvel)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The cluster scripts, with the project's version written into them, and
# their manual pages.
foreach(_script quorvel-split quorvel-merge quorvel-slurm.sh)
  configure_file(${PROJECT_SOURCE_DIR}/scripts/${_script}
                 ${PROJECT_BINARY_DIR}/scripts/${_script} @ONLY)
  install(PROGRAMS ${PROJECT_BINARY_DIR}/scripts/${_script} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/docs/quorvel-split.1 ${PROJECT_SOURCE_DIR}/docs/quorvel-merge.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
