# What every package made here shares, whatever it holds: one file with the
# components that CONSOLE_ARCHIVE_COMPONENTS (and, for a .deb,
# CONSOLE_DEB_COMPONENTS) name; folders with plain modes; the time stamps
# of the last commit, chosen when cpack runs (package_time.cmake.in); and
# each package made again once CPack has made it, so that it is the same
# whoever makes it (fix_archives.cmake). Included, after the variables of
# the package itself, where CPack is to be.
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_ARCHIVE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_time.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/package_time.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package_time.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/fix_archives.cmake)
include(CPack)
